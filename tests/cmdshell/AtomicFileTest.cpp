// A file written beside its target: locked while it is written, so a clean-up can tell what a killed
// writer left from a file still being written.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "AtomicFile.h"
#include "TestFolder.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> HiddenFiles(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.front() == '.') names.push_back(entry.path().string());
    }
    return names;
}

// Whether another open file description can take the file's lock now.
bool Lockable(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return free;
}

TEST(AtomicFile, TheNewFileIsLockedUntilItHasItsName) {
    TestFolder folder;
    const std::string target = folder / "19_ゆ_B4_550.wav";
    {
        AtomicFile file(target);
        ASSERT_TRUE(file.Write("RIFF"));
        const std::vector<std::string> hidden = HiddenFiles(folder.Path());
        ASSERT_EQ(hidden.size(), 1u);
        EXPECT_EQ(fs::path(hidden[0]).filename().string().rfind(".19_ゆ_B4_550.wav.", 0), 0u);
        EXPECT_FALSE(Lockable(hidden[0]));
        std::string error;
        EXPECT_TRUE(file.Commit(error)) << error;
    }
    EXPECT_TRUE(HiddenFiles(folder.Path()).empty());
    EXPECT_TRUE(Lockable(target));
}

// A writer killed halfway leaves its file, no longer locked: the clean-ups take that as left over.
TEST(AtomicFile, AKilledWriterLeavesItsFileUnlocked) {
    TestFolder folder;
    const std::string target = folder / "3_a_C4_250.wav";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        AtomicFile file(target);
        file.Write("RIFF");
        kill(getpid(), SIGKILL);
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::vector<std::string> hidden = HiddenFiles(folder.Path());
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_TRUE(Lockable(hidden[0]));
    EXPECT_FALSE(fs::exists(target));
}

// A file marked read-only is kept whoever writes, root included: rename would replace it regardless.
TEST(AtomicFile, RefusesATargetWithoutWriteBits) {
    TestFolder folder;
    const std::string target = folder.Write("a_wav.frq", "old");
    ASSERT_EQ(chmod(target.c_str(), 0444), 0);
    {
        AtomicFile file(target);
        EXPECT_FALSE(file.Write("new"));
        std::string error;
        EXPECT_FALSE(file.Commit(error));
        EXPECT_NE(error.find(target), std::string::npos) << error;
    }
    EXPECT_EQ(TestFolder::Read(target), "old");
    EXPECT_TRUE(HiddenFiles(folder.Path()).empty());
}

// What killed writers left for names of the ending goes; a file a writer holds, files of other names and
// plain hidden files stay.
TEST(AtomicFile, RemoveAbandonedTakesOnlyUnheldFilesOfTheEnding) {
    TestFolder folder;
    for (const char* name : {".a_wav.frq.Ab12Cd", ".b_wav.FRQ.Xy34Zw", ".c_wav.frq.Qr56St",
                             ".3_a_C4_250.wav.Ab12Cd", ".hidden.frq", ".d_wav.frq.ab-12c", "e_wav.frq"})
        folder.Write(name, "x");
    const int held = open((folder / ".c_wav.frq.Qr56St").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    AtomicFile::RemoveAbandoned(folder.Path(), ".frq");
    close(held);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder.Path())) left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".3_a_C4_250.wav.Ab12Cd", ".c_wav.frq.Qr56St",
                                              ".d_wav.frq.ab-12c", ".hidden.frq", "e_wav.frq"}));
}

}  // namespace
