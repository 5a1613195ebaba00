// Cached note renders made ahead of a render: what an ending signal leaves unstarted.
#include <gtest/gtest.h>
#include <sched.h>

#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <csignal>

#include "../support/TestFiles.h"
#include "PreRender.h"
#include "TermSignal.h"

namespace {

// This thread, and what it starts, on one core only while it lives: one run at a time, as on a machine
// with a single core.
class OneCore {
public:
    OneCore() {
        sched_getaffinity(0, sizeof former_, &former_);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (!CPU_ISSET(cpu, &former_)) continue;
            CPU_SET(cpu, &one);
            break;
        }
        sched_setaffinity(0, sizeof one, &one);
    }
    ~OneCore() { sched_setaffinity(0, sizeof former_, &former_); }
    OneCore(const OneCore&) = delete;
    OneCore& operator=(const OneCore&) = delete;

private:
    cpu_set_t former_;
};

// The editor asked to end while notes are made ahead: the run going on ends as it would, and no further
// note starts; the request is handed over once the editor's loop runs again.
TEST(PreRenderTest, NoNoteStartsOnceAnEndingSignalIsPending) {
    TestFiles::EnsureApplication();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString log = dir.filePath("calls.log");
    const QString resampler =
        TestFiles::Script(dir.filePath("resampler"), "echo \"$2\" >> '" + log.toUtf8() + "'\nsleep 0.2\n");
    QList<ResamplerCall> calls;
    for (qint32 note = 0; note < 4; ++note) {
        const QString render = dir.filePath(QStringLiteral("cache/%1_a_C4_500.wav").arg(note));
        calls.append({note, render, {dir.filePath("a.wav"), render, "C4"}});
    }
    const OneCore oneCore;
    ASSERT_EQ(QThread::idealThreadCount(), 1);
    int handed = 0;
    {
        const TermSignal ending([&](int) { ++handed; });
        ASSERT_TRUE(std::count(ending.Caught().begin(), ending.Caught().end(), SIGTERM))
            << "SIGTERM is ignored here: it cannot be raised";
        PreRender ahead(resampler, dir.path(), calls, true);
        ahead.Start();
        const std::string first = calls[0].render.toStdString() + "\n";
        for (int i = 0; i < 1000 && TestFiles::Read(log).isEmpty(); ++i) QThread::msleep(10);
        ASSERT_EQ(TestFiles::Read(log).toStdString(), first) << "the first note did not start";
        ASSERT_EQ(::raise(SIGTERM), 0);
        ahead.Wait();
        EXPECT_TRUE(ahead.Finished());
        EXPECT_EQ(TestFiles::Read(log).toStdString(), first);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(handed, 1);
}

}  // namespace
