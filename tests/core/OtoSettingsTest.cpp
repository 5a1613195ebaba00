// Voice bank index lookups, prefix map, lyric helpers and cache file search.
#include <gtest/gtest.h>

#include <QDir>

#include "ErrorTrap.h"
#include "Fs.h"
#include "GlobalSettings.h"
#include "OtoSettings.h"
#include "TempBank.h"
#include "modFileMap.h"

using namespace OtoSettings;

namespace {

// Root oto.ini in CP932 bytes as a Windows tool writes it ("か" is 82 A9), with the awkward lines
// a real bank has: no alias, duplicate aliases, no comma after the alias, nothing after "=",
// two "=", no "=", and an upper-case extension.
const QByteArray kRootOto =
    "\x82\xa9.wav=\x82\xa9,10,20,30,40,50\r\n"
    "A.wav=a,1,2,3,4,5\r\n"
    "dup1.wav=same,1,1,1,11,1\r\n"
    "dup2.wav=same,2,2,2,22,2\r\n"
    "noalias.wav=,5,6,7,8,9\r\n"
    "nocomma.wav=nc\r\n"
    "\r\n"
    "empty.wav=\r\n"
    "two=equals=x,1,2,3,4,5\r\n"
    "no equals at all\r\n"
    "KA.WAV=upper,1,2,3,4,5\r\n";

// The fixture builds a temporary bank: a root index, sample files, two indexed sub-folders, one
// sub-folder without an index and a nested index. It then loads the bank into the process-wide
// table that FindOtoEntry, OtoEntries and GetFileAlias read.
class BankTest : public ::testing::Test {
protected:
    void SetUp() override {
        bank_.WriteBytes("oto.ini", kRootOto);
        // The names are given as UTF-8 bytes. "a.WAV" and "ka.wav" differ in case from the index
        // lines "A.wav" and "KA.WAV", which the test for found file names depends on.
        for (const char* f : {"\xe3\x81\x8b.wav", "a.WAV", "dup1.wav", "dup2.wav", "noalias.wav",
                              "nocomma.wav", "empty.wav", "ka.wav"}) {
            bank_.WriteBytes(QString::fromUtf8(f), "x");
        }
        // Sub-folders are read in listing order; one names its index in upper case.
        bank_.WriteAnsi("sub1/oto.ini", {"s.wav=same,3,3,3,33,3", "b.wav=subdup,1,1,1,44,1"});
        // The upper-case index name is still read, because entries[10] expects its line.
        bank_.WriteAnsi("sub2/OTO.INI", {"c.wav=subdup,2,2,2,55,2"});
        // Because sub3 has no index, its sample files are listed; the index one level deeper is
        // never read.
        bank_.WriteBytes("sub3/x.wav", "x");
        bank_.WriteBytes("sub3/Y.WAV", "x");
        bank_.WriteBytes("sub3/z.aiff", "x");
        bank_.WriteBytes("sub3/deeper/oto.ini", "deep.wav=deep,1,1,1,1,1\r\n");
        // Clear the table first so that entries loaded by an earlier test do not remain.
        ResetVoiceIndex();
        LoadOtoIni(bank_.Path());
    }

