// Natural cubic spline at unit spacing over a block of input samples, and reads through it.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

// Fills b, c, d (each at least y.size() long) so that segment j reads
// y[j] + b[j]·f + c[j]·f² + d[j]·f³ for 0 <= f < 1; second derivative 0 at both ends.
void spline_coefficients(std::span<const double> y, std::span<double> b, std::span<double> c,
                         std::span<double> d);

// One block of input samples with its natural spline, covering input positions start - before to
// start - before + size - 1. The block is as wide as the run's longest read needs, so every read
// the voice and the noise taps make stays inside it.
//
// A run loads block after block, each 256 samples on from the last. Rather than solve each block's
// spline anew, one spline is solved over a window of many blocks (up to the block at lastStart), and
// each block's own spline is read from it: inside the block the two differ only by the block's natural
// ends, whose effect shrinks by 2 - √3 per sample away from each end, and is added back near them.
struct SplineBlock {
    SplineBlock(int before, int size, std::int64_t lastStart = std::numeric_limits<std::int64_t>::min());

    // Loads the first channel of the interleaved data from position start - before on (positions
    // outside 0..frames-1 read as 0) and makes the block's spline.
    void Load(std::int64_t start, std::span<const std::int16_t> data, int channels, std::int64_t frames);

    std::int64_t start = 0;
    int before;
    int size;
    std::int64_t lastStart;
    // One sample of the window and the spline segment from it to the next, as spline_coefficients
    // makes them; kept together, as every read takes all four.
    struct Knot {
        double y, b, c, d;
    };
    // The window: knots[0] is input position windowFirst.
    std::int64_t windowFirst = 0;
    std::vector<Knot> knots;
    // Where the block begins in the window, and the window spline's curvature at the block's two ends.
    std::int64_t offset = 0;
    double firstCurvature = 0.0;
    double lastCurvature = 0.0;
};

// The block's natural ends pull its spline from its window's by a term that shrinks by 2 - √3 per
// sample; past this many samples from an end it is below any double's rounding.
inline constexpr int kSplineEdge = 40;

// How the block's spline differs from its window's at segment at, near the block's ends.
void spline_edge_terms(const SplineBlock& block, int at, double& b, double& c, double& d);

// The spline's value at input position x; positions the block does not cover read as 0. Inline: the
// resynthesis reads it a few dozen times per output sample.
inline double spline_eval(double x, const SplineBlock& block) {
    const double k = std::floor(x);
    const double j = k - static_cast<double>(block.start) + block.before;
    if (!(j >= 0.0 && j <= static_cast<double>(block.size) - 2.0)) return 0.0;
    const int at = static_cast<int>(j);
    const SplineBlock::Knot& knot = block.knots[static_cast<std::size_t>(block.offset + at)];
    const double f = x - k;
    double b = knot.b, c = knot.c, d = knot.d;
    if (at < kSplineEdge || at >= block.size - 1 - kSplineEdge) spline_edge_terms(block, at, b, c, d);
    return knot.y + b * f + c * f * f + d * f * f * f;
}
