// Instance numbers with the lifetime of a shared block: growing while any instance runs, 1 after.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <vector>

#include "../support/TestFiles.h"
#include "InstanceCounter.h"

namespace {

// An editor stand-in: a forked process that takes a number and holds the block until told to end.
struct Instance {
    pid_t pid = -1;
    int number = 0;
};

// The child takes its number when goFd reaches its end, reports it on resultFd, then holds the block
// until SIGUSR1 (a clean end) or any deadly signal.
[[noreturn]] void RunChild(InstanceCounter& counter, int goFd, int resultFd) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGUSR1);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    char c;
    while (read(goFd, &c, 1) > 0) {
    }
    const int n = counter.Increment();
    if (write(resultFd, &n, sizeof n) != sizeof n) _exit(1);
    int signal = 0;
    sigwait(&set, &signal);
    counter.Close();
    _exit(0);
}

// Starts count instances at the same moment and returns them with their numbers.
std::vector<Instance> StartInstances(const QString& folder, int count) {
    InstanceCounter counter(folder);  // made here: the children only make system calls
    int go[2], result[2];
    EXPECT_EQ(pipe(go), 0);
    EXPECT_EQ(pipe(result), 0);
    std::vector<Instance> instances(count);
    for (Instance& instance : instances) {
        instance.pid = fork();
        if (instance.pid == 0) {
            close(go[1]);
            close(result[0]);
            RunChild(counter, go[0], result[1]);
        }
    }
    close(go[0]);
    close(result[1]);
    close(go[1]);  // every child takes its number now
    std::vector<int> numbers(count);
    for (int& n : numbers) EXPECT_EQ(read(result[0], &n, sizeof n), static_cast<ssize_t>(sizeof n));
    close(result[0]);
    // Numbers arrive in any order; which child has which does not matter to the tests.
    for (int i = 0; i < count; ++i) instances[i].number = numbers[i];
    return instances;
}

Instance StartInstance(const QString& folder) { return StartInstances(folder, 1).front(); }

void End(const Instance& instance, int signal = SIGUSR1) {
    kill(instance.pid, signal);
    waitpid(instance.pid, nullptr, 0);
}

class InstanceCounterTest : public ::testing::Test {
protected:
    int NextNumber() {
        InstanceCounter counter(dir.path());
        return counter.Increment();
    }
    QTemporaryDir dir;
};

TEST_F(InstanceCounterTest, SideBySideInstancesCountUpAndStartAgainAfterBothEnd) {
    for (int signal : {SIGUSR1, SIGKILL}) {
        SCOPED_TRACE(signal);
        const Instance first = StartInstance(dir.path());
        const Instance second = StartInstance(dir.path());
        EXPECT_EQ(first.number, 1);
        EXPECT_EQ(second.number, 2);
        End(first, signal);
        End(second, signal);
        EXPECT_EQ(NextNumber(), 1);
    }
}

TEST_F(InstanceCounterTest, NumbersKeepGrowingWhileAnyInstanceRuns) {
    const Instance a = StartInstance(dir.path());
    const Instance b = StartInstance(dir.path());
    const Instance c = StartInstance(dir.path());
    End(a);
    End(b, SIGKILL);
    const Instance d = StartInstance(dir.path());
    EXPECT_EQ(d.number, 4);
    End(c);
    End(d);
    EXPECT_EQ(NextNumber(), 1);
}

TEST_F(InstanceCounterTest, TwentyStartedAtOnceGetDistinctNumbers) {
    const std::vector<Instance> instances = StartInstances(dir.path(), 20);
    std::vector<int> numbers;
    for (const Instance& instance : instances) numbers.push_back(instance.number);
    std::sort(numbers.begin(), numbers.end());
    std::vector<int> expected(20);
    for (int i = 0; i < 20; ++i) expected[i] = i + 1;
    EXPECT_EQ(numbers, expected);
    for (const Instance& instance : instances) End(instance, SIGKILL);
}

TEST_F(InstanceCounterTest, TwoCountersInOneProcessAreTwoHolders) {
    InstanceCounter first(dir.path());
    InstanceCounter second(dir.path());
    EXPECT_EQ(first.Increment(), 1);
    EXPECT_EQ(second.Increment(), 2);
    first.Close();
    EXPECT_EQ(NextNumber(), 3);
    second.Close();
    EXPECT_EQ(NextNumber(), 1);
}

TEST_F(InstanceCounterTest, ABlockLeftByACrashIsNotReadAgain) {
    char block[InstanceCounter::kBlockSize] = {};
    std::memcpy(block,
                "\x0d\x00"
                "EXEC_COUNT=41",
                15);
    TestFiles::Write(dir.filePath("voko-file-map"), QByteArray(block, sizeof block));
    EXPECT_EQ(NextNumber(), 1);
}

TEST_F(InstanceCounterTest, UnusableFolderStillGivesANumberOfItsOwn) {
    TestFiles::Write(dir.filePath("file"), "x");
    InstanceCounter counter(dir.filePath("file"));
    EXPECT_EQ(counter.Increment(), getpid());
}

struct BlockCase {
    QByteArray text;  // stored at offset 2, its length at offset 0
    int number;
};

TEST(InstanceCounterBlock, AdvancesTheStoredCount) {
    const BlockCase cases[] = {
        {"", 1},
        {"EXEC_COUNT=41", 42},
        {"EXEC_COUNT=abc", 1},
        {"EXEC_COUNT", 1},
        {"EXEC_COUNT=7=9", 8},
        {"EXEC_COUNT=2.5", 4},  // 3.5 rounds half to even
        {"exec_count=41", 1},
        {"COUNT=41", 1},
        {"EXEC_COUNT=-7", 1},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        char block[InstanceCounter::kBlockSize] = {};
        block[0] = static_cast<char>(c.text.size());
        std::memcpy(block + 2, c.text.constData(), c.text.size());
        EXPECT_EQ(InstanceCounter::Advance(block), c.number);
        const QByteArray stored = "EXEC_COUNT=" + QByteArray::number(c.number);
        EXPECT_EQ(block[0], stored.size());
        EXPECT_EQ(block[1], 0);
        EXPECT_EQ(QByteArray(block + 2, stored.size()), stored);
    }
}

}  // namespace
