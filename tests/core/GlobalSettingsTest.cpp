// setting.ini: start values, reading rules, the written form and the recent-file list.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "AppPaths.h"
#include "Codepage.h"
#include "Fs.h"
#include "GlobalSettings.h"
#include "RuntimeError.h"

namespace {

// Each test gets its own temporary program folder with three empty tool files; TearDown restores
// the start values and the program folder so no test sees another's settings, and s refers to the
// single global AppSettings.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppPaths::SetProgramFolderForTests(dir.path());
        Fs::MakeDir(dir.path() + "/tools");
        // The "=" in these file names checks that a line is split at its first "=" only.
        Fs::WriteAll(dir.path() + "/tools/splicer=1", "");
        Fs::WriteAll(dir.path() + "/tools/resampler", "");
        Fs::WriteAll(dir.path() + "/tools/a=b.exe", "");
    }
    void TearDown() override {
        GlobalSettings::ResetToStart();
        AppPaths::SetProgramFolderForTests({});
    }

    // A fixture's bytes with the program folder filled in.
    QByteArray Fixture(const char* name) {
        QByteArray bytes = Fs::ReadAll(QStringLiteral(VOKO_FIXTURES "/settings/") + name);
        // The temporary path differs on every run, so the fixtures hold @PROGRAM@ in its place.
        return bytes.replace("@PROGRAM@", QFile::encodeName(dir.path()));
    }
    void Install(const QByteArray& bytes) { Fs::WriteAll(SettingsFile(), bytes); }
    QString SettingsFile() const { return dir.path() + "/setting.ini"; }
    AppSettings& s = GlobalSettings::App();
    QTemporaryDir dir;
};

// Without setting.ini, LoadSettings returns false and keeps start values: tools fall back to
// splicer and resampler directly in the program folder, History holds only its empty entry 0 and
// MainWindow is empty; saving then writes exactly start.ini.
TEST_F(SettingsTest, MissingFileGivesStartValuesAndWritesTheShortForm) {
    EXPECT_FALSE(GlobalSettings::LoadSettings());
    EXPECT_EQ(s.Tool1Path, dir.path() + "/splicer");
    EXPECT_EQ(s.Tool2Path, dir.path() + "/resampler");
    EXPECT_EQ(s.History, QStringList{QString()});
    EXPECT_TRUE(s.OtoList.isEmpty());
    EXPECT_FALSE(s.CacheEnable);
    EXPECT_TRUE(s.MultiMove);
    EXPECT_EQ(s.DefaultVolume, 100);
    EXPECT_EQ(s.COLOR_SEPA2, 0xFF8080);
    EXPECT_FALSE(s.MainWindow);
    GlobalSettings::SaveSettings();
    EXPECT_EQ(Fs::ReadAll(SettingsFile()), Fixture("start.ini"));
}

// Paths are kept whole: a file that CP932 cannot hold is written as UTF-8 after its byte-order mark.
TEST_F(SettingsTest, EveryCharacterOfAPathIsKept) {
    // One of these names holds characters CP932 cannot store, so the saved file is the UTF-8 BOM
    // followed by exactly SettingsText, and reloading it restores both the history entry and the
    // tab-separated voice entry.
    GlobalSettings::LoadSettings();
    const QString song = QString::fromUtf16(u"/home/josé/曲.vos");
    GlobalSettings::AddHistory(song);
    s.OtoList = {QString::fromUtf16(u"歌\t/data/목소리")};
    GlobalSettings::SaveSettings();
    const QByteArray bytes = Fs::ReadAll(SettingsFile());
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(QString::fromUtf8(bytes.mid(3)), GlobalSettings::SettingsText());
    GlobalSettings::ResetToStart();
    EXPECT_TRUE(GlobalSettings::LoadSettings());
    // Entry 0 of History is the empty one, so the added file sits at index 1.
    EXPECT_EQ(s.History.value(1), song);
    EXPECT_EQ(s.OtoList, QStringList{QString::fromUtf16(u"歌\t/data/목소리")});

    // Without such a character the file stays in CP932, as a Windows-made one.
    s.History = {QString(), QString::fromUtf16(u"/home/u/曲.vos")};
    s.OtoList.clear();
    GlobalSettings::SaveSettings();
    // The saved bytes must equal the ANSI conversion of the same text.
    EXPECT_EQ(Fs::ReadAll(SettingsFile()), Codepage::ToAnsi(GlobalSettings::SettingsText()));
}

