// The outside programs some tests measure with (sox, praat, aubio): a missing one fails the test by name
// instead of leaving an empty reading to compare.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace OutsideTools {

// Whether program is an executable file in one of the PATH folders.
inline bool Installed(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

// Use as ASSERT_TRUE(OutsideTools::Have("praat")): the failure names the missing program.
inline ::testing::AssertionResult Have(const std::string& program) {
    if (Installed(program)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << program << " is not installed (scripts/setup installs it)";
}

}  // namespace OutsideTools
