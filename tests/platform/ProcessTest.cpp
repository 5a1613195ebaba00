// Starting programs from Windows-style command lines and waiting for them.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>

#include "../support/TestFiles.h"
#include "AppPaths.h"
#include "Process.h"
#include "ProcessHandle.h"
#include "RuntimeError.h"

namespace {

struct SplitCase {
    const char* line;
    QStringList argv;
};

TEST(ProcessSplit, FollowsTheWindowsRuntimeRules) {
    const SplitCase cases[] = {
        {R"("C:\a b\x.exe" "arg one" two)", {R"(C:\a b\x.exe)", "arg one", "two"}},
        {R"(prog a\\\"b)", {"prog", R"(a\"b)"}},
        {R"(prog "a\\" b)", {"prog", R"(a\)", "b"}},
        {R"(prog a\b\c c:\x\)", {"prog", R"(a\b\c)", R"(c:\x\)"}},
        {R"(prog "" x)", {"prog", "", "x"}},
        {R"(prog "a""b" c)", {"prog", R"(a"b)", "c"}},
        {"prog \t a   b  ", {"prog", "a", "b"}},
        {R"("C:\dir\"x y)", {R"(C:\dir\x)", "y"}},
        {R"(prog "open end)", {"prog", "open end"}},
        {R"(prog a"b c"d)", {"prog", "ab cd"}},
        {"prog $(rm) `x` ;&|", {"prog", "$(rm)", "`x`", ";&|"}},
        {"  ", {}},
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(Process::SplitCommandLine(c.line), c.argv) << c.line;
    }
}

class ProcessTest : public ::testing::Test {
protected:
    void TearDown() override { AppPaths::SetProgramFolderForTests({}); }

    // Runs the command line and waits for it.
    void Run(const QString& commandLine, const Process::StartOptions& options = {}) {
        const qint64 pid = Process::StartCommandLine(commandLine, options);
        auto handle = ProcessHandle::Open(pid);
        ASSERT_TRUE(handle);
        EXPECT_EQ(handle->Wait(-1), ProcessHandle::WaitResult::Ended);
    }
    QString Read(const QString& name) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString("(missing)");
    }
    // A script that writes its arguments, one per line, to args.txt beside it.
    QString ArgsScript(const QString& name) {
        return TestFiles::Script(dir.filePath(name),
                                 "for a in \"$@\"; do echo \"$a\"; done > \"$(dirname \"$0\")/args.txt\"");
    }

    QTemporaryDir dir;
};

TEST_F(ProcessTest, ArgumentsReachTheProgramLiterallyWithoutAShell) {
    const QString script = ArgsScript("tool");
    Run('"' + script + R"(" "a b" $(touch x) ;echo; "" `id` c:\dir\)");
    EXPECT_EQ(Read("args.txt"), "a b\n$(touch\nx)\n;echo;\n\n`id`\nc:\\dir\\\n");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x")));
}

TEST_F(ProcessTest, FindsProgramsAsWindowsWould) {
    ArgsScript("Tool");
    AppPaths::SetProgramFolderForTests(dir.path());
    const QString cases[] = {
        dir.filePath("tool"),                               // letter case differs
        dir.filePath("Tool.exe"),                           // ".exe" on a program without it
        QString(dir.path()).replace('/', '\\') + "\\Tool",  // backslashes
        "Tool",                                             // bare name: the program folder first
    };
    for (const QString& program : cases) {
        SCOPED_TRACE(program.toStdString());
        QFile::remove(dir.filePath("args.txt"));
        Run('"' + program + "\" 1");
        EXPECT_EQ(Read("args.txt"), "1\n");
    }
}

TEST_F(ProcessTest, BatchFilesRunInTheCommandInterpreter) {
    ArgsScript("cmdshell");
    TestFiles::Write(dir.filePath("song.bat"), "@echo off\r\n");
    AppPaths::SetProgramFolderForTests(dir.path());
    Run('"' + dir.filePath("song.bat") + "\" a");
    EXPECT_EQ(Read("args.txt"), dir.filePath("song.bat") + "\na\n");
}

TEST_F(ProcessTest, RunsInTheGivenFolder) {
    const QString script = TestFiles::Script(dir.filePath("where"), "pwd > \"$(dirname \"$0\")/args.txt\"");
    QDir().mkdir(dir.filePath("work"));
    Run('"' + script + '"', {.folder = dir.filePath("work"), .quiet = true});
    EXPECT_EQ(Read("args.txt").trimmed(), QDir(dir.filePath("work")).canonicalPath());
}

TEST_F(ProcessTest, TheChildGetsOurSignalMaskAndQuietStreams) {
    // Read from the shell's own entries before anything is redirected.
    const QString script = TestFiles::Script(
        dir.filePath("look"),
        "b=$(grep SigBlk /proc/$$/status); i=$(readlink /proc/$$/fd/0); o=$(readlink /proc/$$/fd/1); "
        "e=$(readlink /proc/$$/fd/2); echo \"$b $i $o $e\" > \"$(dirname \"$0\")/args.txt\"");
    sigset_t usr2, old;
    sigemptyset(&usr2);
    sigaddset(&usr2, SIGUSR2);
    pthread_sigmask(SIG_BLOCK, &usr2, &old);
    Run('"' + script + '"', {.folder = {}, .quiet = true});
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    // SIGUSR2 (12) alone blocked, as here: not everything the start blocked meanwhile.
    EXPECT_EQ(Read("args.txt").simplified(), "SigBlk: 0000000000000800 /dev/null /dev/null /dev/null");
}

// At an unattended shut-down: what still runs is asked to end, and killed when it does not; what has
// ended is collected as it was.
TEST_F(ProcessTest, EndChildrenEndsWhatStillRunsAndKillsWhatIgnoresTheRequest) {
    const QString ready = dir.filePath("ready");
    const qint64 done = Process::Start({"/bin/sh", "-c", "exit 3"}, {.folder = {}, .quiet = true});
    const qint64 polite = Process::Start({"/bin/sh", "-c", "exec sleep 30"}, {.folder = {}, .quiet = true});
    const qint64 stubborn = Process::Start(
        {"/bin/sh", "-c", "trap '' TERM; touch \"$0\"; exec sleep 30", ready}, {.folder = {}, .quiet = true});
    auto ended = ProcessHandle::Open(done);
    if (ended) ended->Wait(-1);
    for (int i = 0; i < 1000 && !QFileInfo::exists(ready); ++i) usleep(10000);
    ASSERT_TRUE(QFileInfo::exists(ready));
    Process::EndChildren(300);
    EXPECT_FALSE(ProcessHandle::Open(polite));
    EXPECT_FALSE(ProcessHandle::Open(stubborn));
    const auto politeEnding = Process::TakeEnding(polite);
    const auto stubbornEnding = Process::TakeEnding(stubborn);
    ASSERT_TRUE(politeEnding && stubbornEnding);
    EXPECT_EQ(politeEnding->signal, SIGTERM);
    EXPECT_EQ(stubbornEnding->signal, SIGKILL);
    EXPECT_EQ(Process::TakeExitCode(done), 3);
}

struct StartFailure {
    QString commandLine;
    QString folder;
    int error;
};

TEST_F(ProcessTest, AProgramThatCannotStartRaisesItsError) {
    TestFiles::Write(dir.filePath("plain"), "not a program");
    TestFiles::Write(dir.filePath("garbage"),
                     "\x7f"
                     "ELF but not a program");
    QFile::setPermissions(dir.filePath("garbage"), QFile::ReadOwner | QFile::ExeOwner);
    const StartFailure cases[] = {
        {dir.filePath("missing"), {}, ErrFileNotFound},
        {"no-such-program-anywhere", {}, ErrFileNotFound},
        {dir.filePath("plain"), {}, ErrPathAccess},
        {dir.filePath("garbage"), {}, ErrInvalidCall},  // the system refuses to run it
        {"/bin/sh -c true", dir.filePath("no-folder"), ErrPathNotFound},
        {"", {}, ErrInvalidCall},
    };
    for (const StartFailure& c : cases) {
        SCOPED_TRACE(c.commandLine.toStdString());
        try {
            Process::StartCommandLine(c.commandLine, {.folder = c.folder, .quiet = true});
            ADD_FAILURE() << "started";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.Number(), c.error);
        }
    }
}

