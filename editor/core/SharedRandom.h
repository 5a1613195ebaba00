// The editor's one pseudo-random sequence: the same numbers in every run, shared by every command.
#pragma once

#include <functional>

namespace SharedRandom {

// The next number in [0, 1). The sequence starts from a fixed seed, never from the clock.
double Next();

// Starts the sequence again from its seed, as a fresh start of the program would.
void Restart();

// While it lives, Next returns what source returns, so a test can script the draws.
class ScopedSource {
public:
    explicit ScopedSource(std::function<double()> source);
    ~ScopedSource();
    ScopedSource(const ScopedSource&) = delete;
    ScopedSource& operator=(const ScopedSource&) = delete;

private:
    std::function<double()> former_;
};

}  // namespace SharedRandom