    TempBank bank_;
};

// FindOtoEntry returns OtoFieldCount fields: the file, the alias, then the numbers in order.
// fields[5] is the fourth number, which later tests read as pre. The key is passed by reference
// and rewritten to the file name without a lower-case ".wav", so "a" becomes "A". When nothing
// matches, the key stays as it was and the fields are empty.
TEST_F(BankTest, FindOtoEntryAnswersByAliasThenFileName) {
    struct Case {
        QString key, file, keyAfter, pre;
    };
    const Case cases[] = {
        {"か", "か.wav", "か", "40"},
        {"a", "A.wav", "A", "4"},
        {"same", "dup1.wav", "dup1", "11"},          // root before sub-folders, first line first
        {"subdup", "sub1\\b.wav", "sub1\\b", "44"},  // first listed sub-folder wins
        {"noalias", "noalias.wav", "noalias", "8"},  // by file name
        {"nocomma", "nocomma.wav", "nocomma", ""},
        {"sub1\\b", "sub1\\b.wav", "sub1\\b", "44"},
        {"upper", "KA.WAV", "KA.WAV", "4"},  // only a lower-case extension is cut
        {"nc", "", "nc", ""},                // no comma after the alias: not an alias
        {"empty", "", "empty", ""},          // nothing after "=": not in the table
        {"two", "", "two", ""},
        {"KA", "", "KA", ""},            // file names match in exact case
        {"sub3\\x", "", "sub3\\x", ""},  // listed samples are not in the table
        {"deep", "", "deep", ""},        // only direct sub-folders are read
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        QString key = c.key;
        const QStringList fields = FindOtoEntry(key);
        // ASSERT here rather than EXPECT so that fields[5] is never read from a short list when
        // the count is wrong.
        ASSERT_EQ(fields.size(), OtoFieldCount) << c.key.toStdString();
        EXPECT_EQ(fields[0], c.file) << c.key.toStdString();
        EXPECT_EQ(key, c.keyAfter) << c.key.toStdString();
        EXPECT_EQ(fields[5], c.pre) << c.key.toStdString();
    }
}

// Entries keep file order, with "=" and "," turned into TABs. The root's eleven lines yield eight
// entries, so three of them give no entry. "nocomma.wav=nc" keeps its text as one field, and
// "empty.wav=" loses its "=" with no TAB after it. Sub-folder entries carry a "sub1\" style
// prefix.
TEST_F(BankTest, EntriesKeepLoadOrderAndFileText) {
    const QStringList& entries = OtoEntries();
    ASSERT_EQ(entries.size(), 13);
    EXPECT_EQ(entries[0], "か.wav\tか\t10\t20\t30\t40\t50");
    EXPECT_EQ(entries[5], "nocomma.wav\tnc");
    EXPECT_EQ(entries[6], "empty.wav");
    EXPECT_EQ(entries[8], "sub1\\s.wav\tsame\t3\t3\t3\t33\t3");
    EXPECT_EQ(entries[10], "sub2\\c.wav\tsubdup\t2\t2\t2\t55\t2");
    // A sub-folder without oto.ini lists its WAV files (not its AIFF ones).
    EXPECT_EQ(entries[11], "sub3\\x.wav\t");
    EXPECT_EQ(entries[12], "sub3\\Y.WAV\t");
}

// The index spells "A.wav" and "KA.WAV" while the disk holds "a.WAV" and "ka.wav". Joined to the
// bank path with "\", each returned name must still name an existing file.
TEST_F(BankTest, FoundFileNamesReachTheSamplesWhateverTheirCase) {
    for (const QString& alias : QStringList{"a", "upper", "か"}) {
        QString key = alias;
        const QString file = FindOtoEntry(key)[0];
        EXPECT_TRUE(Fs::IsFile(bank_.Path() + "\\" + file)) << file.toStdString();
    }
}

// GetFileAlias takes a file name without its extension and returns the alias of its entry. When
// the entry has no alias, is only a listed sample, or is missing, it returns the name unchanged.
TEST_F(BankTest, GetFileAliasWalksEveryEntry) {
    const std::pair<QString, QString> cases[] = {
        {"dup2", "same"},       {"noalias", "noalias"}, {"empty", "empty"},
        {"sub3\\x", "sub3\\x"}, {"sub1\\b", "subdup"},  {"missing", "missing"},
    };
    for (const auto& [name, alias] : cases) EXPECT_EQ(GetFileAlias(name), alias) << name.toStdString();
}

// The root's WAV and AIFF files, in any case, come first; "readme.txt" and the index are left out.
// Then come the sub-folder samples, among them "sub3\z.aiff", which the index itself does not
// list. An empty path gives an empty list.
TEST_F(BankTest, ListVoiceFilesTakesRootThenSubFolders) {
    bank_.WriteBytes("voice.AIFF", "x");
    bank_.WriteBytes("readme.txt", "x");
    EXPECT_EQ(
        ListVoiceFiles(bank_.Path()),
        (QStringList{"a.WAV", "dup1.wav", "dup2.wav", "empty.wav", "ka.wav", "noalias.wav", "nocomma.wav",
                     "voice.AIFF", "か.wav", "sub3\\x.wav", "sub3\\Y.WAV", "sub3\\z.aiff"}));
    EXPECT_TRUE(ListVoiceFiles(QString()).isEmpty());
}

// Each LoadOtoIni replaces the whole table. A folder without an index lists its WAV files if it
// has any, and otherwise its AIFF files, sorted so that "a.aiff" comes before "b.aiff". A missing
// folder or an empty path leaves no entries.
TEST(OtoIndex, FolderWithoutOtoIniListsWavElseAiff) {
    TempBank aiffOnly, both;
    aiffOnly.WriteBytes("b.aiff", "x");
    aiffOnly.WriteBytes("a.aiff", "x");
    both.WriteBytes("a.aiff", "x");
    both.WriteBytes("c.wav", "x");
    LoadOtoIni(aiffOnly.Path());
    EXPECT_EQ(OtoEntries(), (QStringList{"a.aiff\t", "b.aiff\t"}));
    LoadOtoIni(both.Path());
    EXPECT_EQ(OtoEntries(), QStringList{"c.wav\t"});
    QString key = "c";
    EXPECT_EQ(FindOtoEntry(key)[0], "");  // listed, not indexed
    LoadOtoIni(aiffOnly.Path() + "/missing");
    EXPECT_TRUE(OtoEntries().isEmpty());
    LoadOtoIni(QString());
    EXPECT_TRUE(OtoEntries().isEmpty());
}

// A fixed-size table used to drop everything past a few thousand aliases without a word.
TEST(OtoIndex, LargeBankKeepsEveryEntryAndFirstDuplicateWins) {
    // 20000 distinct aliases are followed by a later "a7" with pre -1. The lookup for "a7" must
    // still return 7, from the first line that named it.
    TempBank bank;
    constexpr int kCount = 20000;
    QStringList lines;
    for (int i = 0; i < kCount; ++i) lines << QString("f%1.wav=a%1,0,0,0,%1,0").arg(i);
    lines << "late.wav=a7,0,0,0,-1,0";
    bank.WriteAnsi("oto.ini", lines);
    LoadOtoIni(bank.Path());
    ASSERT_EQ(OtoEntries().size(), kCount + 1);
    for (int i = 0; i < kCount; ++i) {
        QString alias = QString("a%1").arg(i), file = QString("f%1").arg(i);
        // Each alias lookup also rewrites the key to the file name, which the next lines check and
        // then look up in turn, expecting the alias back in fields[1].
        ASSERT_EQ(FindOtoEntry(alias)[5], QString::number(i)) << i;
        ASSERT_EQ(alias, file);
        ASSERT_EQ(FindOtoEntry(file)[1], QString("a%1").arg(i));
    }
}

// After a reset, the entry list holds one empty string and the prefix map holds one empty row with
// index {0}, so mapping returns the lyric unchanged.
TEST(OtoIndex, ResetLeavesOneEmptyEntryAndEmptyMap) {
    ResetVoiceIndex();
    EXPECT_EQ(OtoEntries(), QStringList{QString()});
    ASSERT_EQ(PrefixMap().size(), 1);
    EXPECT_TRUE(PrefixMap()[0].key.isEmpty() && PrefixMap()[0].prefix.isEmpty());
    EXPECT_EQ(PrefixMapIndex(), QList<int>{0});
    EXPECT_EQ(ApplyPrefixMap(36, "か"), "か");
}

// Rows are named from n % 12 and n / 12 + 1, so n = 60 gives "C6", n = 36 gives "C4" and n = 0
// gives "C1". Only those three rows carry a prefix and suffix. The blank line is not counted but
// the "junk" row is, so the loader returns 61 + 1 = 62.
class PrefixTest : public ::testing::Test {
protected:
    void SetUp() override {
        // As the prefix map editor writes it: one row per note from C6 down to C1.
        QStringList lines;
        const char* names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
        for (int n = 60; n >= 0; --n) {
            const QString name = QString(names[n % 12]) + QString::number(n / 12 + 1);
            if (n == 60 || n == 0) {
                lines << name + "\tp" + QString::number(n) + "\ts" + QString::number(n);
            } else if (n == 36) {
                lines << name + "\tp\ts";
            } else {
                lines << name + "\t\t";
            }
        }
        lines << ""
              << "junk\tx\ty";
        bank_.WriteAnsi("prefix.map", lines);
        // This index gives note 36 (C4, prefix "p", suffix "s") the alias "pかs", with pre 4 and
        // overlap 5.
        bank_.WriteAnsi("oto.ini", {"sub\\kap.wav=pかs,1,2,3,4,5"});
        LoadOtoIni(bank_.Path());
        ASSERT_EQ(LoadPrefixMap(bank_.Path()), 62);
    }

