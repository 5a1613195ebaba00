// Batch-style paths on Linux: separators, letter case and wildcards.
#include <gtest/gtest.h>

#include "../support/Cp932Twins.h"
#include "NativePath.h"
#include "TestFolder.h"

namespace {

TEST(NativePathTest, MapsSeparatorsAndFindsComponentsInAnyCase) {
    TestFolder root;
    root.Write("Bank/Sub Dir/ka.wav", "");
    root.Write("Bank/a.wav", "");
    root.Write("Bank/A.WAV", "");
    root.Write("Bank/R.wav", "");
    struct Case {
        std::string written;
        std::string expected;
    } cases[] = {
        {"Bank\\Sub Dir\\ka.wav", "Bank/Sub Dir/ka.wav"},
        {"bank\\sub dir\\KA.WAV", "Bank/Sub Dir/ka.wav"},
        {"BANK/r.wav", "Bank/R.wav"},
        {"Bank\\a.wav", "Bank/a.wav"},  // the name as written wins over other cases
        {"Bank\\A.WAV", "Bank/A.WAV"},
        {"bank\\new\\x.wav", "Bank/new/x.wav"},  // what is missing stays as written
        {"bank\\Missing.dat", "Bank/Missing.dat"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NativePath::Map(c.written, root.Path()), root / c.expected) << c.written;
        EXPECT_EQ(NativePath::Map(root.Path() + "\\" + c.written), root / c.expected) << c.written;
    }
}

// Banks unpacked from Windows archives name files by the CP932 bytes of their text: ソ is 83 5C, 表 95 5C,
// あ 82 A0. A name is found by its text or by those bytes, and a 0x5C byte that ends such a pair is no
// separator; a "\" after a UTF-8 name (あ is E3 81 82) is one, though CP932 would read 82 5C as a pair.
TEST(NativePathTest, FindsNamesInCp932BytesByTheirText) {
    TestFolder root;
    root.Write("bank/\x83\x5c.wav", "so");
    root.Write("bank/\x82\xa0.WAV", "a");
    root.Write("bank/\x95\x5c/\x83\x5c\x83\x5c.wav", "soso");
    root.Write("\xe3\x81\x82/\x83\x5c.wav", "in utf-8 folder");
    root.Write("\xe3\x81\x82/\xe3\x81\x84.wav", "utf-8 in utf-8 folder");
    root.Write("both/\x82\xa0.wav", "cp932");
    root.Write("both/\xe3\x81\x82.wav", "utf-8");
    struct Case {
        std::string written;
        std::string expected;
    } cases[] = {
        {"bank\\ソ.wav", "bank/\x83\x5c.wav"},
        {"BANK\\ソ.WAV", "bank/\x83\x5c.wav"},
        {"bank\\\x83\x5c.wav", "bank/\x83\x5c.wav"},  // the bytes as a parent hands them
        {"bank/\x83\x5c.WAV", "bank/\x83\x5c.wav"},
        {"bank\\あ.wav", "bank/\x82\xa0.WAV"},
        {"bank\\表\\ソソ.wav", "bank/\x95\x5c/\x83\x5c\x83\x5c.wav"},
        {"bank\\\x95\x5c\\\x83\x5c\x83\x5c.wav", "bank/\x95\x5c/\x83\x5c\x83\x5c.wav"},
        {"あ\\ソ.wav", "\xe3\x81\x82/\x83\x5c.wav"},
        {"\xe3\x81\x82\\\x83\x5c.wav", "\xe3\x81\x82/\x83\x5c.wav"},
        {"あ\\い.wav", "\xe3\x81\x82/\xe3\x81\x84.wav"},
        {"both\\あ.wav", "both/\xe3\x81\x82.wav"},  // the text before its CP932 bytes
        {"bank\\new\\ソ.wav", "bank/new/ソ.wav"},   // what is missing stays as written
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NativePath::Map(c.written, root.Path()), root / c.expected) << c.written;
        EXPECT_EQ(NativePath::Map(root.Path() + "\\" + c.written), root / c.expected) << c.written;
    }
    EXPECT_EQ(NativePath::Glob("bank\\*.wav", root.Path(), true),
              (std::vector<std::string>{root / "bank/\x82\xa0.WAV", root / "bank/\x83\x5c.wav"}));
    EXPECT_EQ(NativePath::Glob("bank\\?.wav", root.Path(), true).size(), 2u);
    EXPECT_TRUE(NativePath::HasWildcard("bank\\\x83\x5c*.wav"));
    EXPECT_FALSE(NativePath::HasWildcard("b*\\\x83\x5c.wav"));
}

