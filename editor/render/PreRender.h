// Cached note renders made ahead of a render, many at once, so the render then finds them cached.
#pragma once

#include <QList>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

#include "ProcessHandle.h"
#include "ResamplerCall.h"

class PreRender {
public:
    // program: the resampler as found from folder, where each run starts (nothing runs when empty).
    // replaceOlder: before a note is made, its other cached renders are deleted, as the helper batch
    // deletes them.
    PreRender(QString program, QString folder, QList<ResamplerCall> calls, bool replaceOlder);
    ~PreRender();  // waits for the runs still going: each writes its note whole or not at all
    PreRender(const PreRender&) = delete;
    PreRender& operator=(const PreRender&) = delete;

    // Starts the runs of the notes whose cached render is not whole, as many at once as the machine has
    // cores, each with the arguments its call gives; the next starts as one ends. After a run that
    // fails (a non-zero exit, a signal, a program that cannot start) its note's file is deleted and no
    // further run starts, so the render itself makes the rest and reports the failure as it would have.
    void Start();
    bool Finished() const;
    // Waits for the end of every run without dispatching events. With an application object, its
    // event loop also learns of each end, so a wait that dispatches events wakes for it.
    void Wait();

private:
    struct Run {
        ProcessHandle process;
        qsizetype call;
        std::unique_ptr<QSocketNotifier> notifier;
    };
    void StartMore();
    void Collect();

    QString program_;
    QString folder_;
    QList<ResamplerCall> calls_;
    bool replaceOlder_;
    qsizetype next_ = 0;
    bool stopped_ = false;
    int width_;
    std::vector<Run> running_;
    // Notifiers of ended runs, kept until the end: one may be the sender whose signal is being handled.
    std::vector<std::unique_ptr<QSocketNotifier>> spent_;
    QTimer poll_;  // where the kernel has no pidfd
};
