// One render per output file at a time, across windows and editors, for as long as its batch runs.
#pragma once

#include <QString>

class RenderLock {
public:
    // Takes the output's lock without waiting. The lock lives on an open file description, so a batch
    // process that inherits Descriptor() goes on holding it after this object (or the editor) is gone.
    explicit RenderLock(const QString& output);
    ~RenderLock();
    RenderLock(const RenderLock&) = delete;
    RenderLock& operator=(const RenderLock&) = delete;

    // False when another render of the same file holds it. When no lock file can be made at all the
    // render is not held back (true, with no descriptor).
    bool Held() const { return held_; }
    int Descriptor() const { return fd_; }

    // The message that refuses a second render of output.
    static QString BusyText(const QString& output);

private:
    int fd_ = -1;
    bool held_ = false;
};
