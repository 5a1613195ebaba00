// Breath noise of the resynthesis: the input minus itself one period later, read through fixed delay lines.
#pragma once

#include <vector>

class ResamplerFlags;
struct SplineBlock;

class NoiseTaps {
public:
    // taps: 4 in resampler, 8 in warbler; speed: 10^(-g/200); floor: the Y level 0..1; fixedIn and
    // fixedOut: the unstretched start in input and output samples; rate: the input's sample rate (the
    // delays are periods of the input); q: rate / 44100. vectorised: reads four taps at once where the
    // processor can (the same values to the last bit as one at a time).
    NoiseTaps(int taps, double speed, double floor, double fixedIn, double fixedOut, double rate, double q,
              bool vectorised = true);

    // The taps of a build with the g (speed) and Y (floor) flags read.
    static NoiseTaps FromFlags(const ResamplerFlags& flags, bool warbler, double fixedIn, double fixedOut,
                               double rate, double q);

    // The longest delay period, in input samples: how far before and after the read position the
    // taps reach besides the voice period.
    static double LongestPeriod(double rate);

    // Whether this processor reads taps four at a time.
    static bool CanVectorise();

    // The noise value of output sample o, read around input position u with voice period l.
    double Step(int o, double u, double l, double readRate, const SplineBlock& block);

private:
    double Weight(int o) const;
    // Moves tap k's delay by inc, within its period.
    void Move(std::size_t k, double inc);
    // Tap k's share of the sum, its delay already moved.
    double Tap(std::size_t k, double u, double l, const SplineBlock& block) const;

    std::vector<double> periods_;
    std::vector<double> delays_;
    double speed_;
    double floor_;
    double fixedIn_;
    double fixedOut_;
    double q_;
    bool vectorised_;
};

// Keeps x within 0..period by whole periods; far-out values are folded in one exact step, so no value
// makes it loop.
double WrapIntoPeriod(double x, double period);
