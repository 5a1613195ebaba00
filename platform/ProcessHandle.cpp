// A handle on a running process to wait for its end, over a Linux pidfd.
#include "ProcessHandle.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include "Process.h"

namespace {

// Where the system headers carry no pidfd_open number, this fails with ENOSYS just as an older
// kernel does, so Open handles both cases the same way and falls back to polling.
int PidfdOpen(qint64 pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
#else
    errno = ENOSYS;
    return -1;
#endif
}

// Signal 0 only checks whether the id can be signalled. EPERM means a process of another user
// holds the id, so it still counts as existing. An unreaped zombie also counts.
bool Exists(qint64 pid) { return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

}  // namespace

std::optional<ProcessHandle> ProcessHandle::Open(qint64 pid) {
    // Ids must fit a positive pid_t. Zero or a negative id would make kill address process groups
    // instead of one process.
    if (pid <= 0 || pid > 0x7fffffff) return std::nullopt;
    const int fd = PidfdOpen(pid);
    if (fd >= 0) return ProcessHandle(pid, fd);
    // Only a kernel without pidfd gets a handle with fd -1. Any other failure, such as the process
    // having already gone, leaves the handle empty.
    if (errno != ENOSYS || !Exists(pid)) return std::nullopt;
    return ProcessHandle(pid, -1);
}

ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept : pid_(other.pid_), fd_(other.fd_) {
    other.fd_ = -1;
}

// The descriptor held so far is closed first. The source keeps its pid but loses the descriptor,
// so its destructor closes nothing.
ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        pid_ = other.pid_;
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

ProcessHandle::~ProcessHandle() {
    if (fd_ >= 0) close(fd_);
}

bool ProcessHandle::Gone() {
    // Our own child stays a zombie until reaped; collecting it here keeps none behind.
    return Process::ReapIfOwnChild(pid_) || !Exists(pid_);
}

ProcessHandle::WaitResult ProcessHandle::Wait(int ms) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    if (fd_ < 0) {
        // No pidfd: poll in short steps.
        for (;;) {
            if (Gone()) return WaitResult::Ended;
            if (ms >= 0 && Clock::now() >= deadline) return WaitResult::TimedOut;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    for (;;) {
        int timeout = -1;
        if (ms >= 0) {
            // Clamped at zero, so a deadline already passed polls once without blocking and
            // reports TimedOut when the process still runs.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            timeout = static_cast<int>(std::max<qint64>(0, left.count()));
        }
        pollfd p{fd_, POLLIN, 0};
        const int ready = poll(&p, 1, timeout);
        if (ready > 0) {
            // The pidfd turns readable once the process ends. Collecting it here keeps no zombie
            // behind and records its Ending for TakeEnding.
            Process::ReapIfOwnChild(pid_);
            return WaitResult::Ended;
        }
        if (ready == 0) return WaitResult::TimedOut;
        // An interrupted poll loops again, and the timeout is recomputed from the same deadline.
        if (errno != EINTR) return WaitResult::Failed;
    }
}
