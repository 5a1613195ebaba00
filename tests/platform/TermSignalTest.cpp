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
#include <vector>

#include "TermSignal.h"

namespace {

// The notifier needs an application object; the platform tests run without one otherwise.
class TermSignalTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QCoreApplication::instance()) app.emplace(argc, argv);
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

// A signal that comes while the call runs (here from inside it, with a loop of its own running) waits
// until the call has returned.
TEST_F(TermSignalTest, ASignalDuringTheCallIsHandedOverOnlyAfterIt) {
    int depth = 0;
    int deepest = 0;
    int calls = 0;
    const TermSignal term([&](int) {
        ++calls;
        deepest = std::max(deepest, ++depth);
        if (calls == 1) {
            kill(getpid(), SIGTERM);
            RunEvents(200);
        }
        --depth;
    });
    kill(getpid(), SIGTERM);
    EXPECT_TRUE(RunUntil([&] { return calls == 2; }));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(deepest, 1);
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