// The child would get an argument cut at its NUL, and a program name would name another file: refused
// before anything starts, naming the value with its NUL shown.
TEST_F(ProcessTest, AnArgumentHoldingANulIsRefusedNamingIt) {
    const QString script = ArgsScript("tool");
    const QString ran = dir.filePath("ran");
    const QString nul(QChar(u'\0'));
    const struct {
        QStringList argv;
        QString named;
    } cases[] = {
        {{script, "a" + nul + "b"}, "a<NUL>b"},
        {{script + nul + "x"}, script + "<NUL>x"},
        {{"/bin/sh", "-c", "touch '" + ran + "'" + nul + "; exit 1"}, "touch '" + ran + "'<NUL>; exit 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named.toStdString());
        try {
            const qint64 pid = Process::Start(c.argv, {.folder = {}, .quiet = true});
            if (auto handle = ProcessHandle::Open(pid)) handle->Wait(-1);
            ADD_FAILURE() << "started";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.Number(), ErrInvalidCall);
            EXPECT_EQ(e.Description(), RuntimeError::StandardText(ErrInvalidCall) + ": " + c.named +
                                           "（引数に NUL が含まれています）");
        }
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("args.txt")));
        EXPECT_FALSE(QFileInfo::exists(ran));
    }
}

// Whether the system starts argv, waiting for its end; refusal gets why not.
bool Starts(const QStringList& argv, QString* refusal = nullptr) {
    try {
        const qint64 pid = Process::Start(argv);
        if (auto handle = ProcessHandle::Open(pid)) handle->Wait(-1);
        return true;
    } catch (const RuntimeError& e) {
        if (refusal) *refusal = e.Description();
        return false;
    }
}

