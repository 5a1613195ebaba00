// One render per output file at a time, across windows and editors, for as long as its batch runs.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class RenderLock {
public:
    // Takes the lock of each of paths (a render's output, and the batch it rewrites) without waiting;
    // held only when every one could be taken. A lock lives on an open file description, so a batch
    // process that inherits Descriptors() goes on holding it after this object (or the editor) is gone.
    explicit RenderLock(const QStringList& paths);
    explicit RenderLock(const QString& output) : RenderLock(QStringList{output}) {}
    ~RenderLock();
    RenderLock(const RenderLock&) = delete;
    RenderLock& operator=(const RenderLock&) = delete;

    // False when another render or save holds one of the paths; Busy() names the first such path. A
    // path for which no lock file can be made at all does not hold the render back.
    bool Held() const { return busy_.isEmpty(); }
    const QString& Busy() const { return busy_; }
    const std::vector<int>& Descriptors() const { return fds_; }

    // The message that refuses a second render or a save of path.
    static QString BusyText(const QString& path);

private:
    std::vector<int> fds_;
    QString busy_;
};
