// Starts a program with an argument list (never through a shell) and waits for its end.
#pragma once

#include <string>
#include <vector>

namespace ChildProcess {

struct Outcome {
    bool started = false;
    int status = -1;    // exit code, or 128 + signal number
    int signal = 0;     // the signal that ended it, 0 when it exited
    std::string error;  // why it could not be started
};

// The child runs in folder (unless empty) with this process's own environment.
Outcome RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& folder);

}  // namespace ChildProcess
