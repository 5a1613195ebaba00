// The voice set manager's rows without a window: listing, sorting, finding, writing and reloading.
#include <gtest/gtest.h>

#include <QDir>

#include "Codepage.h"
#include "VoicebankTestKit.h"
#include "VoicesetModel.h"

namespace {

// Ends every line, the last one too, with CR LF and encodes the text in the ANSI code page, so
// expected oto.ini files can be compared byte for byte.
QByteArray Crlf(const QStringList& lines) {
    QString text;
    for (const QString& line : lines) text += line + "\r\n";
    return Codepage::ToAnsi(text);
}

// A bank: a.wav with three lines and its table, a line for A.wav, b.wav without a line, c.wav with
// alias and offset only, あ.wav, and a sub-folder without oto.ini.
class VoicesetModelTest : public ::testing::Test {
protected:
    // Each sample file and the table a_wav.frq get one byte of content; oto.ini holds three lines
    // for a.wav, one for A.wav, a short c.wav line, a line without "=" and one with two.
    void SetUp() override {
        for (const char* name : {"a.wav", "b.wav", "c.wav", "あ.wav", "sub/ka.wav", "a_wav.frq"})
            bank.WriteBytes(QString::fromUtf8(name), "x");
        bank.WriteAnsi("oto.ini", {"a.wav=a1,10,20,30,40,50", "a.wav=a2,11,21,31,41,51", "a.wav=a3,12,22,32,42,52",
                                   "A.wav=big,1,2,3,4,5", "c.wav=c,5", "bad line", "x.wav=1=2"});
        // The model reads the bank only from BankFolder, so it must be set before any scan.
        model.BankFolder = bank.Path();
    }

    // Row keys in list order; repeated names carry a numeric suffix.
    QStringList Keys() const {
        QStringList keys;
        for (const OtoListEntry& row : model.List.Rows()) keys << row.key;
        return keys;
    }

