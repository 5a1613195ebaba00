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

// The child runs in folder (unless empty) with this process's own environment. After an ending
// signal (see PassOnEndingSignals) nothing more is started. A child still running when this process
// ends in any way, killed included, is killed.
Outcome RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& folder);

// From now on SIGTERM, SIGHUP and SIGINT (those not ignored) no longer end this process: each is sent
// on to the program RunAndWait is running, which is still waited for, and EndingSignal tells it came.
void PassOnEndingSignals();

// The last ending signal caught, or 0.
int EndingSignal();

}  // namespace ChildProcess