// A name written in another letter case finds, of a UTF-8 name and its twin in CP932 bytes, the UTF-8
// one, whichever the folder lists first.
TEST(NativePathTest, AUtf8NameIsFoundBeforeItsCp932Twin) {
    TestFolder root;
    int index = 0;
    for (const Cp932Twins::Twin& twin : Cp932Twins::kTwins) {
        const std::string utf8 = twin.utf8, cp932 = twin.cp932;
        for (const std::string& name :
             Cp932Twins::Utf8First(index++) ? std::vector{utf8, cp932} : std::vector{cp932, utf8})
            root.Write("twins/" + name, "");
    }
    for (const Cp932Twins::Twin& twin : Cp932Twins::kTwins) {
        const std::string asked = std::string("TWINS\\") + twin.asked;
        EXPECT_EQ(NativePath::Map(asked, root.Path()), root / (std::string("twins/") + twin.utf8)) << asked;
        EXPECT_EQ(NativePath::ForProgram(asked, root.Path()), asked) << asked;
    }
}

// A program is handed a file named in CP932 bytes by those bytes, everything else as written.
TEST(NativePathTest, ProgramsGetCp932NamesAsTheyAreOnDisk) {
    TestFolder root;
    root.Write("bank/\x83\x5c.wav", "");
    root.Write("bank/\xe3\x81\x82.wav", "");
    struct Case {
        std::string written;
        std::string handed;
    } cases[] = {
        {"bank\\ソ.wav", "bank/\x83\x5c.wav"}, {root.Path() + "\\bank\\ソ.wav", root / "bank/\x83\x5c.wav"},
        {"bank\\あ.wav", "bank\\あ.wav"},      {"bank\\ソ_C4.wav", "bank\\ソ_C4.wav"},
        {"Bank\\A.wav", "Bank\\A.wav"},        {"ソ", "ソ"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NativePath::ForProgram(c.written, root.Path()), c.handed) << c.written;
}

TEST(NativePathTest, WildcardsMatchWholeNamesInAnyCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"3_*.wav", "3_a_C4_550.wav", true},  {"3_*.wav", "13_a_C4_550.wav", false},
        {"3_*.wav", "3_a.WAV", true},         {"3_*.wav", "3_a.wav.bak", false},
        {"helper*.bat", "helper2.bat", true}, {"?_x.wav", "あ_x.wav", true},
        {"?_x.wav", "ab_x.wav", false},       {"*", "", true},
        {"a*b*c", "aXbYbZc", true},           {"a*b*c", "aXbYc_", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NativePath::WildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
    }
}

TEST(NativePathTest, GlobListsOnlyMatchingFilesOfTheMappedFolder) {
    TestFolder root;
    root.Write("My Cache/3_a_C4_550.wav", "");
    root.Write("My Cache/3_ka_D4_600.WAV", "");
    root.Write("My Cache/13_a_C4_550.wav", "");
    std::filesystem::create_directories(root / "My Cache/3_folder.wav");
    EXPECT_EQ(
        NativePath::Glob("my cache\\3_*.wav", root.Path(), true),
        (std::vector<std::string>{root / "My Cache/3_a_C4_550.wav", root / "My Cache/3_ka_D4_600.WAV"}));
    EXPECT_EQ(NativePath::Glob("my cache\\3_*.wav", root.Path(), false).size(), 3u);
    EXPECT_TRUE(NativePath::Glob("my cache\\9_*.wav", root.Path(), false).empty());
    EXPECT_EQ(NativePath::Glob("MY CACHE\\13_A_C4_550.WAV", root.Path(), true),
              (std::vector<std::string>{root / "My Cache/13_a_C4_550.wav"}));
}

}  // namespace
