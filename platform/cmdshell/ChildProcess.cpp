// vfork and exec: the program starts without copying this process's memory map as a fork would, and
// without the per-start stack, mapping changes and signal resets of posix_spawn.
#include "ChildProcess.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

extern char** environ;

namespace ChildProcess {

namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT};

volatile sig_atomic_t endingSignal = 0;
// The program being waited for, while it may still be signalled: not yet collected.
volatile sig_atomic_t running = 0;

// A program ended alone would go on writing into a folder its starter is removing (the starter ends us,
// not the programs we start), so it ends with us.
void PassOn(int signal) {
    const int saved = errno;
    endingSignal = signal;
    if (running > 0) kill(running, signal);
    errno = saved;
}

sigset_t EndingSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kEndingSignals) sigaddset(&set, signal);
    return set;
}

}  // namespace

void PassOnEndingSignals() {
    struct sigaction action {};
    action.sa_handler = PassOn;
    // Reads, writes and waits go on as if nothing came.
    action.sa_flags = SA_RESTART;
    action.sa_mask = EndingSet();
    for (const int signal : kEndingSignals) {
        struct sigaction former {};
        if (sigaction(signal, nullptr, &former) == 0 && former.sa_handler != SIG_IGN) {
            sigaction(signal, &action, nullptr);
        }
    }
}

int EndingSignal() { return endingSignal; }

Outcome RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& folder) {
    Outcome outcome;
    // The argument list the program gets, made before it starts.
    std::vector<std::string> strings;
    strings.reserve(arguments.size() + 1);
    strings.push_back(program);
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    const char* volatile where = folder.empty() ? nullptr : folder.c_str();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // The child shares this process's memory until it runs the program, so it only enters the folder
    // and starts the program, leaving why it could not in childError. The ending signals wait meanwhile:
    // the child puts their default actions back before it lets them in, and the parent lets them in
    // once it knows whom to pass them on to.
    const sigset_t ending = EndingSet();
    sigset_t mask;
    sigprocmask(SIG_BLOCK, &ending, &mask);
    if (endingSignal != 0) {
        sigprocmask(SIG_SETMASK, &mask, nullptr);
        outcome.error = "ended by signal " + std::to_string(endingSignal);
        return outcome;
    }
    volatile int childError = 0;
    const pid_t self = getpid();
    pid_t pid = vfork();
    if (pid == 0) {
        // Killed ourselves (SIGKILL passes nothing on), we take the program with us: it would go on
        // writing beside a render already reported failed. Kept across exec; checked once it is set, as
        // we may have gone before.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) {
            childError = errno;
            _exit(127);
        }
        if (getppid() != self) _exit(127);
        for (const int signal : kEndingSignals) {
            struct sigaction action {};
            if (sigaction(signal, nullptr, &action) != 0 || action.sa_handler != PassOn) continue;
            action.sa_handler = SIG_DFL;
            sigaction(signal, &action, nullptr);
        }
        sigprocmask(SIG_SETMASK, &mask, nullptr);
        if (where && chdir(where) != 0) {
            childError = errno;
        } else {
            execve(argv[0], argv.data(), environ);
            childError = errno;
        }
        _exit(127);
    }
    if (pid < 0) {
        const int error = errno;
        sigprocmask(SIG_SETMASK, &mask, nullptr);
        outcome.error = std::strerror(error);
        return outcome;
    }
    if (childError != 0) {
        sigprocmask(SIG_SETMASK, &mask, nullptr);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        outcome.error = std::strerror(childError);
        return outcome;
    }

    running = pid;
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    // Waited for without collecting it, so its number cannot pass to another process while a signal
    // may still be sent to it.
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    sigprocmask(SIG_BLOCK, &ending, nullptr);
    running = 0;
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.started = true;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return outcome;
}

}  // namespace ChildProcess