// The stack limited to bytes for as long as it lives: the system then takes a quarter of it for the
// arguments and the environment together.
class SmallStack {
public:
    explicit SmallStack(rlim_t bytes) {
        EXPECT_EQ(getrlimit(RLIMIT_STACK, &before_), 0);
        rlimit small = before_;
        small.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_STACK, &small), 0);
    }
    ~SmallStack() { setrlimit(RLIMIT_STACK, &before_); }

private:
    rlimit before_{};
};

// A variable of our environment, of bytes characters, for as long as it lives.
class Padding {
public:
    explicit Padding(size_t bytes) {
        if (bytes > 0) {
            EXPECT_EQ(setenv(kName, std::string(bytes, 'p').c_str(), 1), 0);
        }
    }
    ~Padding() { unsetenv(kName); }

private:
    static constexpr char kName[] = "VOKO_TEST_PADDING";
};

// What Oversized says the system refuses to start is what it refuses, for one argument and for all of
// them together (with the stack limited, the system takes a quarter of it).
TEST(ProcessOversized, NamesWhatTheSystemRefusesToStart) {
    QString refusal;
    const auto starts = [&](const QStringList& argv) { return Starts(argv, &refusal); };
    const QString program = QStringLiteral("/bin/true");
    // One argument may take 32 pages with its NUL.
    const qsizetype longest = 32 * qsizetype(sysconf(_SC_PAGESIZE));
    for (const qsizetype bytes : {longest - 1, longest}) {
        const QStringList argv{program, QString(bytes, u'x')};
        const std::optional<Process::Oversize> over = Process::Oversized(argv);
        EXPECT_EQ(over.has_value(), !starts(argv)) << bytes;
        if (!over) continue;
        EXPECT_EQ(over->argument, 1);
        EXPECT_EQ(over->bytes, bytes);
        EXPECT_EQ(over->limit, longest - 1);
        EXPECT_TRUE(refusal.contains(QString::fromUtf8("引数が長すぎます"))) << refusal.toStdString();
    }
    const QStringList fits = QStringList{program} + QStringList(200, QString(1000, u'x'));
    const QStringList over = QStringList{program} + QStringList(300, QString(1000, u'x'));
    std::optional<Process::Oversize> fitsOver, overOver;
    bool fitsStarted = false, overStarted = false;
    {
        const SmallStack stack(1 << 20);
        fitsOver = Process::Oversized(fits);
        overOver = Process::Oversized(over);
        fitsStarted = starts(fits);
        overStarted = starts(over);
    }
    EXPECT_FALSE(fitsOver.has_value());
    EXPECT_TRUE(fitsStarted);
    ASSERT_TRUE(overOver.has_value());
    EXPECT_EQ(overOver->argument, -1);
    EXPECT_EQ(overOver->limit, 256 * 1024);
    EXPECT_FALSE(overStarted);
}

