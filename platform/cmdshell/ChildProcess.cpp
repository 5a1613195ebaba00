// vfork and exec: the program starts without copying this process's memory map as a fork would, and
// without the per-start stack, mapping changes and signal resets of posix_spawn.
#include "ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

extern char** environ;

namespace ChildProcess {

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
    // and starts the program, leaving why it could not in childError. The programs using this set no
    // signal handlers that the child could run meanwhile.
    volatile int childError = 0;
    pid_t pid = vfork();
    if (pid == 0) {
        if (where && chdir(where) != 0) {
            childError = errno;
        } else {
            execve(argv[0], argv.data(), environ);
            childError = errno;
        }
        _exit(127);
    }
    if (pid < 0) {
        outcome.error = std::strerror(errno);
        return outcome;
    }
    if (childError != 0) {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        outcome.error = std::strerror(childError);
        return outcome;
    }

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.started = true;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return outcome;
}

}  // namespace ChildProcess
