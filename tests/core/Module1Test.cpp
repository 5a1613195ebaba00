// Child processes and their waits, the temporary-file hand-over, short paths and media commands.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>

#include "../support/TestFiles.h"
#include "Media.h"
#include "Module1.h"
#include "Process.h"
#include "ProcessHandle.h"
#include "RuntimeError.h"
#include "modFileMap.h"

namespace {

// A zero-millisecond wait that times out means the process is still alive. A process that cannot
// be opened, such as one that has ended and been reaped, counts as not running.
bool Running(qint64 pid) {
    auto handle = ProcessHandle::Open(pid);
    return handle && handle->Wait(0) == ProcessHandle::WaitResult::TimedOut;
}

// The fixture kills any child a test left behind and resets ProcessWaitCancel, so a flag set by
// one test cannot end the next test's wait.
class WaitProcessTest : public ::testing::Test {
protected:
    void SetUp() override { TestFiles::EnsureApplication(); }
    void TearDown() override {
        if (pid > 0) kill(static_cast<pid_t>(pid), SIGKILL);
        Module1::ProcessWaitCancel = 0;
    }
    qint64 pid = 0;
};

// Process 0 cannot be opened, so the wait gives false without waiting.
TEST_F(WaitProcessTest, NoSuchProcessReturnsFalseAtOnce) { EXPECT_FALSE(Module1::WaitProcess(0, 100)); }

// The wait returns once the child exits, well before the 60000 given. Afterwards the child can no
// longer be found running.
TEST_F(WaitProcessTest, AFinishedChildIsSeenWhenItEnds) {
    pid = Process::Start({"/bin/sh", "-c", "exit 3"});
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(Module1::WaitProcess(static_cast<qint32>(pid), 60000));
    EXPECT_LT(timer.elapsed(), 30000);
    EXPECT_FALSE(Running(pid));
}

// Both waits here are given 10, yet each lasts until the flag or the child's end, so that argument
// does not bound the wait. The timers only fire while WaitProcess runs the event loop.
TEST_F(WaitProcessTest, TheCancelFlagEndsTheWaitWhileTheChildRuns) {
    pid = Process::Start({"/bin/sh", "-c", "exec sleep 30"});
    Module1::ProcessWaitCancel = 1;  // a stale flag is cleared when the wait starts
    QTimer::singleShot(30, [] { Module1::ProcessWaitCancel = 1; });  // the running window's button
    // The wait returns true on cancel even though the child is still running.
    EXPECT_TRUE(Module1::WaitProcess(static_cast<qint32>(pid), 10));
    EXPECT_EQ(Module1::ProcessWaitCancel, 1);
    EXPECT_TRUE(Running(pid));
    // The second wait clears the flag; only 1 stops it, so it waits for the real end.
    QTimer::singleShot(30, [] { Module1::ProcessWaitCancel = -1; });
    // Killing the child is what ends this second wait, since the -1 set at 30 ms does not stop it.
    QTimer::singleShot(60, [this] { kill(static_cast<pid_t>(pid), SIGKILL); });
    EXPECT_TRUE(Module1::WaitProcess(static_cast<qint32>(pid), 10));
    EXPECT_FALSE(Running(pid));
}

// The command line is split with its double quotes honoured, and the call returns only after the
// command has written the file. A program that cannot start raises ErrFileNotFound instead of
// returning.
TEST(ShellAndWait, WaitsForTheEndOrRaisesWhenNothingStarts) {
    QTemporaryDir dir;
    const QString out = dir.filePath("out.txt");
    Module1::ShellAndWait("/bin/sh -c \"sleep 0.05; echo done > '" + out + "'\"", 2);
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "done\n");
    try {
        Module1::ShellAndWait('"' + dir.filePath("missing.exe") + "\" x", 1);
        ADD_FAILURE() << "started";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), ErrFileNotFound);
    }
}