// Loading and saving full.ini must reproduce it byte for byte, covering CRLF ends, "=" inside
// values, Windows paths, negative window positions and a color of -1.
TEST_F(SettingsTest, FullFileLoadsAndSavesBackToTheSameBytes) {
    const QByteArray full = Fixture("full.ini");
    Install(full);
    EXPECT_TRUE(GlobalSettings::LoadSettings());
    // In memory a voice entry joins name and folder with a tab; the file form uses a comma.
    EXPECT_EQ(s.OtoList, (QStringList{QString::fromUtf16(u"歌手Ａ\tC:\\voice\\歌手Ａ"),
                                      "Bank=Two\t/home/u/voice/bank"}));
    EXPECT_EQ(s.History, (QStringList{"", QString::fromUtf16(u"C:\\曲\\歌.vos"), "/home/u/song=2.vos"}));
    EXPECT_EQ(s.Tool1Path, dir.path() + "/tools/splicer=1");
    EXPECT_EQ(s.CacheDeleteSize, 500);
    EXPECT_EQ(s.CacheDeleteInterval, 14);
    EXPECT_TRUE(s.DebugMode);
    EXPECT_EQ(s.COLOR_BACK, 0x123456);
    EXPECT_EQ(s.COLOR_FORE, -1);
    EXPECT_EQ(s.MainWindow, (WindowPlacement{10, -20, 1024, 768}));
    EXPECT_FALSE(s.MultiMove);
    EXPECT_EQ(s.MidiInDevName, "USB MIDI=In 1");
    EXPECT_EQ(s.DefaultModulation, -50);
    EXPECT_EQ(s.MTCFrameRate, 25);
    EXPECT_FALSE(s.EncPitchDatas);
    GlobalSettings::SaveSettings();
    EXPECT_EQ(Fs::ReadAll(SettingsFile()), full);
}

// Each bad line in messy.ini is skipped on its own and reading continues; a repeated key takes its
// last value, padded keys count as other keys, and voice entries keep file order whatever their
// numbers.
TEST_F(SettingsTest, BadLinesAreSkippedAndReadingGoesOn) {
    Install(Fixture("messy.ini"));
    EXPECT_TRUE(GlobalSettings::LoadSettings());
    EXPECT_EQ(s.OtoList, (QStringList{"a\tb", "c\td"}));  // file order, numbers ignored
    EXPECT_EQ(s.History, (QStringList{"", "x.vos", "y.vos"}));
    EXPECT_FALSE(s.CacheEnable);                            // "true" is not "1"
    EXPECT_EQ(s.DefaultVolume, 100);                        // "abc": skipped
    EXPECT_FALSE(s.MainWindow);                             // an item that is no number
    EXPECT_FALSE(s.CacheDeleteOnUnload);                    // " CacheDeleteOnUnload" is another key
    EXPECT_FALSE(s.NonBatchMode);                           // so is "NonBatchMode "
    EXPECT_EQ(s.Tool1Path, dir.path() + "/tools/a=b.exe");  // all after the first "="
    EXPECT_EQ(s.Tool2Path, dir.path() + "/resampler");      // names no file: the default
    EXPECT_EQ(s.MidiProgramChange, 0);                      // beyond 16 bits: skipped
    EXPECT_EQ(s.MTCFrameRate, 0);                           // a number reading of "abc"
    EXPECT_EQ(s.COLOR_BACK, 0xFFFFFF);
    EXPECT_EQ(s.COLOR_FORE, 0);         // "&HZZ": skipped, start value
    EXPECT_EQ(s.DefaultModulation, 0);  // strict: "12abc" is no number
    EXPECT_TRUE(s.Mode2);               // any text is on
    EXPECT_FALSE(s.MultiMove);
    EXPECT_FALSE(s.CheckVoiceFile);  // the last line counts
    EXPECT_EQ(s.Mode2VBRExclude, 240);
    EXPECT_TRUE(s.OldTime);  // read after all the bad lines
    GlobalSettings::SaveSettings();
    const QString text = QString::fromLatin1(Fs::ReadAll(SettingsFile()));
    // Voice entries are renumbered from 0 on save and their tab is written as a comma.
    EXPECT_TRUE(text.startsWith("OtoList0=a,b\r\nOtoList1=c,d\r\nTool1Path=")) << text.toStdString();
    EXPECT_FALSE(text.contains("DefaultEnv"));
}

