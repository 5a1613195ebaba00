// The ending signals reach the event loop as calls instead of ending the process.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TermSignal.h"

namespace {

// The notifier needs an application object; the platform tests run without one otherwise.
// The ending signals start at their defaults, as a terminal starts a program: a test run started with
// nohup or in the background inherits SIGHUP or SIGINT ignored, and an ignored signal stays ignored.
class TermSignalTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QCoreApplication::instance()) app.emplace(argc, argv);
        struct sigaction defaults {};
        defaults.sa_handler = SIG_DFL;
        for (auto& [signal, former] : inherited) sigaction(signal, &defaults, &former);
    }
    void TearDown() override {
        for (auto& [signal, former] : inherited) sigaction(signal, &former, nullptr);
    }
    // Runs the event loop for ms.
    static void RunEvents(int ms = 100) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Runs the event loop until done holds, for 10 s at most (a signal may reach another thread first).
    static bool RunUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 500 && !done(); ++i) RunEvents(20);
        return done();
    }

    int argc = 1;
    char name[8] = "test";
    char* argv[2] = {name, nullptr};
    std::optional<QCoreApplication> app;
    std::pair<int, struct sigaction> inherited[3] = {{SIGTERM, {}}, {SIGHUP, {}}, {SIGINT, {}}};
};

TEST_F(TermSignalTest, EachEndingSignalBecomesOneCallOnTheEventLoop) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        std::vector<int> got;
        const TermSignal term([&](int s) { got.push_back(s); });
        ASSERT_EQ(kill(getpid(), signal), 0);  // the process lives on: the handler only notes it
        EXPECT_TRUE(got.empty()) << "nothing runs inside the handler";
        EXPECT_TRUE(RunUntil([&] { return !got.empty(); }));
        RunEvents(50);
        EXPECT_EQ(got, std::vector<int>{signal});
    }
}

// Each call on the loop that has returned makes room for the next signal.
TEST_F(TermSignalTest, SignalsHandledOneAfterTheOtherAreEachACall) {
    std::vector<int> got;
    const TermSignal term([&](int s) { got.push_back(s); });
    for (const int signal : {SIGTERM, SIGINT, SIGTERM}) {
        const size_t before = got.size();
        ASSERT_EQ(kill(getpid(), signal), 0);
        EXPECT_TRUE(RunUntil([&] { return got.size() > before; }));
    }
    EXPECT_EQ(got, (std::vector<int>{SIGTERM, SIGINT, SIGTERM}));
}

// A logout sends SIGTERM and SIGHUP at once, a closed terminal two SIGHUPs: one request, one call.
TEST_F(TermSignalTest, SignalsThatComeTogetherAreOneCall) {
    std::vector<int> got;
    const TermSignal term([&](int s) { got.push_back(s); });
    ASSERT_EQ(kill(getpid(), SIGTERM), 0);
    ASSERT_EQ(kill(getpid(), SIGHUP), 0);
    ASSERT_EQ(kill(getpid(), SIGHUP), 0);
    EXPECT_TRUE(RunUntil([&] { return !got.empty(); }));
    RunEvents(50);
    EXPECT_EQ(got, std::vector<int>{SIGTERM});
}

// Longer than signals that come together may be apart.
void WaitPastOneRequest() { usleep(1'100'000); }
// The process waits to be ended; it returns only when nothing ended it.
void AwaitEnd() {
    for (int i = 0; i < 1000; ++i) usleep(10000);
}
// As a terminal starts a program, whatever the test runner set.
void DefaultEndingSignals() {
    for (const int s : {SIGTERM, SIGHUP, SIGINT}) signal(s, SIG_DFL);
}

// The loop is held up (a blocking wait for a program that hangs): the first signal waits in the pipe,
// a later one ends the process as an uncaught one would.
TEST_F(TermSignalTest, ALaterSignalWhileTheFirstWaitsEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::pair<int, int> cases[] = {{SIGINT, SIGINT}, {SIGTERM, SIGINT}, {SIGHUP, SIGTERM}};
    for (const auto& [first, second] : cases) {
        SCOPED_TRACE(std::to_string(first) + " then " + std::to_string(second));
        EXPECT_EXIT(
            {
                DefaultEndingSignals();
                const TermSignal term([](int) {});
                kill(getpid(), first);
                WaitPastOneRequest();
                kill(getpid(), second);
                AwaitEnd();
            },
            ::testing::KilledBySignal(second), "");
    }
}

// While the call runs (here a shut-down that waits on a loop of its own), a later signal ends the
// process too.
TEST_F(TermSignalTest, ALaterSignalDuringTheCallEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            DefaultEndingSignals();
            bool called = false;
            const TermSignal term([&](int) {
                called = true;
                WaitPastOneRequest();
                kill(getpid(), SIGHUP);
                RunEvents(200);
                AwaitEnd();
            });
            kill(getpid(), SIGTERM);
            RunUntil([&] { return called; });
        },
        ::testing::KilledBySignal(SIGHUP), "");
}

TEST_F(TermSignalTest, AnIgnoredSignalStaysIgnoredAndFormerHandlersComeBack) {
    struct sigaction ignore {
    }, former{}, after{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGHUP, &ignore, &former);
    int calls = 0;
    {
        const TermSignal term([&](int) { ++calls; });
        EXPECT_EQ(term.Caught(), (std::vector<int>{SIGTERM, SIGINT}));
        kill(getpid(), SIGHUP);
        RunEvents();
        EXPECT_EQ(calls, 0);
    }
    sigaction(SIGHUP, &former, nullptr);
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_DFL);
}

}  // namespace
