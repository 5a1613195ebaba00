// The signals that end a session turned into a call on the event loop, through a self-pipe.
#include "TermSignal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

// The pipe's write end, read by the handler; set before the handler is installed.
volatile sig_atomic_t pipeWriteFd = -1;

void OnSignal(int signal) {
    const int saved = errno;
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
    if (first == 0 || !onSignal_) return;
    // A loop run inside onSignal must not hand the next signal over while this one is being handled.
    notifier_->setEnabled(false);
    onSignal_(first);
    notifier_->setEnabled(true);
}
