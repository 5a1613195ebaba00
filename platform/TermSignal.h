// The signals that end a session (SIGTERM, SIGHUP, SIGINT) turned into a call on the event loop.
#pragma once

#include <signal.h>

#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// While it lives, the ending signals no longer end the process: their handler only writes the signal's
// number into a pipe (nothing else is safe inside a handler), and the event loop of the thread that
// made this object calls onSignal with it, from whatever loop runs then, a modal one included. A signal
// that was ignored when this object was made (nohup, a background job's SIGINT) stays ignored. Signals
// that come within a second of the first are the same request and go. A later one that comes before
// onSignal has returned for the first (the loop may be held up by a blocking wait) ends the process
// with that signal's default action, as if nothing caught it.
// One object at a time in a process.
class TermSignal {
public:
    using Handler = std::function<void(int signal)>;

    explicit TermSignal(Handler onSignal);
    ~TermSignal();  // puts the former handlers back
    TermSignal(const TermSignal&) = delete;
    TermSignal& operator=(const TermSignal&) = delete;

    // The signals this object catches.
    const std::vector<int>& Caught() const { return caught_; }

    // Whether an ending signal has come that the event loop has not yet handed over: work that runs
    // without dispatching events can stop early for it. False while no object lives.
    static bool Pending();

private:
    void Deliver();

    Handler onSignal_;
    int readFd_ = -1;
    int writeFd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::vector<int> caught_;
    std::vector<std::pair<int, struct sigaction>> former_;
};
