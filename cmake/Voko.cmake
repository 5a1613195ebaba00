# Helpers that keep each folder's CMakeLists to one call.

# voko_library(<target> [QT <components...>] [DEPS <targets...>])
# Builds every .cpp of the calling folder into a static library; a folder without sources yet
# becomes an interface library so dependents can link it already.
function(voko_library target)
    cmake_parse_arguments(ARG "" "" "QT;DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(TRANSFORM ARG_QT PREPEND Qt6:: OUTPUT_VARIABLE qtlibs)
    if(sources)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
        target_link_libraries(${target} PUBLIC ${qtlibs} ${ARG_DEPS})
        set_target_properties(${target} PROPERTIES AUTOMOC ON)
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
        target_link_libraries(${target} INTERFACE ${qtlibs} ${ARG_DEPS})
    endif()
endfunction()

# voko_test(<area> DEPS <targets...> [LABELS <labels...>] [SOURCES_GLOB <pattern>] [NAME <name>]
#           [TIMEOUT <seconds>])
# One GoogleTest program per area from the calling folder's .cpp files, run by ctest from the
# program folder so tests find the programs beside them. TIMEOUT (default 60) is a few times the
# program's usual run on a busy two-core machine, so a hung test fails instead of stalling the run;
# sanitizer builds run slower and get four times as long.
function(voko_test area)
    cmake_parse_arguments(ARG "" "NAME;SOURCES_GLOB;TIMEOUT" "DEPS;LABELS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 60)
    endif()
    if(VOKO_SANITIZE)
        math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 4")
    endif()
    if(NOT ARG_SOURCES_GLOB)
        set(ARG_SOURCES_GLOB *.cpp)
    endif()
    if(NOT ARG_NAME)
        set(ARG_NAME test_${area})
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SOURCES_GLOB})
    if(NOT sources)
        return()
    endif()
    add_executable(${ARG_NAME} ${sources})
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(${ARG_NAME} PRIVATE
        VOKO_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
        VOKO_BIN="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
    set_target_properties(${ARG_NAME} PROPERTIES AUTOMOC ON)
    add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME} WORKING_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
    set_tests_properties(${ARG_NAME} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
        LABELS "${area};${ARG_LABELS}"
        TIMEOUT ${ARG_TIMEOUT})
endfunction()

# voko_console_program(<target> [STATIC])
# The command-line programs start once per note, so they load no shared C++ runtime; STATIC links them
# wholly (only programs that need no locale or character-set modules at run time). Sanitizer builds
# keep the usual linking, which the sanitizers need.
function(voko_console_program target)
    cmake_parse_arguments(ARG "STATIC" "" "" ${ARGN})
    if(VOKO_SANITIZE)
        return()
    endif()
    if(ARG_STATIC)
        target_link_options(${target} PRIVATE -static)
    else()
        target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
    endif()
endfunction()
