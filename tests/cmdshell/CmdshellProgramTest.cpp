// The cmdshell program as the editor starts it: a batch path, or /C with the direct renderer's join.
#include <gtest/gtest.h>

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

}  // namespace
