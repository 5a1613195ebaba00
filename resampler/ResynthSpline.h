// Natural cubic spline at unit spacing over a block of input samples, and reads through it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Fills b, c, d (each at least y.size() long) so that segment j reads
// y[j] + b[j]·f + c[j]·f² + d[j]·f³ for 0 <= f < 1; second derivative 0 at both ends.
void spline_coefficients(std::span<const double> y, std::span<double> b, std::span<double> c,
                         std::span<double> d);

// One block of input samples with its spline, covering input positions start - before to
// start - before + size - 1. The block is as wide as the run's longest read needs, so every read
// the voice and the noise taps make stays inside it.
struct SplineBlock {
    SplineBlock(int before, int size);

    // Loads the first channel of the interleaved data from position start - before on (positions
    // outside 0..frames-1 read as 0) and builds the spline.
    void Load(std::int64_t start, std::span<const std::int16_t> data, int channels, std::int64_t frames);

    std::int64_t start = 0;
    int before;
    std::vector<double> y, b, c, d;
};

// The spline's value at input position x; positions the block does not cover read as 0.
double spline_eval(double x, const SplineBlock& block);