// The programs waited for (the render's without a batch, the voice-bank tools') read and write the null
// device: no terminal the editor was started from can stop them, as one with "stty tostop" stops a
// background program at its first write.
TEST(ShellAndWait, TheProgramsStandardFilesAreTheNullDevice) {
    QTemporaryDir dir;
    const QString where =
        TestFiles::Script(dir.filePath("where"),
                          "x=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2); echo \"$x\" > \"$1\"");
    const QByteArray none = "/dev/null\n/dev/null\n/dev/null\n";
    // Both forms are checked: an argument list with no options, which returns the exit status 0,
    // and a single command line.
    EXPECT_EQ(Module1::ShellAndWait({where, dir.filePath("argv")}, {}), 0);
    EXPECT_EQ(TestFiles::Read(dir.filePath("argv")), none);
    Module1::ShellAndWait('"' + where + "\" \"" + dir.filePath("line") + '"', 1);
    EXPECT_EQ(TestFiles::Read(dir.filePath("line")), none);
}

// TempFolder points at the test's own "work" folder, and each test checks it is empty afterwards,
// so the temporary file must be removed on every path, errors included.
class RunOnTempFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestFiles::EnsureApplication();
        QDir(dir.path()).mkdir("work");
        QDir(dir.path()).mkdir("plugin");
        modFileMap::TempFolder() = dir.filePath("work");
    }
    void TearDown() override {
        modFileMap::TempFolder().clear();
        Module1::PluginWaitCancel = 0;
    }
    QString Plugin(const QByteArray& body) { return TestFiles::Script(dir.filePath("plugin/run"), body); }
    QStringList WorkFiles() { return QDir(dir.filePath("work")).entryList(QDir::Files); }

    QTemporaryDir dir;
};

// The program gets the temporary file's path as $1. The file is read back with lone line feeds
// turned into CR LF and a final line end added. If that equals the text given the result is "",
// otherwise it is the text read. So "A\r\nB" comes back with a final CR LF, while "A\nB" counts as
// unchanged.
TEST_F(RunOnTempFileTest, ReturnsWhatTheProgramLeftInTheFile) {
    const struct {
        const char* name;
        QByteArray body;
        QString text;
        QString result;
    } cases[] = {
        {"rewritten", "printf 'NEW\\r\\n' > \"$1\"", "OLD\r\n", "NEW\r\n"},
        {"unchanged", "true", "A\r\nB\r\n", ""},
        {"unchanged, holding what CP932 cannot", "true", QString::fromUtf16(u"é😀\r\n"), ""},
        {"unchanged, no final line end", "true", "A\r\nB", "A\r\nB\r\n"},
        {"lone line feeds", "printf 'A\\nB' > \"$1\"", "A\r\nB\r\n", ""},
        {"emptied", ": > \"$1\"", "A\r\n", ""},
        {"runs in its folder", "pwd > \"$1\"", "x\r\n",
         QDir(dir.filePath("plugin")).canonicalPath() + "\r\n"},
        {"reads the text as written", "cat \"$1\" > \"$1.seen\"; mv \"$1.seen\" \"$1\"; printf '!' >> \"$1\"",
         QString::fromUtf16(u"歌\r\n"), QString::fromUtf16(u"歌\r\n!\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString program = Plugin(c.body);
        // The program is passed by reference because RunOnTempFile may rewrite it (see the next
        // test). The folder given is the program's working directory.
        EXPECT_EQ(Module1::RunOnTempFile(program, c.text, dir.filePath("plugin")), c.result);
        EXPECT_EQ(WorkFiles(), QStringList());
    }
}

// The caller's variable ends up wrapped in double quotes exactly once, whether or not it was
// quoted before.
TEST_F(RunOnTempFileTest, QuotesTheProgramInTheCallersVariable) {
    const QString plain = Plugin("true");
    for (const QString& given : {plain, '"' + plain + '"'}) {
        QString program = given;
        Module1::RunOnTempFile(program, "x\r\n", dir.filePath("plugin"));
        EXPECT_EQ(program, '"' + plain + '"');
    }
}

// A missing program and a missing folder both raise ErrFileNotFound rather than returning "", and
// no temporary file is left behind.
TEST_F(RunOnTempFileTest, AProgramThatCannotStartIsAFailureNotAnEmptyAnswer) {
    for (const QString& missing : {dir.filePath("plugin/missing"), dir.filePath("nowhere/run")}) {
        QString program = missing;
        try {
            Module1::RunOnTempFile(program, "x\r\n", dir.filePath("plugin"));
            ADD_FAILURE() << "no error";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.Number(), ErrFileNotFound);
        }
        EXPECT_EQ(WorkFiles(), QStringList());
    }
}

// A file the program deleted is an error, not an empty answer.
TEST_F(RunOnTempFileTest, AProgramThatDeletesTheFileRaisesFileNotFound) {
    QString program = Plugin("rm \"$1\"");
    try {
        Module1::RunOnTempFile(program, "x\r\n", dir.filePath("plugin"));
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), ErrFileNotFound);
    }
}

