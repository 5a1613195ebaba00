// Removing cached note renders and the cache clean-up policies.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "../support/TestFiles.h"
#include "GlobalSettings.h"
#include "RenderCache.h"
#include "ToolTemporaries.h"
#include "modFileMap.h"

namespace {

// Fixture that points modFileMap::TempFolder() at a private "work" folder for each test and puts
// the saved value back afterwards, so a clean-up given an empty folder reaches "<work>/temp.cache"
// under the temporary directory; GlobalSettings is reset on both ends because the tests change the
// cache settings.
class RenderCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        GlobalSettings::ResetToStart();
        // Saved before the assignment below, since TempFolder() hands back the stored value itself
        // and assigning through it replaces that value.
        savedTemp_ = modFileMap::TempFolder();
        modFileMap::TempFolder() = dir_.path() + "/work";
        QDir().mkpath(Folder());
        // The work folder's cache is made up front, so calls that get an empty folder find it
        // there.
        QDir().mkpath(modFileMap::TempFolder() + "/temp.cache");
    }
    void TearDown() override {
        modFileMap::TempFolder() = savedTemp_;
        GlobalSettings::ResetToStart();
    }

    // The project cache folder; it is kept apart from "<work>/temp.cache" so a test can tell which
    // of the two a call reached.
    QString Folder() const { return dir_.path() + "/cache"; }

    // Files of size bytes (sparse: large sizes cost nothing), last written at the given time.
    void Make(const QString& folder, const QStringList& names, qint64 size = 0,
              const QDateTime& written = QDateTime::currentDateTime()) {
        // A failed ASSERT here leaves only Make, not the test, so the later expectations still
        // report. The size is set before the time because resizing would move the modification
        // time to now.
        for (const QString& name : names) {
            QFile file(folder + "/" + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
            ASSERT_TRUE(file.resize(size));
            ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
        }
    }
    void Make(const QStringList& names) { Make(Folder(), names); }

    // Lists files only, hidden ones included, sorted by name. Folders such as "sub.wav" never show
    // up here and are checked on their own.
    static QStringList Left(const QString& folder) {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QStringList Left() const { return Left(Folder()); }

    // Each test gets a new temporary directory, and it is removed when the fixture is destroyed.
    QTemporaryDir dir_;
    QString savedTemp_;
};

TEST_F(RenderCacheTest, NoteCacheTakesOnlyTheNotesOwnIndex) {
    Make({"3_a_C4_250.wav", "3_ka_D4_300.WAV", "13_a_C4_250.wav", "30_a_C4_250.wav", "3_a_C4_250.txt",
          "3.wav"});
    // Only names that start with "3_" and end in ".wav" in either letter case go. "13_" and "30_"
    // hold other numbers, "3.wav" has no "_" after the index, and the ".txt" file is not a render.
    RenderCache::DeleteNoteCache(Folder(), 3);
    EXPECT_EQ(Left(), QStringList({"13_a_C4_250.wav", "3.wav", "30_a_C4_250.wav", "3_a_C4_250.txt"}));
}

TEST_F(RenderCacheTest, AnEmptyFolderMeansTheWorkFoldersCache) {
    const QString cache = modFileMap::TempFolder() + "/temp.cache";
    Make(cache, {"3_a_C4_250.wav", "4_a_C4_250.wav", "5_ka_C4_250.wav", "5_sa_D4_250.wav"});
    // Each call below takes one file from "<work>/temp.cache": note 3 takes "3_a…", sample "ka"
    // takes "5_ka…", and lyric "5_sa" at pitch 38 (D4, with 36 as C4) takes "5_sa_D4…". Only
    // "4_a_C4_250.wav" is left.
    RenderCache::DeleteNoteCache({}, 3);
    RenderCache::DeleteSampleCache({}, "ka");
    RenderCache::DeleteLyricPitchCache({}, "5_sa", 38);
    EXPECT_EQ(Left(cache), QStringList({"4_a_C4_250.wav"}));
    RenderCache::ClearCacheDir({});
    EXPECT_TRUE(Left(cache).isEmpty());
}

TEST_F(RenderCacheTest, SampleAndLyricMatchesAreWholePartsWithLetterCase) {
    struct Case {
        const char* what;
        std::function<void(const QString&)> run;
        QStringList files;
        QStringList kept;
    };
    // The sample is matched as a whole "_"-separated part, and "\\" counts as "_". So "sub\\ka"
    // takes "5_sub_ka…" and "sub_ka_x.wav" but not "sub_kai" or the upper-case "SUB_KA". A lyric
    // and pitch take any name that starts "<lyric>_<pitch>_", even "a_C4_x" without ".wav". They
    // do not take one with an index in front or with "C#4".
    const std::vector<Case> cases = {
        {"sample in a sub-folder",
         [](const QString& f) { RenderCache::DeleteSampleCache(f, "sub\\ka"); },
         {"5_sub_ka_C4_250.wav", "sub_ka_x.wav", "5_sub_kai_C4_250.wav", "5_SUB_KA_C4_250.wav"},
         {"5_SUB_KA_C4_250.wav", "5_sub_kai_C4_250.wav"}},
        {"sample at the start",
         [](const QString& f) { RenderCache::DeleteSampleCache(f, "a"); },
         {"a_1.wav", "12_a_C4_550.wav", "12_ka_C4_550.wav", "ab_1.wav"},
         {"12_ka_C4_550.wav", "ab_1.wav"}},
        {"lyric and pitch",
         [](const QString& f) { RenderCache::DeleteLyricPitchCache(f, "a", 36); },
         {"a_C4_250.wav", "a_C4_x", "a_D4_250.wav", "a_C#4_250.wav", "3_a_C4_250.wav"},
         {"3_a_C4_250.wav", "a_C#4_250.wav", "a_D4_250.wav"}},
        {"lyric with a backslash",
         [](const QString& f) { RenderCache::DeleteLyricPitchCache(f, "s\\a", 38); },
         {"s_a_D4_1.wav", "s_a_C4_1.wav"},
         {"s_a_C4_1.wav"}},
    };
    for (const Case& c : cases) {
        // The folder is rebuilt for each case so that files a previous case left cannot change
        // this one's result.
        QDir(Folder()).removeRecursively();
        QDir().mkpath(Folder());
        Make(c.files);
        c.run(Folder());
        EXPECT_EQ(Left(), c.kept) << c.what;
    }
}

TEST_F(RenderCacheTest, WavsGoAndOtherFilesAndHiddenOnesStay) {
    Make({"1_a_C4_250.wav", "x.WAV", "notes.txt", ".hidden.wav"});
    QDir().mkpath(Folder() + "/sub.wav");
    // Non-hidden files ending in ".wav" in either letter case go. ".hidden.wav", "notes.txt" and
    // the folder "sub.wav" stay.
    RenderCache::DeleteCacheWavs(Folder());
    EXPECT_EQ(Left(), QStringList({".hidden.wav", "notes.txt"}));
    Make({"12_b_C4_250.wav", "b_C4_250.wav"});
    // ClearCacheDir takes only names with a note index in front ("12_b…"). It keeps
    // "b_C4_250.wav", the sub-folder and the cache folder itself.
    RenderCache::ClearCacheDir(Folder());
    EXPECT_EQ(Left(), QStringList({".hidden.wav", "b_C4_250.wav", "notes.txt"})) << "only note renders go";
    EXPECT_TRUE(QDir(Folder() + "/sub.wav").exists());
    EXPECT_TRUE(QDir(Folder()).exists());
}

// A note that a killed resampler left half written (".<name>.XXXXXX", no longer locked by its writer)
// goes with every clean-up that takes its name; one still being written (locked) stays, and so do
// other hidden files.
TEST_F(RenderCacheTest, CleanUpsRemoveWhatKilledWritersLeft) {
    // Across the cases, the unlocked temporary ".19_ゆ…" is missing from every kept list. ".1_a…"
    // stays only in the note-19 case. The locked ".19_a…" and the two hidden files are kept in
    // every case.
    const struct {
        const char* what;
        std::function<void(const QString&)> run;
        QStringList kept;
    } cases[] = {
        {"note",
         [](const QString& f) { RenderCache::DeleteNoteCache(f, 19); },
         {".19_a_B4_550.wav.Xy34Zw", ".1_a_C4_250.wav.Ab12Cd", ".hidden.wav", ".hidden.wav.txt"}},
        {"wavs",
         [](const QString& f) { RenderCache::DeleteCacheWavs(f); },
         {".19_a_B4_550.wav.Xy34Zw", ".hidden.wav", ".hidden.wav.txt"}},
        {"clear",
         [](const QString& f) { RenderCache::ClearCacheDir(f); },
         {".19_a_B4_550.wav.Xy34Zw", ".hidden.wav", ".hidden.wav.txt"}},
        {"sample",
         [](const QString& f) { RenderCache::DeleteSampleCache(f, "a"); },
         {".19_a_B4_550.wav.Xy34Zw", ".hidden.wav", ".hidden.wav.txt"}},
        {"old",
         [](const QString& f) { RenderCache::DeleteOldCache(f); },
         {".19_a_B4_550.wav.Xy34Zw", ".hidden.wav", ".hidden.wav.txt"}},
        {"size",
         [](const QString& f) { RenderCache::TrimCacheSize(f); },
         {".19_a_B4_550.wav.Xy34Zw", ".hidden.wav", ".hidden.wav.txt"}},
        {"render",
         [](const QString& f) { ToolTemporaries::DropStale(f, "*.wav"); },
         {".19_a_B4_550.wav.Xy34Zw", ".hidden.wav", ".hidden.wav.txt"}},
    };
    // An interval of 1 day and a limit of 1 MB make the "old" and "size" cases act on these
    // two-day-old files.
    GlobalSettings::App().CacheDeleteInterval = 1;
    GlobalSettings::App().CacheDeleteSize = 1;
    for (const auto& c : cases) {
        QDir(Folder()).removeRecursively();
        QDir().mkpath(Folder());
        Make(Folder(),
             {".19_ゆ_B4_550.wav.aB3xYz", ".1_a_C4_250.wav.Ab12Cd", ".19_a_B4_550.wav.Xy34Zw", ".hidden.wav",
              ".hidden.wav.txt"},
             0, QDateTime::currentDateTime().addDays(-2));
        // A writer at work holds its file's lock.
        QFile live(Folder() + "/.19_a_B4_550.wav.Xy34Zw");
        ASSERT_TRUE(live.open(QIODevice::ReadOnly));
        // flock locks belong to the open file description. So a lock attempt through another open
        // of the file fails, even from this process, until `live` closes at the end of the
        // iteration.
        ASSERT_EQ(flock(live.handle(), LOCK_EX | LOCK_NB), 0);
        c.run(Folder());
        EXPECT_EQ(Left(), c.kept) << c.what;
    }
}

// A temporary a killed writer left under a name in CP932 bytes (no UTF-8 text) goes as well.
TEST_F(RenderCacheTest, CleanUpRemovesATemporaryNamedInCp932Bytes) {
    // The name is raw bytes that are not valid UTF-8, so the file is made with POSIX open rather
    // than through QString and QFile.
    const QByteArray path = QFile::encodeName(Folder()) + "/.19_\x82\xa0_B4_550.wav.aB3xYz";  // あ
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ToolTemporaries::DropStale(Folder(), "*.wav");
    // A non-zero access() result means the file no longer exists.
    EXPECT_NE(::access(path.constData(), F_OK), 0);
}

TEST_F(RenderCacheTest, OldFilesGoByTheIntervalInDays) {
    const QDateTime now = QDateTime::currentDateTime();
    // With an interval of 3 days, "old" files are 3 days plus an hour old and "recent" is 3 days
    // less an hour old. The hour keeps both clear of the edge. The ".txt" file goes too, so age
    // alone decides.
    Make(Folder(), {"old.wav", "old.txt"}, 0, now.addSecs(-3 * 86400 - 3600));
    Make(Folder(), {"recent.wav"}, 0, now.addSecs(-3 * 86400 + 3600));
    Make(Folder(), {"new.wav"}, 0, now);
    GlobalSettings::App().CacheDeleteInterval = 3;
    RenderCache::DeleteOldCache(Folder());
    EXPECT_EQ(Left(), QStringList({"new.wav", "recent.wav"}));
}

TEST_F(RenderCacheTest, TrimmingDeletesTheOldestUntilBelowTheLimit) {
    const QDateTime ten = QDateTime::currentDateTime().addDays(-1);
    struct Case {
        const char* what;
        qint32 limitMb;
        qint64 a, b, c;  // sizes of three files written at ten, a minute and two minutes later
        QStringList kept;
    };
    // 1 MB is 1 048 576 bytes. In the first case 1 800 000 is over the limit: a goes (1 200 000,
    // still over), then b goes (600 000). Exactly 1 048 576 is not over the limit. One byte more
    // loses only a (524 289 left). A limit of 0 trims nothing. 2047 MB is 2 146 435 072 bytes, so
    // two of the 1.5 GB files go. 4000 MB is 4 194 304 000 bytes, so only a goes (3e9 left). These
    // sizes and limits need 64-bit arithmetic.
    const std::vector<Case> cases = {
        {"1 MB, three of 600 000 bytes", 1, 600'000, 600'000, 600'000, {"c.wav"}},
        {"exactly at the limit", 1, 524'288, 262'144, 262'144, {"a.wav", "b.wav", "c.wav"}},
        {"one byte over stops below", 1, 524'288, 262'144, 262'145, {"b.wav", "c.wav"}},
        {"no limit", 0, 600'000, 600'000, 600'000, {"a.wav", "b.wav", "c.wav"}},
        {"over 2 GiB in all", 2047, 1'500'000'000, 1'500'000'000, 1'500'000'000, {"c.wav"}},
        {"a limit over 2 GiB", 4000, 1'500'000'000, 1'500'000'000, 1'500'000'000, {"b.wav", "c.wav"}},
    };
    for (const Case& c : cases) {
        QDir(Folder()).removeRecursively();
        QDir().mkpath(Folder());
        // The files are made in the order c, a, b, so the order they were made in differs from
        // their age order.
        Make(Folder(), {"c.wav"}, c.c, ten.addSecs(120));
        Make(Folder(), {"a.wav"}, c.a, ten);
        Make(Folder(), {"b.wav"}, c.b, ten.addSecs(60));
        GlobalSettings::App().CacheDeleteSize = c.limitMb;
        RenderCache::TrimCacheSize(Folder());
        EXPECT_EQ(Left(), c.kept) << c.what;
    }
}

TEST_F(RenderCacheTest, FilesOfOneSecondAreTrimmedInNameOrderIgnoringCase) {
    const QDateTime when = QDateTime::currentDateTime().addDays(-1);
    Make(Folder(), {"C.wav", "a.wav", "B.wav"}, 600'000, when);
    GlobalSettings::App().CacheDeleteSize = 1;
    // All three have the same time, so the name order without letter case (a, B, C) decides. a
    // goes (1 200 000 left, over 1 048 576), then B goes (600 000), and C stays.
    RenderCache::TrimCacheSize(Folder());
    EXPECT_EQ(Left(), QStringList({"C.wav"}));
}

TEST_F(RenderCacheTest, ShutDownRunsTheFirstPolicyThatIsOn) {
    const QDateTime old = QDateTime::currentDateTime().addDays(-10);
    struct Case {
        const char* what;
        bool onUnload, bySize, byDate;
        qint32 interval;
        QStringList kept;
    };
    // Three files: old.wav (1.5 MB, ten days old), new.wav (1.5 MB), notes.txt (ten days old).
    const std::vector<Case> cases = {
        {"on unload wins over size", true, true, true, 1, {"notes.txt"}},
        {"size before date", false, true, true, 1, {"new.wav"}},
        {"date", false, false, true, 1, {"new.wav"}},
        {"date with interval 0", false, false, true, 0, {"new.wav", "notes.txt", "old.wav"}},
        {"none", false, false, false, 1, {"new.wav", "notes.txt", "old.wav"}},
    };
    for (const Case& c : cases) {
        QDir(Folder()).removeRecursively();
        QDir().mkpath(Folder());
        Make(Folder(), {"old.wav"}, 1'500'000, old);
        Make(Folder(), {"notes.txt"}, 0, old);
        Make(Folder(), {"new.wav"}, 1'500'000);
        AppSettings& app = GlobalSettings::App();
        app.CacheDeleteOnUnload = c.onUnload;
        app.CacheDeleteBySize = c.bySize;
        app.CacheDeleteSize = 2;
        app.CacheDeleteByDate = c.byDate;
        app.CacheDeleteInterval = c.interval;
        RenderCache::CleanProjectCache(Folder());
        EXPECT_EQ(Left(), c.kept) << c.what;
        EXPECT_TRUE(QDir(Folder()).exists()) << c.what;
    }
    // No project cache: nothing is cleaned, not the work folder's cache either.
    const QString work = modFileMap::TempFolder() + "/temp.cache";
    Make(work, {"1_a_C4_250.wav"});
    GlobalSettings::App().CacheDeleteOnUnload = true;
    // Unlike the Delete* calls, an empty folder here does not fall back to the work folder's
    // cache.
    RenderCache::CleanProjectCache({});
    EXPECT_EQ(Left(work), QStringList{"1_a_C4_250.wav"});
}

TEST_F(RenderCacheTest, AMissingFolderIsNoError) {
    const QString missing = dir_.path() + "/none";
    GlobalSettings::App().CacheDeleteSize = 1;
    GlobalSettings::App().CacheDeleteInterval = 1;
    RenderCache::DeleteNoteCache(missing, 1);
    RenderCache::DeleteSampleCache(missing, "a");
    RenderCache::DeleteCacheWavs(missing);
    RenderCache::DeleteOldCache(missing);
    RenderCache::TrimCacheSize(missing);
    RenderCache::ClearCacheDir(missing);
    // Each call returns without error on a missing folder, and none of them creates it.
    EXPECT_FALSE(QDir(missing).exists());
}

}  // namespace