TEST_F(SettingsTest, ReadingRulesPerKey) {
    const struct {
        const char* line;
        std::function<bool(const AppSettings&)> holds;
    } cases[] = {
        {"CacheEnable=1", [](auto& a) { return a.CacheEnable; }},
        {"CacheEnable=01", [](auto& a) { return !a.CacheEnable; }},
        {"DebugMode=true", [](auto& a) { return !a.DebugMode; }},
        {"MultiMove=True", [](auto& a) { return a.MultiMove; }},
        {"Mode2=", [](auto& a) { return !a.Mode2; }},
        {"MidiSendNote=0", [](auto& a) { return a.MidiSendNote; }},
        {"COLOR_FORE=&H0", [](auto& a) { return a.COLOR_FORE == 0; }},
        {"COLOR_FORE=&hff", [](auto& a) { return a.COLOR_FORE == 255; }},
        {"COLOR_FORE=12abc", [](auto& a) { return a.COLOR_FORE == 12; }},
        {"COLOR_FORE=99999999999", [](auto& a) { return a.COLOR_FORE == 0; }},
        {"MTCFrameRate=29.5", [](auto& a) { return a.MTCFrameRate == 30; }},
        {"MTCFrameRate=24fps", [](auto& a) { return a.MTCFrameRate == 24; }},
        {"CacheDeleteSize=12.5", [](auto& a) { return a.CacheDeleteSize == 12; }},
        {"DefaultVolume= 80.5 ", [](auto& a) { return a.DefaultVolume == 80; }},
        {"DefaultVolume=", [](auto& a) { return a.DefaultVolume == 100; }},
        {"DefaultVolume=40000", [](auto& a) { return a.DefaultVolume == 100; }},
        {"MidiInDevName=A=B", [](auto& a) { return a.MidiInDevName == "A=B"; }},
        {"DefaultFlags=", [](auto& a) { return a.DefaultFlags.isEmpty(); }},
        {"Mode2PBS=", [](auto& a) { return a.Mode2PBS.isEmpty(); }},
        {"MainWindow=1,2,800", [](auto& a) { return !a.MainWindow; }},
        {"MainWindow= 1 ,2,800.5,600",
         [](auto& a) {
             return a.MainWindow == WindowPlacement{1, 2, 800, 600};
         }},
        {"COLOR_FORE", [](auto& a) { return a.COLOR_FORE == 0; }},
        {"Unknown=1", [](auto& a) { return a.COLOR_FORE == 0; }},
    };
    for (const auto& c : cases) {
        GlobalSettings::ResetToStart();
        GlobalSettings::ApplySettingsText(QString::fromLatin1(c.line));
        EXPECT_TRUE(c.holds(s)) << c.line;
    }
}

// SettingsText leaves lines out on conditions: CacheDeleteSize appears only with CacheDeleteBySize
// on, DefaultEnv not when it is the start envelope, MainWindow only when width exceeds 320 and
// height exceeds 240, MidiProgramChange not at -1, and empty voice entries are dropped while the
// others keep their list index, leaving a gap; a zero volume or an off flag is still written.
TEST_F(SettingsTest, ConditionalLines) {
    const struct {
        std::function<void(AppSettings&)> change;
        const char* present;  // a line that must be written, or nullptr
        const char* absent;   // a line start that must not be written, or nullptr
    } cases[] = {
        {[](auto& a) { a.CacheDeleteSize = 300; }, nullptr, "CacheDeleteSize"},
        {[](auto& a) { a.CacheDeleteBySize = true; }, "CacheDeleteBySize=1\r\nCacheDeleteSize=0\r\n",
         nullptr},
        {[](auto& a) { a.DefaultEnv = "0 5 35 0 100 100 0"; }, nullptr, "DefaultEnv"},
        {[](auto& a) {
             a.MainWindow = WindowPlacement{0, 0, 320, 600};
         },
         nullptr, "MainWindow"},
        {[](auto& a) {
             a.MainWindow = WindowPlacement{0, 0, 800, 240};
         },
         nullptr, "MainWindow"},
        {[](auto& a) {
             a.MainWindow = WindowPlacement{-5, 7, 321, 241};
         },
         "MainWindow=-5,7,321,241\r\n", nullptr},
        {[](auto& a) {
             a.OtoList = {"a\tb", "", "c\td"};
         },
         "OtoList0=a,b\r\nOtoList2=c,d\r\n", "OtoList1"},
        {[](auto& a) { a.MidiProgramChange = -1; }, nullptr, "MidiProgramChange"},
        {[](auto& a) { a.DefaultVolume = 0; }, "DefaultVolume=0\r\n", nullptr},
        {[](auto& a) { a.CompPitchDatas = false; }, "CompPitchDatas=0\r\n", nullptr},
    };
    for (const auto& c : cases) {
        GlobalSettings::ResetToStart();
        c.change(s);
        const QString text = GlobalSettings::SettingsText();
        if (c.present) {
            EXPECT_TRUE(text.contains(QLatin1String(c.present))) << text.toStdString();
        }
        if (c.absent) {
            EXPECT_FALSE(text.contains(QLatin1String(c.absent))) << text.toStdString();
        }
    }
}