// The program has the path: what it leaves there is read only as a regular file of bounded size.
// Anything else is an error, at once, and the temporary file's place is cleared all the same.
TEST_F(RunOnTempFileTest, OnlyARegularFileOfBoundedSizeIsReadBack) {
    const struct {
        const char* name;
        QByteArray body;
        QString description;  // the start of the error's description
    } cases[] = {
        {"a FIFO no one writes", "rm \"$1\"; mkfifo \"$1\"", "通常のファイルではありません"},
        {"a link to /dev/zero", "rm \"$1\"; ln -s /dev/zero \"$1\"", "リンクは読みません"},
        {"a link to a file", "printf 'NEW\\r\\n' > ../other; rm \"$1\"; ln -s \"$PWD/../other\" \"$1\"",
         "リンクは読みません"},
        {"a folder", "rm \"$1\"; mkdir \"$1\"", "通常のファイルではありません"},
        {"a file past the bound", "truncate -s 300M \"$1\"", "ファイルが 268435456 バイトを超えています"},
    };
    // Every case raises ErrPathAccess. The description's start tells a non-regular file, a
    // symbolic link (even one to a normal file) and an oversized file apart.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString program = Plugin(c.body);
        try {
            Module1::RunOnTempFile(program, "x\r\n", dir.filePath("plugin"));
            ADD_FAILURE() << "no error";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.Number(), ErrPathAccess);
            EXPECT_TRUE(e.Description().startsWith(c.description)) << e.Description().toStdString();
        }
        EXPECT_EQ(WorkFiles(), QStringList());
        // A folder in its place is left for the work folder's removal at shut-down.
        QDir(dir.filePath("work")).removeRecursively();
        // The removal above also deleted "work" itself, so it is recreated for the next case.
        QDir(dir.path()).mkdir("work");
    }
}

// A crash is told, whatever the program wrote; an exit status other than 0 still gives the answer.
TEST_F(RunOnTempFileTest, AProgramEndedByASignalGivesNoAnswer) {
    // The script writes a full answer and then kills itself with SIGSEGV. The written text is
    // discarded and the description names signal 11.
    QString crashed = Plugin("printf 'HALF\\r\\n' > \"$1\"; kill -SEGV $$");
    try {
        Module1::RunOnTempFile(crashed, "x\r\n", dir.filePath("plugin"));
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), ErrInvalidCall);
        EXPECT_EQ(e.Description(),
                  QString::fromUtf16(u"シグナル 11 で異常終了しました。結果は反映しません。"));
    }
    EXPECT_EQ(WorkFiles(), QStringList());
    // Exit status 139 is an ordinary exit here, not a signal, so the file's text is still
    // returned.
    QString failed = Plugin("printf 'NEW\\r\\n' > \"$1\"; exit 139");
    EXPECT_EQ(Module1::RunOnTempFile(failed, "x\r\n", dir.filePath("plugin")), "NEW\r\n");
}

// With PluginWaitCancel at -1, RunOnTempFile stops waiting and returns the file as it stands,
// leaving the program running. The script writes its pid through a rename, so the poll never sees
// a half-written pid file. The pid must be above 1 before it is killed.
TEST_F(RunOnTempFileTest, TheCancelFlagReadsTheFileAsItIsWhileTheProgramRuns) {
    QString program =
        Plugin("printf 'HALF\\r\\n' > \"$1\"; echo $$ > ../pid.new; mv ../pid.new ../pid; exec sleep 30");
    QFile pidFile(dir.filePath("pid"));
    // The plug-in window sets the flag once the program is under way.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (pidFile.exists()) Module1::PluginWaitCancel = -1;
    });
    poll.start(10);
    const QString result = Module1::RunOnTempFile(program, "x\r\n", dir.filePath("plugin"));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const qint64 pid = pidFile.readAll().trimmed().toLongLong();
    ASSERT_GT(pid, 1);
    EXPECT_TRUE(Running(pid));
    kill(static_cast<pid_t>(pid), SIGKILL);
    EXPECT_EQ(result, "HALF\r\n");
    EXPECT_EQ(WorkFiles(), QStringList());
}