    PromptScript prompts;
    TempBank bank;
    VoicesetModel model;
};

TEST_F(VoicesetModelTest, ScanListsSamplesAndLinesSortedByCodeThenName) {
    // The sort key puts four hex digits of the first character's code before the name: 0041 for A,
    // 0061 for a, 0073 for sub, and 82A0 for あ in CP932. So upper case sorts before lower case,
    // and あ comes last.
    model.ScanVoiceFolder();
    // The first a.wav line keeps the plain key, and the second and third become a.wav0 and a.wav1.
    // "bad line" and x.wav are not listed, while b.wav is listed although it has no line.
    EXPECT_EQ(Keys(), (QStringList{"A.wav", "a.wav", "a.wav0", "a.wav1", "b.wav", "c.wav", "sub\\ka.wav",
                                   QString::fromUtf8("あ.wav")}));
    struct Expect {
        int row;
        QString alias, offset, overlap, frq, sortKey;
    };
    // ○ in the Frq column marks rows whose sample has its table beside it; here only the a.wav
    // rows have it.
    const QString mark = QString::fromUtf8("○");
    // Overlap is the sixth field of a line, so a1's line gives 50; c.wav's line has only alias and
    // offset, so its other columns stay empty.
    const Expect table[] = {
        {0, "big", "1", "5", "", "0041A.wav"},  // a line whose case differs from the sample's
        {1, "a1", "10", "50", mark, "0061a.wav"},
        {3, "a3", "12", "52", mark, "0061a.wav"},
        {4, "", "", "", "", "0062b.wav"},
        {5, "c", "5", "", "", "0063c.wav"},
        {6, "", "", "", "", "0073sub\\ka.wav"},
        {7, "", "", "", "", QString::fromUtf8("82A0あ.wav")},
    };
    for (const Expect& e : table) {
        const auto& c = model.List.Row(e.row).columns;
        EXPECT_EQ(c[OtoListEntry::Alias], e.alias) << e.row;
        EXPECT_EQ(c[OtoListEntry::Offset], e.offset) << e.row;
        EXPECT_EQ(c[OtoListEntry::Overlap], e.overlap) << e.row;
        EXPECT_EQ(c[OtoListEntry::Frq], e.frq) << e.row;
        EXPECT_EQ(c[OtoListEntry::SortKey], e.sortKey) << e.row;
    }
    // A normal scan shows no prompt.
    EXPECT_EQ(prompts.Calls().size(), 0u);
}

TEST_F(VoicesetModelTest, WriteSplitsIntoTheBankAndItsSubFolders) {
    model.ScanVoiceFolder();
    // WriteOtoFile returns true when the write succeeds.
    ASSERT_TRUE(model.WriteOtoFile());
    // Samples without a line are written with six empty fields, and c.wav's short line is padded
    // with commas to six fields.
    EXPECT_EQ(bank.ReadBytes("oto.ini"),
              Crlf({"A.wav=big,1,2,3,4,5", "a.wav=a1,10,20,30,40,50", "a.wav=a2,11,21,31,41,51",
                    "a.wav=a3,12,22,32,42,52", "b.wav=,,,,,", "c.wav=c,5,,,,", QString::fromUtf8("あ.wav=,,,,,")}));
    // The sub-folder sample goes to its own folder's oto.ini, without the folder prefix.
    EXPECT_EQ(bank.ReadBytes("sub/oto.ini"), Crlf({"ka.wav=,,,,,"}));
    // Nothing is left beside the files they were written through.
    EXPECT_EQ(QDir(bank.Path()).entryList(QDir::Hidden | QDir::Files).filter(".oto").size(), 0);
}

TEST_F(VoicesetModelTest, WithoutFolderMatchingOnlyLinesAreListed) {
    // Compared with the scan, b.wav and あ.wav are absent, since neither has a line in oto.ini.
    model.FillFromOtoEntries();
    EXPECT_EQ(Keys(), (QStringList{"A.wav", "a.wav", "a.wav0", "a.wav1", "c.wav", "sub\\ka.wav"}));
    // The table mark is still set for a.wav.
    EXPECT_EQ(model.List.Row(1).columns[OtoListEntry::Frq], QString::fromUtf8("○"));
}

TEST_F(VoicesetModelTest, SaveAsElsewhereKeepsSubFolderNamesInOneFile) {
    model.ScanVoiceFolder();
    // Any path other than the bank's oto.ini gets every row in one file.
    const QString copy = bank.Path("copy.ini");
    model.WriteOtoFile(copy);
    const QString text = Codepage::FromAnsi(bank.ReadBytes("copy.ini"));
    // There the sub-folder sample keeps its "sub\" prefix, and no sub-folder file is made.
    EXPECT_TRUE(text.contains("sub\\ka.wav=,,,,,\r\n"));
    EXPECT_FALSE(QFile::exists(bank.Path("sub/oto.ini")));
    // The bank's own oto.ini, as the save dialog names it, is written split.
    model.WriteOtoFile(bank.Path("oto.ini"));
    EXPECT_TRUE(QFile::exists(bank.Path("sub/oto.ini")));
    EXPECT_FALSE(Codepage::FromAnsi(bank.ReadBytes("oto.ini")).contains("sub\\"));
}

TEST_F(VoicesetModelTest, EmptyOverlapIsFilledFromThePreUtterance) {
    // Each case gives the pre-utterance and the overlap before writing, then the overlap expected
    // after. An empty overlap becomes half the pre-utterance cut toward zero (25 → 12, -7 → -3,
    // 24.5 → 12). A set overlap is kept, and an empty pre-utterance leaves the overlap empty.
    const struct {
        QString pre, overlapBefore, overlapAfter;
    } table[] = {{"25", "", "12"}, {"-7", "", "-3"}, {"", "", ""}, {"25", "8", "8"}, {"24.5", "", "12"}};
    TempBank empty;
    // The rows are added by hand, and the file goes into an empty folder, so it holds only these
    // five lines.
    model.BankFolder = empty.Path();
    for (const auto& c : table) {
        std::array<QString, OtoListEntry::ColumnCount> columns;
        columns[OtoListEntry::Name] = "a.wav";
        columns[OtoListEntry::Pre] = c.pre;
        columns[OtoListEntry::Overlap] = c.overlapBefore;
        model.List.Add(columns);
    }
    // The overlap is filled in the rows themselves as well as in the written file.
    model.WriteOtoFile();
    for (int i = 0; i < model.List.Count(); ++i)
        EXPECT_EQ(model.List.Row(i).columns[OtoListEntry::Overlap], table[i].overlapAfter) << table[i].pre.toStdString();
    // Pre-utterance is the fifth field and overlap the sixth.
    EXPECT_EQ(empty.ReadBytes("oto.ini"),
              Crlf({"a.wav=,,,,25,12", "a.wav=,,,,-7,-3", "a.wav=,,,,,", "a.wav=,,,,25,8", "a.wav=,,,,24.5,12"}));
}

TEST_F(VoicesetModelTest, FailedWriteLeavesTheOldFileWholeAndIsRaised) {
    // sub/oto.ini already has content, so the file can be checked against it after a failed write.
    bank.WriteAnsi("sub/oto.ini", {"ka.wav=ka,1,2,3,4,5"});
    const QByteArray before = bank.ReadBytes("sub/oto.ini");
    model.ScanVoiceFolder();
    // ReadOnlyFolder makes sub unwritable while it lives; Works() tells whether that took effect.
    ReadOnlyFolder readOnly(bank.Path("sub"));
    ASSERT_TRUE(readOnly.Works()) << readOnly.Missing();
    // The failure is raised as RuntimeError, not returned.
    EXPECT_THROW(model.WriteOtoFile(), RuntimeError);
    EXPECT_EQ(bank.ReadBytes("sub/oto.ini"), before);
    // Only the sample and the old oto.ini remain, so no temporary file is left.
    EXPECT_EQ(QDir(bank.Path("sub")).entryList(QDir::Files | QDir::Hidden), (QStringList{"ka.wav", "oto.ini"}));
}

// A bank unpacked from elsewhere: a UTF-8 oto.ini with its byte order mark, a CP932 line, stray bytes,
// and a sample whose name is stored in UTF-8 like its line.
TEST(VoicesetModelBytes, UntouchedLinesAreWrittenBackByteForByte) {
    PromptScript prompts;
    TempBank bank;
    for (const char* name : {"a.wav", "b.wav", "c.wav", "い.wav"})
        bank.WriteBytes(QString::fromUtf8(name), "x");
    // Line a is in UTF-8, b in CP932, c carries bytes FF FE that are text in neither, and i has a
    // name in UTF-8.
    const QByteArray a = "a.wav=" + QString::fromUtf8("あ").toUtf8() + ",1,2,3,4,5\r\n";
    const QByteArray b = "b.wav=" + Codepage::ToAnsi(QString::fromUtf8("か")) + ",1,2,3,4,5\r\n";
    const QByteArray c = "c.wav=\xFF\xFE,1,2,3,4,5\r\n";
    const QByteArray i = QString::fromUtf8("い.wav=い,1,2,3,4,5\r\n").toUtf8();
    // The file starts with the UTF-8 byte order mark.
    const QByteArray file = QByteArray("\xEF\xBB\xBF") + a + b + c + i;
    bank.WriteBytes("oto.ini", file);
    VoicesetModel model;
    model.BankFolder = bank.Path();
    model.ScanVoiceFolder();
    // NotCp932Files lists each file read that is not plain CP932.
    EXPECT_EQ(model.NotCp932Files, QStringList{bank.Path("oto.ini")});
    ASSERT_EQ(model.List.Count(), 4);  // every sample found its line, the UTF-8 named one too
    EXPECT_EQ(model.List.Row(3).name(), QString::fromUtf8("い.wav"));
    model.WriteOtoFile();
    // No line was changed, so the file comes back identical, byte order mark included.
    EXPECT_EQ(bank.ReadBytes("oto.ini"), file);

    // Only the b and c lines change. The a and i lines are written in their original bytes, and c
    // keeps its stray alias bytes while its offset becomes 9.
    model.SetValues(model.List.Find("b.wav"), QString::fromUtf8("き"), "1", "2", "3", "4", "5");
    model.List.Row(model.List.Find("c.wav")).columns[OtoListEntry::Offset] = "9";
    model.WriteOtoFile();
    // The changed b line is encoded in CP932.
    EXPECT_EQ(bank.ReadBytes("oto.ini"), QByteArray("\xEF\xBB\xBF") + a +
                                             "b.wav=" + Codepage::ToAnsi(QString::fromUtf8("き")) +
                                             ",1,2,3,4,5\r\n" + "c.wav=\xFF\xFE,9,2,3,4,5\r\n" + i);

    // A file holding only the CP932 line is not listed in NotCp932Files on a new scan.
    bank.WriteBytes("oto.ini", b);
    model.ScanVoiceFolder();
    EXPECT_TRUE(model.NotCp932Files.isEmpty());
}

// A file opened by the dialog's "/" path keeps its byte order mark when OK writes it by the bank's path.
TEST(VoicesetModelBytes, AnOpenedFileKeepsItsByteOrderMark) {
    PromptScript prompts;
    TempBank bank;
    bank.WriteBytes("a.wav", "x");
    const QByteArray file = "\xEF\xBB\xBF" + QString::fromUtf8("a.wav=あ,1,2,3,4,5\r\n").toUtf8();
    bank.WriteBytes("oto.ini", file);
    VoicesetModel model;
    model.BankFolder = bank.Path();
    // Passing the file's path opens that oto.ini directly instead of the bank's default one.
    model.ScanVoiceFolder(bank.Path() + "/oto.ini");
    model.WriteOtoFile();
    // Written back by the bank path, the file still has its byte order mark.
    EXPECT_EQ(bank.ReadBytes("oto.ini"), file);
}

// UTF-8 names whose bytes are also valid CP932 read as other text; their samples still find them.
TEST(VoicesetModelBytes, Utf8NamesThatAreAlsoCp932FindTheirSamples) {
    // The UTF-8 bytes of each of these names also decode as CP932.
    for (const char* kana : {"きゃ", "しゃ", "ああ", "ぱぴ", "えお"}) {
        SCOPED_TRACE(kana);
        PromptScript prompts;
        TempBank bank;
        const QString name = QString::fromUtf8(kana) + ".wav";
        for (const QString& sample : {name, QString::fromUtf8("あ.wav")}) bank.WriteBytes(sample, "x");
        const QByteArray line = (name + "=" + QString::fromUtf8(kana) + ",1,2,3,4,5\r\n").toUtf8();
        const QByteArray file = QString::fromUtf8("あ.wav=あ,1,2,3,4,5\r\n").toUtf8() + line;
        // Decoding the line as CP932 and encoding it again gives the same bytes, which proves the
        // line is valid CP932 as well.
        ASSERT_EQ(Codepage::ToAnsi(Codepage::FromAnsi(line)), line);
        bank.WriteBytes("oto.ini", file);
        VoicesetModel model;
        model.BankFolder = bank.Path();
        model.ScanVoiceFolder();
        // The count of two shows that each sample matched its line.
        EXPECT_EQ(model.List.Count(), 2);
        model.WriteOtoFile();
        // The file is written back unchanged.
        EXPECT_EQ(bank.ReadBytes("oto.ini"), file);
    }
}

TEST_F(VoicesetModelTest, FindOtoEntryPrefersAliasThenFileName) {
    // Two lines for a.wav (alias x, then an empty alias), b.wav with alias あ↑ and c.wav with alias
    // あ.
    bank.WriteAnsi("oto.ini", {"a.wav=x,1", "a.wav=,2", QString::fromUtf8("b.wav=あ↑,3"), QString::fromUtf8("c.wav=あ,4")});
    model.ScanVoiceFolder();
    const struct {
        QString key;
        QString expectedKey;
    } table[] = {
        {QString::fromUtf8("あ"), "c.wav"},
        {QString::fromUtf8("あ↑"), "b.wav"},
        {"a", "a.wav"},  // found only as a file name: the sample's first row
        {"", "a.wav0"},  // empty keys: the first row with an empty alias
        {"zz", ""},
    };
    // Aliases are matched whole, so あ finds c.wav and not b.wav's あ↑; a negative row means nothing
    // was found.
    for (const auto& c : table) {
        const int row = model.FindOtoEntry(c.key);
        EXPECT_EQ(row < 0 ? QString() : model.List.Row(row).key, c.expectedKey) << c.key.toStdString();
    }
}

TEST_F(VoicesetModelTest, TooManySamplesAreCutWithOneMessage) {
    TempBank big;
    QStringList lines;
    // 5122 samples, each with a line, which is more than the limit the message names.
    for (int i = 0; i < 5122; ++i) {
        const QString name = QString("s%1.wav").arg(i, 5, 10, QChar('0'));
        big.WriteBytes(name, {});
        lines << name + "=alias" + QString::number(i);
    }
    big.WriteAnsi("oto.ini", lines);
    model.BankFolder = big.Path();
    model.ScanVoiceFolder();
    // The warning is shown once, not once for each sample over the limit.
    ASSERT_EQ(prompts.Texts(),
              QStringList{QString::fromUtf8("原音ファイル数が5000を超えました。一部の原音ファイルを正しく扱うことが出来ません")});
    EXPECT_EQ(model.List.Count(), 5122);  // 5121 samples and the dropped sample's line
    // The last row comes from the dropped sample's line: it has the alias but no table mark.
    const OtoListEntry& last = model.List.Row(5121);
    EXPECT_EQ(last.name(), "s05121.wav");
    EXPECT_EQ(last.columns[OtoListEntry::Alias], "alias5121");
    EXPECT_EQ(last.columns[OtoListEntry::Frq], "");
}

TEST_F(VoicesetModelTest, BadLinesAndAMissingBankNeverCrash) {
    // Lines with an empty name, with no "=", with two "=", an empty line, and one with nothing
    // after "=".
    bank.WriteAnsi("oto.ini", {"=odd,1", "noequals", "two=a=b", "", "d.wav="});
    model.ScanVoiceFolder();
    // The nameless line is listed under an empty name first; "d.wav=" gives a row without values.
    ASSERT_GE(model.List.Count(), 1);
    EXPECT_EQ(model.List.Row(0).name(), "");
    // An empty name gives the sort key "0000", so its row sorts first.
    EXPECT_EQ(model.List.Row(0).columns[OtoListEntry::SortKey], "0000");
    EXPECT_EQ(model.List.Row(0).columns[OtoListEntry::Alias], "odd");
    EXPECT_GE(model.List.Find("d.wav"), 0);

    // A folder that does not exist gives an empty list, and writing to it throws.
    model.BankFolder = bank.Path("missing");
    model.ScanVoiceFolder();
    EXPECT_EQ(model.List.Count(), 0);
    EXPECT_THROW(model.WriteOtoFile(), RuntimeError);
}

TEST_F(VoicesetModelTest, ReloadEntryParamsTakesTheFirstLineOfTheFile) {
    model.ScanVoiceFolder();
    // a.wav1 holds the third a.wav line (alias a3); its offset is changed here to show that the
    // reload overwrites it.
    const int row = model.List.Find("a.wav1");
    model.List.Row(row).columns[OtoListEntry::Offset] = "999";
    // Values come from the sample's first line in the file, so a3's row gets a1's offset 10 and
    // overlap 50.
    model.ReloadEntryParams(row, model.SamplePath(row));
    const auto& c = model.List.Row(row).columns;
    EXPECT_EQ(c[OtoListEntry::Alias], "a3");  // the alias stays
    EXPECT_EQ(c[OtoListEntry::Offset], "10");
    EXPECT_EQ(c[OtoListEntry::Overlap], "50");

    // A short line sets what it has and raises nothing.
    const int cRow = model.List.Find("c.wav");
    // Consonant is set to 7 to show that fields missing from the short line are left as they are.
    model.List.Row(cRow).columns[OtoListEntry::Consonant] = "7";
    EXPECT_NO_THROW(model.ReloadEntryParams(cRow, model.SamplePath(cRow)));
    EXPECT_EQ(model.List.Row(cRow).columns[OtoListEntry::Offset], "5");
    EXPECT_EQ(model.List.Row(cRow).columns[OtoListEntry::Consonant], "7");
}

TEST(VoicesetModelRules, StreakCountsRunsOfEqualAnswers) {
    VoicesetModel model;
    const struct {
        bool ok;
        int after;
    } steps[] = {{true, 1}, {true, 2}, {false, 0}, {false, -1}, {false, -2}, {true, 0}, {true, 1}};
    for (const auto& s : steps) {
        model.CountRegenAnswer(s.ok);
        EXPECT_EQ(model.RegenAnswerCount, s.after);
    }
}

TEST(VoicesetModelRules, SetValuesClampsWhatMayNotBeNegative) {
    VoicesetModel model;
    // A row given only its name.
    model.List.Add({"a.wav"});
    // After the row come alias, offset, consonant, blank, pre-utterance and overlap.
    model.SetValues(0, "al", "-20", "abc", "-20", "12.5x", "");
    const auto& c = model.List.Row(0).columns;
    // Offset -20 and consonant "abc" become 0, blank -20 is allowed, "12.5x" keeps its leading
    // number, and an empty overlap becomes 0.
    EXPECT_EQ(c[OtoListEntry::Offset], "0");
    EXPECT_EQ(c[OtoListEntry::Consonant], "0");
    EXPECT_EQ(c[OtoListEntry::Blank], "-20");
    EXPECT_EQ(c[OtoListEntry::Pre], "12.5");
    EXPECT_EQ(c[OtoListEntry::Overlap], "0");
}

TEST(VoicesetModelRules, AliasFromNameDropsFolderAndExactExtension) {
    VoicesetModel model;
    model.List.Add({"sub\\ka.wav"});
    model.List.Add({"KA.WAV"});
    model.List.Add({"x.aiff"});
    // AliasFromNames takes row indices.
    model.AliasFromNames({0, 1, 2});
    // The folder is dropped, and the extension is removed only in its exact lower-case form, so
    // KA.WAV stays whole while x.aiff loses its extension.
    EXPECT_EQ(model.List.Row(0).columns[OtoListEntry::Alias], "ka");
    EXPECT_EQ(model.List.Row(1).columns[OtoListEntry::Alias], "KA.WAV");
    EXPECT_EQ(model.List.Row(2).columns[OtoListEntry::Alias], "x");
}

TEST(VoicesetModelRules, CopiesTakeNumberedKeysAndLandBesideTheirSample) {
    OtoEntryList list;
    // Each row gets its name's sort key, so copies can be placed by it.
    for (const char* name : {"a.wav", "b.wav"}) list.Add({name, "", "", "", "", "", "", "", OtoEntryList::EntrySortKey(name)});
    // Copy returns the new row's index.
    const int first = list.Copy(0);
    // Find on "a.wav" returns the original row, which is copied a second time.
    const int second = list.Copy(list.Find("a.wav"));
    EXPECT_EQ(list.Row(first).key.left(5), "a.wav");
    QStringList keys;
    for (const OtoListEntry& row : list.Rows()) keys << row.key;
    EXPECT_TRUE(keys.contains("a.wav0"));
    EXPECT_TRUE(keys.contains("a.wav1"));
    // Both copies are placed with a.wav, before b.wav.
    EXPECT_EQ(keys.last(), "b.wav");
    EXPECT_EQ(list.Row(second).name(), "a.wav");
}

}  // namespace
