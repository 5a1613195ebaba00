// The cmdshell program as the editor starts it: a batch path, or /C with the direct renderer's join.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "ChildProcess.h"
#include "TestFolder.h"

namespace {

const std::string kCmdshell = std::string(VOKO_BIN) + "/cmdshell";

int RunCmdshell(const std::vector<std::string>& arguments) {
    ChildProcess::Outcome outcome = ChildProcess::RunAndWait(kCmdshell, arguments, VOKO_BIN);
    EXPECT_TRUE(outcome.started) << outcome.error;
    return outcome.status;
}

TEST(CmdshellProgramTest, RunsTheBatchInItsOwnFolder) {
    TestFolder root;
    root.Write("Proj Dir/a.wav.whd", "H");
    root.Write("Proj Dir/a.wav.dat", "D");
    root.Write("Proj Dir/join.bat",
               "@set output=a.wav\r\n@if not exist \"%output%.whd\" goto E\r\n"
               "copy /Y \"%output%.whd\" /B + \"%output%.dat\" /B \"%output%\"\r\n:E\r\n");
    // Named with "\" and another letter case, from another current folder.
    EXPECT_EQ(RunCmdshell({root.Path() + "\\proj dir\\JOIN.BAT"}), 0);
    EXPECT_EQ(TestFolder::Read(root / "Proj Dir/a.wav"), "HD");
}

TEST(CmdshellProgramTest, ExitCodeTellsAStoppedRun) {
    TestFolder root;
    root.Write("bad.bat", "@set x=1\r\necho %x%\r\n");
    EXPECT_EQ(RunCmdshell({root / "bad.bat"}), 1);
    EXPECT_EQ(RunCmdshell({root / "missing.bat"}), 1);
    EXPECT_EQ(RunCmdshell({}), 1);
}

TEST(CmdshellProgramTest, SlashCJoinsThePartsAsTheDirectRendererAsks) {
    TestFolder root;
    std::string out = root / "my out 100%.wav";
    root.Write("my out 100%.wav.whd", "RIFF");
    root.Write("my out 100%.wav.dat", "data");
    EXPECT_EQ(RunCmdshell({"/C", "copy", "/Y", "/B", out + ".whd", "+", "/B", out + ".dat", out}), 0);
    EXPECT_EQ(TestFolder::Read(out), "RIFFdata");

    std::filesystem::remove(out);
    EXPECT_EQ(RunCmdshell({"/C", "copy /Y /B \"" + out + ".whd\" + /B \"" + out + ".dat\" \"" + out + "\""}),
              0);
    EXPECT_EQ(TestFolder::Read(out), "RIFFdata");
    EXPECT_EQ(RunCmdshell({"/C", "dir"}), 1);
}

// The copy is made in the kernel between files of one file system, and read and written where the
// kernel refuses (a source on another file system, here the kernel's own).
TEST(CmdshellProgramTest, CopyJoinsSourcesFromAnyFileSystemWhole) {
    TestFolder root;
    std::string data;
    for (int i = 0; i < 300000; ++i) data += static_cast<char>('a' + i % 23);
    root.Write("x.dat", data);
    const std::string out = root / "out.wav";
    EXPECT_EQ(RunCmdshell({"/C", "copy", "/Y", "/B", "/proc/version", "+", "/B", root / "x.dat", out}), 0);
    const std::string version = TestFolder::Read("/proc/version");
    ASSERT_FALSE(version.empty());
    EXPECT_EQ(TestFolder::Read(out), version + data);
}

// Ended while it runs a program (the editor shutting down, a Ctrl+C): the program it runs ends with it
// and nothing after that line runs; the run counts as failed.
TEST(CmdshellProgramTest, AnEndingSignalEndsTheRunningProgramFirst) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        TestFolder root;
        // A tool that would run long, one process under one number: a shell's own trap that ends a
        // program of its own can lose a signal that comes while it starts it.
        root.Write("slow tool", "#!/bin/sh\necho $$ > \"$1.pid\"\nexec sleep 60\n", true);
        root.Write("render.bat",
                   "@set tool=" + root.Path() + "/slow tool\r\n\"%tool%\" note\r\n@mkdir after\r\n");
        const std::string batch = root / "render.bat";
        const char* argv[] = {kCmdshell.c_str(), batch.c_str(), nullptr};
        // Started as from a terminal: the ending signals at their defaults, whatever the test runner set.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (const int s : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&defaults, s);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        pid_t shell = 0;
        ASSERT_EQ(posix_spawn(&shell, argv[0], nullptr, &attributes, const_cast<char**>(argv), environ), 0);
        posix_spawnattr_destroy(&attributes);

        std::string pidText;
        for (int i = 0; i < 2000 && pidText.find('\n') == std::string::npos; ++i) {
            usleep(10000);
            pidText = TestFolder::Read(root / "note.pid");
        }
        const pid_t tool = static_cast<pid_t>(std::atoi(pidText.c_str()));
        ASSERT_GT(tool, 0) << "the tool did not start";
        ASSERT_EQ(kill(shell, signal), 0);
        int status = 0;
        ASSERT_EQ(waitpid(shell, &status, 0), shell);
        const bool toolGone = kill(tool, 0) != 0 && errno == ESRCH;
        if (!toolGone) kill(tool, SIGKILL);
        EXPECT_TRUE(toolGone) << "the tool outlived cmdshell";
        EXPECT_FALSE(TestFolder::Exists(root / "after"));
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
    }
}

}  // namespace
