// A batch line that cannot be run: it stops the whole run.
#pragma once

#include <stdexcept>
#include <string>

class BatchError : public std::runtime_error {
public:
    explicit BatchError(const std::string& message, bool located = false)
        : std::runtime_error(message), located_(located) {}
    // True once the message names the file and line.
    bool Located() const { return located_; }

private:
    bool located_;
};
