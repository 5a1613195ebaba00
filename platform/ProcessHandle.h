// A handle on a running process to wait for its end, like a Windows process handle.
#pragma once

#include <QtGlobal>
#include <optional>

class ProcessHandle {
public:
    enum class WaitResult { Ended, TimedOut, Failed };

    // Empty when no process of that id exists (it has ended, or the id is invalid).
    static std::optional<ProcessHandle> Open(qint64 pid);

    ProcessHandle(ProcessHandle&& other) noexcept;
    ProcessHandle& operator=(ProcessHandle&& other) noexcept;
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;
    ~ProcessHandle();

    // Waits up to ms milliseconds (ms < 0: without a limit) for the process to end; returns as soon
    // as it ends, not at the end of the slice.
    WaitResult Wait(int ms);
    qint64 Pid() const { return pid_; }
    // Becomes readable when the process ends, so an event loop can wait for it; -1 where the kernel has
    // no pidfd and only Wait can tell.
    int Descriptor() const { return fd_; }

private:
    ProcessHandle(qint64 pid, int fd) : pid_(pid), fd_(fd) {}
    bool Gone();

    qint64 pid_ = 0;
    int fd_ = -1;  // pidfd, or -1 where the kernel has none and the wait polls
};
