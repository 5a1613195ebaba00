// The signals that end a session turned into a call on the event loop, through a self-pipe.
#include "TermSignal.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

// The pipe's write end, read by the handler; set before the handler is installed.
volatile sig_atomic_t pipeWriteFd = -1;

// When the signal still to be handed over came (monotonic ns), 0 when none is: it is set by the first
// handler and cleared once the call on the loop has returned. Handlers on two threads may run at once,
// so it changes atomically (lock-free, so safe inside a handler).
std::atomic<long long> pendingSince{0};
static_assert(std::atomic<long long>::is_always_lock_free);

// Signals this close together are one request: a logout sends SIGTERM and SIGHUP at once, a closed
// terminal a SIGHUP from its shell and one from the kernel.
constexpr long long kOneRequestNs = 1'000'000'000;

long long Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec + 1;  // never 0
}

void OnSignal(int signal) {
    const int saved = errno;
    long long since = 0;
    const long long now = Now();
    if (!pendingSince.compare_exchange_strong(since, now)) {
        errno = saved;
        if (now - since < kOneRequestNs) return;
        // Asked again while the first still waits for the event loop or is being handled: the loop may
        // never come back (a blocking wait for a hung program), so this one ends the process as if
        // nothing caught it.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(signal, &fallback, nullptr);
        // Blocked while this handler runs: delivered, with its default action, once it returns.
        raise(signal);
        return;
    }
    const unsigned char byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a signal that is still to be handled: this one may go.
    [[maybe_unused]] const ssize_t written = pipeWriteFd >= 0 ? write(pipeWriteFd, &byte, 1) : 0;
    errno = saved;
}

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

}  // namespace

TermSignal::TermSignal(Handler onSignal) : onSignal_(std::move(onSignal)) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    readFd_ = fds[0];
    writeFd_ = fds[1];
    pipeWriteFd = writeFd_;
    pendingSince = 0;
    notifier_ = std::make_unique<QSocketNotifier>(readFd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { Deliver(); });

    struct sigaction action {};
    action.sa_handler = OnSignal;
    // Interrupted system calls go on, so no part of the program sees EINTR on their account.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals) sigaddset(&action.sa_mask, signal);
    for (const int signal : kSignals) {
        struct sigaction former {};
        if (sigaction(signal, nullptr, &former) != 0 || former.sa_handler == SIG_IGN) continue;
        if (sigaction(signal, &action, &former) != 0) continue;
        former_.emplace_back(signal, former);
        caught_.push_back(signal);
    }
}

bool TermSignal::Pending() { return pipeWriteFd >= 0 && pendingSince != 0; }

TermSignal::~TermSignal() {
    for (const auto& [signal, former] : former_) sigaction(signal, &former, nullptr);
    pipeWriteFd = -1;
    notifier_.reset();
    if (readFd_ >= 0) close(readFd_);
    if (writeFd_ >= 0) close(writeFd_);
}

void TermSignal::Deliver() {
    unsigned char bytes[64];
    int first = 0;
    for (ssize_t got; (got = read(readFd_, bytes, sizeof bytes)) > 0 || (got < 0 && errno == EINTR);) {
        if (got > 0 && first == 0) first = bytes[0];
    }
    if (first == 0) return;
    if (onSignal_) {
        // A loop run inside onSignal must not hand a signal over while this one is being handled.
        notifier_->setEnabled(false);
        onSignal_(first);
        notifier_->setEnabled(true);
    }
    pendingSince = 0;
}
