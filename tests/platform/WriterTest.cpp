// The editor's one writer: the target's name never missing, nothing left behind, links and read-only files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>

#include "Fs.h"
#include "RuntimeError.h"

namespace {

// Each test starts with oto.ini holding "old". TearDown clears the fault hook so that a hook set
// in one test never reaches the next.
class WriterTest : public ::testing::Test {
protected:
    void SetUp() override { Put("oto.ini", "old"); }
    void TearDown() override { Fs::SetWriteFaultHook({}); }

    QString At(const QString& name) const { return dir.path() + u'/' + name; }
    QByteArray Encoded(const QString& name) const { return QFile::encodeName(At(name)); }
    void Put(const QString& name, const QByteArray& bytes) {
        QFile f(At(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray Bytes(const QString& name) const {
        QFile f(At(name));
        // A missing file reads as "(missing)", which no expected content in these tests equals.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
    QStringList Names() const {
        // Hidden and system entries are listed too, so any temporary or backup file left behind
        // shows up in the comparison.
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }
    // Returns 0 when body throws nothing, and the number of a RuntimeError otherwise; any other
    // exception passes through to the test.
    static int Number(const std::function<void()>& body) {
        try {
            body();
        } catch (const RuntimeError& e) {
            return e.Number();
        }
        return 0;
    }

    QTemporaryDir dir;
};

// The hook returns an errno for the chosen step and 0 for every other step. Permission errors map
// to ErrPathAccess and I/O or full-disk errors to ErrDeviceIo. In every case oto.ini still holds
// "old", and neither a temporary file nor a backup remains.
TEST_F(WriterTest, AFailingStepLeavesTheOldFileAndNothingElse) {
    const struct {
        Fs::WriteStep step;
        int error;
        int number;
    } cases[] = {
        {Fs::WriteStep::Create, EACCES, ErrPathAccess},  // a read-only folder
        {Fs::WriteStep::Create, EROFS, ErrPathAccess},
        {Fs::WriteStep::Write, ENOSPC, ErrDeviceIo},  // a full disk
        {Fs::WriteStep::Sync, EIO, ErrDeviceIo},
        {Fs::WriteStep::Link, ENOSPC, ErrDeviceIo},
        {Fs::WriteStep::Backup, EACCES, ErrPathAccess},
        {Fs::WriteStep::Replace, EACCES, ErrPathAccess},
    };
    for (const auto& c : cases) {
        Fs::SetWriteFaultHook([&](Fs::WriteStep step) { return step == c.step ? c.error : 0; });
        EXPECT_EQ(Number([&] { Fs::WriteAllAtomic(At("oto.ini"), "new", At("oto.bak")); }), c.number)
            << int(c.step);
        EXPECT_EQ(Bytes("oto.ini"), "old") << int(c.step);
        EXPECT_EQ(Names().join(",").toStdString(), "oto.ini") << int(c.step);
    }
}

// A hook that returns 0 injects no failure. It runs six times during this write, and each time
// oto.ini still reads "old", so the name never holds partial or missing content.
TEST_F(WriterTest, TheNameHoldsTheOldBytesAtEveryStepAndTheBackupKeepsThem) {
    QStringList seen;
    Fs::SetWriteFaultHook([&](Fs::WriteStep) {
        seen << QString::fromLatin1(Bytes("oto.ini"));
        return 0;
    });
    Fs::WriteAllAtomic(At("oto.ini"), "new", At("oto.bak"));
    EXPECT_EQ(seen, QStringList(6, "old"));
    EXPECT_EQ(Bytes("oto.ini"), "new");
    EXPECT_EQ(Bytes("oto.bak"), "old");
    Fs::SetWriteFaultHook({});
    // Clearing the hook first lets the second write run unobserved. Its backup replaces the first
    // one, so a single oto.bak holds the previous "new".
    Fs::WriteAllAtomic(At("oto.ini"), "newer", At("oto.bak"));
    EXPECT_EQ(Bytes("oto.bak"), "new");  // one backup: the older one replaced
    EXPECT_EQ(Names().join(",").toStdString(), "oto.bak,oto.ini");
}

// A kill at any step leaves the old file; a name made in the instant before the rename is cleared by
// the next write to the folder.
TEST_F(WriterTest, AKilledWriteLeavesTheOldFileAndNoTemporaryFile) {
    // The child kills itself with SIGKILL from inside the hook, at the chosen step. One MiB of
    // data makes the Write step a real, long write.
    for (Fs::WriteStep killedAt : {Fs::WriteStep::Write, Fs::WriteStep::Sync, Fs::WriteStep::Replace}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Fs::SetWriteFaultHook([&](Fs::WriteStep step) {
                if (step == killedAt) ::raise(SIGKILL);
                return 0;
            });
            Fs::WriteAllAtomic(At("oto.ini"), QByteArray(1 << 20, 'n'));
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(Bytes("oto.ini"), "old");
        // A kill at Replace may leave a temporary name behind, so the listing is checked only for
        // the earlier steps.
        if (killedAt != Fs::WriteStep::Replace) {
            EXPECT_EQ(Names().join(",").toStdString(), "oto.ini") << int(killedAt);
        }
        // Any later write to the same folder clears a leftover temporary name, after which only
        // other.txt and oto.ini remain.
        Fs::WriteAllAtomic(At("other.txt"), "x");
        EXPECT_EQ(Names().join(",").toStdString(), "other.txt,oto.ini") << int(killedAt);
        QFile::remove(At("other.txt"));
    }
}

// The link is relative, to real/oto.ini. The write goes to the target, the name stays a link, and
// the target's folder keeps no temporary file.
TEST_F(WriterTest, ALinkIsWrittenThroughAndStaysALink) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
    Put("real/oto.ini", "old");
    QFile::remove(At("oto.ini"));
    ASSERT_EQ(::symlink("real/oto.ini", Encoded("oto.ini").constData()), 0);
    Fs::WriteAllAtomic(At("oto.ini"), "new");
    struct stat st;
    ASSERT_EQ(::lstat(Encoded("oto.ini").constData(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Bytes("real/oto.ini"), "new");
    EXPECT_EQ(QDir(At("real")).entryList(QDir::Files | QDir::Hidden), QStringList{"oto.ini"});
}

// A 0444 file is refused with ErrPathAccess and keeps its bytes. A folder given as the target also
// yields ErrPathAccess, and a missing parent folder yields ErrPathNotFound.
TEST_F(WriterTest, AFileWithoutWritePermissionIsRefusedEvenForRoot) {
    ::chmod(Encoded("oto.ini").constData(), 0444);
    EXPECT_EQ(Number([&] { Fs::WriteAllAtomic(At("oto.ini"), "new"); }), ErrPathAccess);
    EXPECT_EQ(Bytes("oto.ini"), "old");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    EXPECT_EQ(Number([&] { Fs::WriteAllAtomic(At("folder"), "new"); }), ErrPathAccess);
    EXPECT_EQ(Number([&] { Fs::WriteAllAtomic(At("none/x.ini"), "new"); }), ErrPathNotFound);
}

// An existing file keeps its 0640 mode through the replacement. A new file follows the umask: 022
// gives 0644. The umask is put back right away so that later tests see the one they started with.
TEST_F(WriterTest, ANewFileGetsTheUsualModeAndAnOldOneKeepsItsOwn) {
    ::chmod(Encoded("oto.ini").constData(), 0640);
    Fs::WriteAllAtomic(At("oto.ini"), "new");
    const mode_t mask = ::umask(022);
    Fs::WriteAllAtomic(At("fresh.ini"), "x");
    ::umask(mask);
    struct stat st;
    ASSERT_EQ(::stat(Encoded("oto.ini").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ASSERT_EQ(::stat(Encoded("fresh.ini").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

}  // namespace
