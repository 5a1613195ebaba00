// Cached note renders made ahead of a render, many at once, so the render then finds them cached.
#include "PreRender.h"

#include <poll.h>

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

#include "Fs.h"
#include "Process.h"
#include "RenderCache.h"
#include "RuntimeError.h"
#include "TermSignal.h"

PreRender::PreRender(QString program, QString folder, QList<ResamplerCall> calls, bool replaceOlder)
    : program_(std::move(program)),
      folder_(std::move(folder)),
      calls_(std::move(calls)),
      replaceOlder_(replaceOlder),
      width_(std::max(1, QThread::idealThreadCount())) {
    QObject::connect(&poll_, &QTimer::timeout, [this] { Collect(); });
}

PreRender::~PreRender() {
    stopped_ = true;
    Wait();
}

void PreRender::Start() {
    if (program_.isEmpty()) stopped_ = true;
    // A note already whole is joined as it is; the rest go in order, so the first notes are ready first.
    calls_.removeIf([](const ResamplerCall& call) { return RenderCache::IsWholeRender(call.render); });
    QString made;
    for (const ResamplerCall& call : calls_) {
        const QString folder = Fs::FolderOf(call.render);
        if (folder != made && !folder.isEmpty()) Fs::MakeDir(folder);
        made = folder;
    }
    StartMore();
}

bool PreRender::Finished() const { return running_.empty() && (stopped_ || next_ >= calls_.size()); }

void PreRender::Wait() {
    while (!running_.empty()) {
        std::vector<pollfd> fds;
        for (const Run& run : running_) {
            if (run.process.Descriptor() >= 0) fds.push_back({run.process.Descriptor(), POLLIN, 0});
        }
        // Without a pidfd the runs are looked at every few ms.
        const int timeout = fds.size() == running_.size() ? -1 : 5;
        poll(fds.data(), fds.size(), timeout);
        Collect();
    }
}

void PreRender::StartMore() {
    // The editor is asked to end: no further note starts.
    if (TermSignal::Pending()) stopped_ = true;
    while (!stopped_ && next_ < calls_.size() && std::ssize(running_) < width_) {
        const qsizetype at = next_++;
        const ResamplerCall& call = calls_[at];
        if (replaceOlder_) RenderCache::DeleteNoteCache(Fs::FolderOf(call.render), call.index);
        qint64 pid = 0;
        try {
            pid = Process::Start(QStringList{program_} + call.arguments, {.folder = folder_, .quiet = true});
        } catch (const RuntimeError&) {
            // The render starts it again and reports why it cannot.
            stopped_ = true;
            break;
        }
        auto process = ProcessHandle::Open(pid);
        if (!process) {
            // Ended and collected already: its exit code tells how.
            if (Process::TakeExitCode(pid).value_or(-1) != 0) {
                Fs::Remove(call.render);
                stopped_ = true;
            }
            continue;
        }
        Run run{std::move(*process), at, nullptr};
        if (QCoreApplication::instance() && run.process.Descriptor() >= 0) {
            run.notifier = std::make_unique<QSocketNotifier>(run.process.Descriptor(), QSocketNotifier::Read);
            QObject::connect(run.notifier.get(), &QSocketNotifier::activated, [this] { Collect(); });
        }
        running_.push_back(std::move(run));
    }
    const bool polled = std::any_of(running_.begin(), running_.end(),
                                    [](const Run& run) { return run.process.Descriptor() < 0; });
    if (polled && QCoreApplication::instance() && !poll_.isActive()) poll_.start(5);
    if (!polled) poll_.stop();
}

void PreRender::Collect() {
    for (auto it = running_.begin(); it != running_.end();) {
        if (it->process.Wait(0) == ProcessHandle::WaitResult::TimedOut) {
            ++it;
            continue;
        }
        if (Process::TakeExitCode(it->process.Pid()).value_or(-1) != 0) {
            // A failed note must not pass for a cached one.
            Fs::Remove(calls_[it->call].render);
            stopped_ = true;
        }
        if (it->notifier) {
            it->notifier->setEnabled(false);
            spent_.push_back(std::move(it->notifier));
        }
        it = running_.erase(it);
    }
    StartMore();
}
