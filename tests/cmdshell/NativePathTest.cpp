// Batch-style paths on Linux: separators, letter case and wildcards.
#include <gtest/gtest.h>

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