    TempBank bank_;
};

TEST_F(PrefixTest, ApplyPrefixMap) {
    struct Case {
        int note;
        QString lyric, alias;
    };
    const Case cases[] = {
        {60, "か", "p60かs60"}, {0, "か", "p0かs0"}, {36, "か", "pかs"}, {37, "か", "か"}, {61, "か", "か"},
        {-1, "か", "か"},       {36, "?", "。"},     {36, "?か", "か"},  {36, "??", "?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplyPrefixMap(c.note, c.lyric), c.alias) << c.note << c.lyric.toStdString();
    // The index covers the 61 named note rows only, while "junk" remains the last row of the map.
    EXPECT_EQ(PrefixMapIndex().size(), 61);
    EXPECT_EQ(PrefixMap().last().key, "junk");  // kept as a row, not indexed
}

// For note 36 a full match such as "pkas" loses both parts, giving "ka". These cases show that
// "kas" gives "ka", while "pka" and "s" come back with a leading "?".
TEST_F(PrefixTest, StripPrefixMap) {
    const std::tuple<int, QString, QString> cases[] = {
        {36, "pkas", "ka"},   {36, "kas", "ka"},    {36, "pka", "?ka"}, {36, "s", "?s"},
        {37, "pkas", "pkas"}, {61, "pkas", "pkas"},  // no row for the note's name: unchanged
    };
    for (const auto& [note, alias, lyric] : cases)
        EXPECT_EQ(StripPrefixMap(note, alias), lyric) << alias.toStdString();
}

// A missing file makes LoadPrefixMap return 0 and leaves the map in its reset state: one empty
// row, and lyrics unchanged.
TEST_F(PrefixTest, MissingFileGivesEmptyMap) {
    EXPECT_EQ(LoadPrefixMap(bank_.Path("nowhere")), 0);
    EXPECT_EQ(ApplyPrefixMap(36, "か"), "か");
    EXPECT_EQ(PrefixMap().size(), 1);
}

// Field 0 holds "pre:overlap". An empty part falls back to the bank's value for the mapped alias,
// while a non-empty part is read as its leading number, or as 0 when there is none, so "12.5abc:x"
// gives 12.5 and 0. Rests and unknown lyrics give 0 and 0.
TEST_F(PrefixTest, GetNotePreOverlap) {
    struct Case {
        QString record, lyric;
        float pre, overlap;
    };
    // The bank's entry for か on note 36 (alias pかs) has pre 4 and overlap 5.
    const Case cases[] = {
        {":45\t100", "か", 4, 45}, {"80:", "か", 80, 5}, {"", "か", 4, 5},
        {"80:45", "か", 80, 45},   {"10:20", "R", 0, 0}, {"10:20", " r ", 0, 0},
        {"10:20", "", 0, 0},       {":", "zz", 0, 0},    {"12.5abc:x", "か", 12.5, 0},
    };
    for (const Case& c : cases) {
        float pre = -1, overlap = -1;
        GetNotePreOverlap(c.record, 36, c.lyric, pre, overlap);
        EXPECT_FLOAT_EQ(pre, c.pre) << c.record.toStdString();
        EXPECT_FLOAT_EQ(overlap, c.overlap) << c.record.toStdString();
    }
}

// The new index has no "pきs". Only when CheckVoiceFile is on does the bare lyric "き" reach
// plain.wav and its values 7 and 8. The global setting is saved and restored around the loop.
TEST_F(PrefixTest, GetOtoPreOverlapTriesTheBareLyricOnlyWithCheckVoiceFile) {
    bank_.WriteAnsi("oto.ini", {"plain.wav=き,1,2,3,7,8"});
    LoadOtoIni(bank_.Path());
    AppSettings& app = GlobalSettings::App();
    const bool saved = app.CheckVoiceFile;
    for (bool check : {false, true}) {
        app.CheckVoiceFile = check;
        float pre = -1, overlap = -1;
        const QStringList fields = GetOtoPreOverlap(36, "き", pre, overlap);  // maps to pきs: no entry
        EXPECT_EQ(fields[0], check ? "plain.wav" : "");
        EXPECT_FLOAT_EQ(pre, check ? 7 : 0);
        EXPECT_FLOAT_EQ(overlap, check ? 8 : 0);
    }
    app.CheckVoiceFile = saved;
}

// The first mora is read after the last blank or "\", with a leading "?" skipped. It is the first
// character plus any small kana right after it, so "きゃく" gives "きゃ". ReduceToFirstMora keeps the
// text up to the mora. A surrogate pair counts as one character.
TEST(LyricHelpers, FirstMora) {
    const std::tuple<QString, QString, QString> cases[] = {
        // lyric, GetFirstMora, ReduceToFirstMora
        {"?sub\\a ?きゃく", "きゃ", "?sub\\a ?"},
        {"?sub\\a きゃく", "きゃ", "?sub\\a きゃ"},
        {"かい", "か", "か"},
        {"ァa", "ァ", "ァ"},
        {"ゃ", "ゃ", "ゃ"},
        {"", "", ""},
        {"?", "", "?"},
        {"a b\\", "", "a b\\"},
        // A character beyond the basic plane is whole, also with a small kana after it.
        {QString::fromUtf16(u"😀ゃく"), QString::fromUtf16(u"😀ゃ"), QString::fromUtf16(u"😀ゃ")},
        {QString::fromUtf16(u"a 𠮷x"), QString::fromUtf16(u"𠮷"), QString::fromUtf16(u"a 𠮷")},
    };
    for (const auto& [lyric, mora, reduced] : cases) {
        EXPECT_EQ(GetFirstMora(lyric), mora) << lyric.toStdString();
        EXPECT_EQ(ReduceToFirstMora(lyric), reduced) << lyric.toStdString();
    }
}

// "かゃ" is not listed for "か" because its own first mora is "かゃ". Aliases such as "a かa" count by
// the part after the blank. Entries without an alias, such as "かっこ" and "sub\かぜ", take part by
// their file name. "きゃう" matches "x きゃく", while "き" does not.
TEST(LyricHelpers, ListSameMoraAliases) {
    TempBank bank;
    bank.WriteAnsi("oto.ini", {"1.wav=か,0", "2.wav=a かa,0", "3.wav=かゃ,0", "4.wav=きゃ,0",
                               "5.wav=きゃう,0", "6.wav=き,0", "Kana.WAV.wav=,0", "かっこ.wav=,0"});
    bank.WriteAnsi("sub/oto.ini", {"かぜ.wav=,0"});
    LoadOtoIni(bank.Path());
    const std::pair<QString, QStringList> cases[] = {
        {"か", {"か", "a かa", "かっこ", "sub\\かぜ"}},
        {"x きゃく", {"きゃ", "きゃう"}},
        {"K", {"kana"}},
        {"ぬ", {}},
        {"", {}},
    };
    for (const auto& [lyric, aliases] : cases)
        EXPECT_EQ(ListSameMoraAliases(lyric), aliases) << lyric.toStdString();
}

// Cache names follow the pattern index_name_note_rest.wav. The file beside the cache folder and
// the sub-folder named "9_x" check that only regular files inside the folder can match.
class CacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        bank_.WriteAnsi("oto.ini", {"sub\\ka1.wav=か,0", "pきs.wav=pきs,0"});
        bank_.WriteAnsi("prefix.map", {"C4\tp\ts"});
        LoadOtoIni(bank_.Path());
        LoadPrefixMap(bank_.Path());
        for (const char* name :
             {"3_か_C4_100.wav", "4_sub_ka1_C4_100.wav", "5_pきs_C4_100.wav", "6_[a]_C4_1.wav",
              "7_ab_C4_1.wav", "8_ka_C4_1.wav", "9_x_C4_.wav", "9_x_C4_.txt"}) {
            cache_.WriteBytes(QString("cache/") + QString::fromUtf8(name), "x");
        }
        cache_.WriteBytes("9_x_C4_1.wav", "x");  // beside the cache folder, not in it
        cache_.MakeFolder("cache/9_x");
    }

    TempBank bank_, cache_;
};

// With note 36, which is named C4, the search tries the lyric, then the sample name with "\"
// turned into "_", then the prefix-mapped alias. It returns the folder, "\" and the file name, or
// an empty string when nothing matches.
TEST_F(CacheTest, FindCacheFileTriesLyricSampleAndMappedName) {
    const QString folder = cache_.Path("cache");
    const std::tuple<int, QString, QString> cases[] = {
        {3, "か", "3_か_C4_100.wav"},
        {3, "?か", "3_か_C4_100.wav"},
        {4, "か", "4_sub_ka1_C4_100.wav"},  // the sample name, "\" made "_"
        {5, "き", "5_pきs_C4_100.wav"},     // through the prefix map
        {5, "?き", "5_pきs_C4_100.wav"},    // "?" dropped first, then mapped
        {6, "[a]", "6_[a]_C4_1.wav"},
        {9, "x", "9_x_C4_.wav"},
        // Wildcards and path parts in a lyric are plain text.
        {6, "a", ""},
        {7, "*", ""},
        {7, "a?", ""},
        {7, "[a]b", ""},
        {8, "k?", ""},
        {9, "x\\..\\..\\9_x", ""},
        {9, "x/../../9_x", ""},
    };
    for (const auto& [index, lyric, file] : cases) {
        const QString expected = file.isEmpty() ? QString() : folder + "\\" + file;
        EXPECT_EQ(FindCacheFile(folder, index, lyric, 36), expected) << index << lyric.toStdString();
    }
    // Note 37 has a different name, so the C4 files do not match.
    EXPECT_EQ(FindCacheFile(folder, 3, "か", 37), "");  // another note name
}

// An empty folder argument makes the search look in "temp.cache" under the global temp folder,
// which the test points at a temporary path and then restores.
TEST_F(CacheTest, EmptyFolderMeansTheWorkFolderCache) {
    QString& work = modFileMap::TempFolder();
    const QString saved = work;
    work = cache_.Path("work");
    cache_.WriteBytes("work/temp.cache/3_か_C4_9.wav", "x");
    EXPECT_EQ(FindCacheFile("", 3, "か", 36), work + "\\temp.cache\\3_か_C4_9.wav");
    work = saved;
}

// Run in a fresh process: any earlier test may have loaded a map already.
TEST(PrefixMapDeathTest, UseBeforeLoadingShowsMessageAndGivesEmpty) {
    // The threadsafe style runs the child as a fresh execution of the test program, so no prefix
    // map is loaded there. The child exits with 0 only if both calls return empty and the sink
    // received the same title and text once for each call.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QString seen;
            ErrorTrap::SetMessageSink(
                [&](const QString& text, const QString& title) { seen += title + ":" + text; });
            const bool empty = ApplyPrefixMap(36, "か").isEmpty() && StripPrefixMap(36, "か").isEmpty();
            const QString expected = "プリフィックスが読み込まれていません:Subscript out of range";
            std::exit(empty && seen == expected + expected ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
