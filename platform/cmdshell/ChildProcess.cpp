// posix_spawn, which starts the program without copying this process's memory map as a fork would.
#include "ChildProcess.h"

#include <spawn.h>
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

    posix_spawn_file_actions_t actions;
    if (const int error = posix_spawn_file_actions_init(&actions); error != 0) {
        outcome.error = std::strerror(error);
        return outcome;
    }
    int error = folder.empty() ? 0 : posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // A program that cannot start (or a folder it cannot enter) comes back as the error here.
    pid_t pid = 0;
    if (error == 0) error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        outcome.error = std::strerror(error);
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