// The alias is the last path part after either "/" or "\", minus only its last extension. A dot in
// a folder name, as in "/a.dir/noext", is not taken as an extension.
TEST(Module1Paths, AliasIsTheFileNameWithoutItsLastExtension) {
    const struct {
        QString path, alias;
    } cases[] = {
        {R"(D:\voice\a.b.wav)", "a.b"},     {"temp", "temp"},          {R"(C:\x\temp.wav)", "temp"},
        {"/home/u/voko1/temp.wav", "temp"}, {"/a.dir/noext", "noext"},
    };
    for (const auto& c : cases) EXPECT_EQ(Module1::MciAlias(c.path), c.alias) << c.path.toStdString();
}

// An existing file or folder comes back unchanged; a missing one gives "".
TEST(Module1Paths, ShortPathIsThePathItselfOrEmptyWhenMissing) {
    QTemporaryDir dir;
    TestFiles::Write(dir.filePath("a.wav"), "x");
    EXPECT_EQ(Module1::GetShortPath(dir.filePath("a.wav")), dir.filePath("a.wav"));
    EXPECT_EQ(Module1::GetShortPath(dir.path()), dir.path());
    EXPECT_EQ(Module1::GetShortPath(dir.filePath("b.wav")), "");
}

// Both files are named x.wav in different folders, so they share the alias "x". TearDown closes
// every device so no test leaves one open.
class MciTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("VOKO_AUDIO", "silent");  // before the first use of the media devices
        QDir(dir.path()).mkpath("a");
        QDir(dir.path()).mkpath("b");
        for (const QString& path : {a, b}) TestFiles::Write(path, TestFiles::ToneWav(441000));  // ten seconds
    }
    void TearDown() override { Media::Instance().SendString("close all"); }

    QTemporaryDir dir;
    QString a = dir.filePath("a/x.wav");
    QString b = dir.filePath("b/x.wav");
};

// A file that is not open reports "NG:" followed by the not-open error text. Opening an already
// open file again leaves it paused instead of resetting it.
TEST_F(MciTest, OpenPlayPauseStatusAndClose) {
    const QString notOpen = "NG:" + Media::ErrorString(Media::ErrNotOpen);
    EXPECT_EQ(Module1::MciStatusMode(a), notOpen);
    Module1::MciOpen(a);
    EXPECT_EQ(Module1::MciStatusMode(a), "stopped");
    Module1::MciPlay(a);
    EXPECT_EQ(Module1::MciStatusMode(a), "playing");
    Module1::MciPause(a);
    EXPECT_EQ(Module1::MciStatusMode(a), "paused");
    Module1::MciOpen(a);  // the same file again keeps its device as it is
    EXPECT_EQ(Module1::MciStatusMode(a), "paused");
    Module1::MciClose(a);
    EXPECT_EQ(Module1::MciStatusMode(a), notOpen);
}

// Opening b moves the alias "x" to b, after which a reports NG. Playing or closing a by its path
// must then neither start nor close b, although they share the alias.
TEST_F(MciTest, FilesWithTheSameBaseNameDoNotPlayEachOther) {
    Module1::MciOpen(a);
    Module1::MciPlay(a);
    Module1::MciOpen(b);  // takes the alias over from a
    EXPECT_EQ(Media::Instance().FileOf("x"), b);
    EXPECT_EQ(Module1::MciStatusMode(b), "stopped");
    EXPECT_TRUE(Module1::MciStatusMode(a).startsWith("NG:"));
    Module1::MciPlay(a);  // not open any more: must not start b
    EXPECT_EQ(Module1::MciStatusMode(b), "stopped");
    Module1::MciClose(a);  // leaves b open
    Module1::MciPlay(b);
    EXPECT_EQ(Module1::MciStatusMode(b), "playing");
}

// The alias "my song" contains a blank and must still reach the device as one name, both to open
// it and to close it.
TEST_F(MciTest, AliasesWithBlanksStayWhole) {
    const QString spaced = dir.filePath("a/my song.wav");
    TestFiles::Write(spaced, TestFiles::ToneWav(4410));
    Module1::MciOpen(spaced);
    EXPECT_EQ(Module1::MciStatusMode(spaced), "stopped");
    Module1::MciClose(spaced);
    EXPECT_TRUE(Module1::MciStatusMode(spaced).startsWith("NG:"));
}

}  // namespace
