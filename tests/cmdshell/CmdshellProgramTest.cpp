// The cmdshell program as the editor starts it: a batch path, or /C with the direct renderer's join.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "ChildProcess.h"
#include "TestFolder.h"

namespace {

const std::string kCmdshell = std::string(VOKO_BIN) + "/cmdshell";

// Whether pid still runs: it exists and is no zombie (an orphan may wait long to be collected).
bool Runs(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    try {
        text.assign(std::istreambuf_iterator<char>(stat), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return false;  // it ended while it was read
    }
    const std::size_t end = text.rfind(')');
    return end != std::string::npos && end + 2 < text.size() && text[end + 2] != 'Z' && text[end + 2] != 'X';
}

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

// cmdshell running, in root, a batch whose tool would run long and whose next line makes the folder
// "after"; the tool is one process under one number (a shell's own trap that ends a program of its own
// can lose a signal that comes while it starts it). Started as from a terminal: the ending signals at
// their defaults, whatever the test runner set. tool is 0 when it did not start.
struct Running {
    pid_t shell = 0;
    pid_t tool = 0;
};
Running StartSlowTool(const TestFolder& root) {
    root.Write("slow tool", "#!/bin/sh\necho $$ > \"$1.pid\"\nexec sleep 60\n", true);
    root.Write("render.bat",
               "@set tool=" + root.Path() + "/slow tool\r\n\"%tool%\" note\r\n@mkdir after\r\n");
    const std::string batch = root / "render.bat";
    const char* argv[] = {kCmdshell.c_str(), batch.c_str(), nullptr};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int s : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&defaults, s);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    Running running;
    const int spawned =
        posix_spawn(&running.shell, argv[0], nullptr, &attributes, const_cast<char**>(argv), environ);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) return {};
    std::string pidText;
    for (int i = 0; i < 2000 && pidText.find('\n') == std::string::npos; ++i) {
        usleep(10000);
        pidText = TestFolder::Read(root / "note.pid");
    }
    running.tool = static_cast<pid_t>(std::atoi(pidText.c_str()));
    return running;
}

// Ended while it runs a program (the editor shutting down, a Ctrl+C): the program it runs ends with it
// and nothing after that line runs; the run counts as failed.
TEST(CmdshellProgramTest, AnEndingSignalEndsTheRunningProgramFirst) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        TestFolder root;
        const Running running = StartSlowTool(root);
        ASSERT_GT(running.shell, 0);
        ASSERT_GT(running.tool, 0) << "the tool did not start";
        ASSERT_EQ(kill(running.shell, signal), 0);
        int status = 0;
        ASSERT_EQ(waitpid(running.shell, &status, 0), running.shell);
        const bool toolGone = kill(running.tool, 0) != 0 && errno == ESRCH;
        if (!toolGone) kill(running.tool, SIGKILL);
        EXPECT_TRUE(toolGone) << "the tool outlived cmdshell";
        EXPECT_FALSE(TestFolder::Exists(root / "after"));
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
    }
}

// Killed outright, cmdshell can pass nothing on: the program it runs is killed with it all the same, so
// nothing writes on beside a render that is already reported failed.
TEST(CmdshellProgramTest, KilledItTakesTheRunningProgramWithIt) {
    TestFolder root;
    const Running running = StartSlowTool(root);
    ASSERT_GT(running.shell, 0);
    ASSERT_GT(running.tool, 0) << "the tool did not start";
    ASSERT_EQ(kill(running.shell, SIGKILL), 0);
    ASSERT_EQ(waitpid(running.shell, nullptr, 0), running.shell);
    for (int i = 0; i < 200 && Runs(running.tool); ++i) usleep(10000);
    const bool toolRuns = Runs(running.tool);
    if (toolRuns) kill(running.tool, SIGKILL);
    EXPECT_FALSE(toolRuns) << "the tool outlived cmdshell";
}

}  // namespace
