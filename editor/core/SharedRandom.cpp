// The editor's one pseudo-random sequence: the same numbers in every run, shared by every command.
#include "SharedRandom.h"

#include <random>
#include <utility>

namespace SharedRandom {

namespace {

std::mt19937& Engine() {
    static std::mt19937 engine;  // default seed
    return engine;
}

std::function<double()>& Source() {
    static std::function<double()> source;
    return source;
}

}  // namespace

double Next() {
    if (Source()) return Source()();
    // 24 bits scaled by hand: the same numbers with every standard library, and never 1.
    return double(Engine()() >> 8) / 16777216.0;
}

void Restart() { Engine().seed(std::mt19937::default_seed); }

ScopedSource::ScopedSource(std::function<double()> source) : former_(std::exchange(Source(), std::move(source))) {}

ScopedSource::~ScopedSource() { Source() = std::move(former_); }

}  // namespace SharedRandom