// A tool path survives only when it names an existing file, else it falls back to the default in
// the program folder; a path with backslashes and other letter case is matched to the real file
// but kept as written.
TEST_F(SettingsTest, ToolPathsMustNameFiles) {
    const struct {
        QString written;
        QString loaded;
    } cases[] = {
        {dir.path() + "/tools/resampler", dir.path() + "/tools/resampler"},
        {dir.path() + "\\TOOLS\\Resampler", dir.path() + "\\TOOLS\\Resampler"},  // found as Windows would
        {dir.path() + "/tools", dir.path() + "/resampler"},                      // a folder is no tool
        {dir.path() + "/tools/missing", dir.path() + "/resampler"},
        {"", dir.path() + "/resampler"},
    };
    for (const auto& c : cases) {
        Install(("Tool2Path=" + c.written + "\r\n").toUtf8());
        GlobalSettings::LoadSettings();
        EXPECT_EQ(s.Tool2Path, c.loaded) << c.written.toStdString();
    }
}

// A save leaves setting.ini as the only file in the folder, with no temporary or backup copy
// beside it.
TEST_F(SettingsTest, SaveReplacesTheFileAndAFailedSaveKeepsTheOldOne) {
    Install("CacheEnable=1\r\n");
    GlobalSettings::LoadSettings();
    s.OldTime = true;
    GlobalSettings::SaveSettings();
    GlobalSettings::LoadSettings();
    EXPECT_TRUE(s.CacheEnable);
    EXPECT_TRUE(s.OldTime);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"setting.ini"});

    // A folder in the file's place cannot be replaced: the save fails and leaves nothing behind.
    const QString other = dir.path() + "/other";
    Fs::MakeDir(other + "/setting.ini");
    AppPaths::SetProgramFolderForTests(other);
    // A folder in the file's place makes SaveSettings throw, and the folder stays the only entry.
    EXPECT_THROW(GlobalSettings::SaveSettings(), RuntimeError);
    EXPECT_TRUE(Fs::IsDir(other + "/setting.ini"));
    EXPECT_EQ(QDir(other).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"setting.ini"});
}

// Shaped like a real history: the empty entry 0, then "1" to "n".
QStringList Numbered(int n) {
    QStringList h{QString()};
    for (int i = 1; i <= n; ++i) h << QString::number(i);
    return h;
}

// AddHistory puts a file at entry 1 and drops its earlier copy, so re-adding the top file changes
// nothing; RemoveHistory ignores missing or empty names, and index 0 is left alone.
TEST_F(SettingsTest, RecentFileList) {
    const struct {
        QStringList before;
        std::function<void()> op;
        QStringList after;
    } cases[] = {
        {{""}, [] { GlobalSettings::AddHistory("a"); }, {"", "a"}},
        {Numbered(5), [] { GlobalSettings::AddHistory("3"); }, {"", "3", "1", "2", "4", "5"}},
        {Numbered(5), [] { GlobalSettings::AddHistory("1"); }, Numbered(5)},
        {Numbered(2), [] { GlobalSettings::AddHistory("x"); }, {"", "x", "1", "2"}},
        {Numbered(2), [] { GlobalSettings::AddHistory("X"); }, {"", "X", "1", "2"}},
        {Numbered(5), [] { GlobalSettings::RemoveHistory("3"); }, {"", "1", "2", "4", "5"}},
        {Numbered(5), [] { GlobalSettings::RemoveHistory("9"); }, Numbered(5)},
        {Numbered(5), [] { GlobalSettings::RemoveHistory(QString()); }, Numbered(5)},
        {Numbered(5), [] { GlobalSettings::RemoveHistory(5); }, Numbered(4)},
        {Numbered(5), [] { GlobalSettings::RemoveHistory(0); }, Numbered(5)},
    };
    for (const auto& c : cases) {
        s.History = c.before;
        c.op();
        EXPECT_EQ(s.History, c.after);
    }
    // Adding to a list of 31 entries drops the oldest file, so "30" goes and the length stays 31;
    // a longer list read from a file keeps its own length the same way.
    QStringList full = Numbered(30);
    s.History = full;
    GlobalSettings::AddHistory("new");
    EXPECT_EQ(s.History.size(), 31);
    EXPECT_EQ(s.History[1], "new");
    EXPECT_EQ(s.History[30], "29");
    s.History = Numbered(35);  // a longer list read from a file keeps its length
    GlobalSettings::AddHistory("new");
    EXPECT_EQ(s.History.size(), 36);
    EXPECT_EQ(s.History[35], "34");
}

}  // namespace