// Our environment goes to the program with its arguments and counts toward what the system takes
// together. At the system's own edge (found by starting lists a byte apart), the longest list it starts
// and the one a byte longer, refused although its arguments alone would fit, are what Oversized says;
// a larger environment moves the edge.
TEST(ProcessOversized, TheEnvironmentCountsTowardWhatTheSystemTakes) {
    const QString program = QStringLiteral("/bin/true");
    const QStringList start = QStringList{program} + QStringList(200, QString(1000, u'x'));
    const auto withLast = [&](qsizetype bytes) { return start + QStringList{QString(bytes, u'x')}; };
    const qint64 limit = 256 * 1024;
    const SmallStack stack(4 * limit);
    qsizetype edgeBefore = -1;
    for (const size_t padding : {0, 4000}) {
        SCOPED_TRACE(padding);
        const Padding padded(padding);
        // The longest last argument the system starts; the search keeps shorter ones starting.
        qsizetype fits = 0, refused = 100000;
        ASSERT_TRUE(Starts(withLast(fits)));
        ASSERT_FALSE(Starts(withLast(refused)));
        while (refused - fits > 1) {
            const qsizetype middle = (fits + refused) / 2;
            (Starts(withLast(middle)) ? fits : refused) = middle;
        }
        const std::optional<Process::Oversize> atEdge = Process::Oversized(withLast(fits));
        const std::optional<Process::Oversize> past = Process::Oversized(withLast(refused));
        EXPECT_FALSE(atEdge.has_value()) << fits << " bytes start";
        ASSERT_TRUE(past.has_value()) << refused << " bytes are refused";
        EXPECT_EQ(past->argument, -1);
        EXPECT_EQ(past->bytes, limit + 1);
        EXPECT_EQ(past->limit, limit);
        if (padding > 0) {
            EXPECT_LT(fits, edgeBefore) << "the larger environment left more room";
        }
        edgeBefore = fits;
    }
}

TEST(ProcessHandle, OpensOnlyExistingProcesses) {
    for (qint64 pid : {qint64(0), qint64(-1), qint64(0x7fffffff)}) EXPECT_FALSE(ProcessHandle::Open(pid));
    EXPECT_TRUE(ProcessHandle::Open(getpid()));
}

TEST(ProcessHandle, WaitEndsWhenTheChildEndsAndLeavesNoZombie) {
    const qint64 pid = Process::Start({"/bin/sh", "-c", "exit 0"});
    auto handle = ProcessHandle::Open(pid);
    ASSERT_TRUE(handle);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(handle->Wait(60000), ProcessHandle::WaitResult::Ended);
    EXPECT_LT(timer.elapsed(), 30000);  // the end is seen when it happens, not at the end of the slice
    EXPECT_EQ(waitpid(static_cast<pid_t>(pid), nullptr, WNOHANG), -1);  // already collected
    EXPECT_FALSE(ProcessHandle::Open(pid));
}

TEST(ProcessHandle, WaitTimesOutWhileTheChildRuns) {
    const qint64 pid = Process::Start({"/bin/sh", "-c", "exec sleep 30"});
    auto handle = ProcessHandle::Open(pid);
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->Wait(0), ProcessHandle::WaitResult::TimedOut);
    EXPECT_EQ(handle->Wait(20), ProcessHandle::WaitResult::TimedOut);
    kill(static_cast<pid_t>(pid), SIGKILL);
    EXPECT_EQ(handle->Wait(-1), ProcessHandle::WaitResult::Ended);
}

}  // namespace
