// A render started from a terminal set with "stty tostop": the terminal stops a background job at its
// first write, and the render batch leads a process group of its own.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "../core/FakeWindowHost.h"
#include "../support/TestFiles.h"
#include "Codepage.h"
#include "FakeRenderControls.h"
#include "GlobalSettings.h"
#include "Process.h"
#include "RenderRun.h"

namespace {

TEST(RenderOnATerminal, TheBatchAndItsToolsAreNeverStoppedByTheTerminal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestFiles::EnsureApplication();
    GlobalSettings::ResetToStart();
    QTemporaryDir dir;
    // The tool writes to its output and reads its input before it makes the note.
    const QString tool = TestFiles::Script(dir.filePath("tool"),
                                           "echo rendering; echo working >&2; read line; printf x > \"$1\"");
    TestFiles::Write(dir.filePath("song.bat"),
                     Codepage::ToAnsi("@set tool=" + tool + "\r\n\"%tool%\" \"out.wav\"\r\n"));
    int terminal = -1, slave = -1;
    ASSERT_EQ(::openpty(&terminal, &slave, nullptr, nullptr, nullptr), 0);
    termios mode{};
    ASSERT_EQ(::tcgetattr(slave, &mode), 0);
    mode.c_lflag |= TOSTOP;
    ASSERT_EQ(::tcsetattr(slave, TCSANOW, &mode), 0);
    FakeWindowHost host;
    FakeRenderControls controls;
    EXPECT_EXIT(
        {
            // The editor as the terminal's foreground job, the terminal its input, output and error, with
            // the job-control signals at their defaults as a shell in a terminal starts its jobs (a test
            // run may have inherited them ignored).
            if (::setsid() < 0 || ::ioctl(slave, TIOCSCTTY, 0) != 0) std::_Exit(2);
            std::signal(SIGTTOU, SIG_DFL);
            std::signal(SIGTTIN, SIG_DFL);
            for (int fd = 0; fd < 3; ++fd) ::dup2(slave, fd);
            // A render stopped or waiting on the terminal would never end: after a minute its batch and
            // tools go (a stopped or waiting one would hold the test's pipe open) and the render fails.
            std::thread([&dir] {
                std::this_thread::sleep_for(std::chrono::seconds(60));
                Process::EndChildren(100);
                dir.remove();
                std::_Exit(3);
            }).detach();
            const bool made =
                RenderRun::RunBatchAndWait(host, controls, dir.filePath("song.bat"), "out.wav") &&
                TestFiles::Read(dir.filePath("out.wav")) == "x";
            dir.remove();  // this process ends without its destructors
            std::_Exit(made ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    ::close(slave);
    ::close(terminal);
}

}  // namespace
