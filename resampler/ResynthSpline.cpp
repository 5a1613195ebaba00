// Natural cubic spline at unit spacing over a block of input samples, and reads through it.
#include "ResynthSpline.h"

#include <algorithm>
#include <array>
#include <cmath>

void spline_coefficients(std::span<const double> y, std::span<double> b, std::span<double> c,
                         std::span<double> d) {
    const std::size_t n = y.size();
    if (n < 2) {
        if (n == 1) b[0] = c[0] = d[0] = 0.0;
        return;
    }
    // Forward sweep of the tridiagonal system: c holds z and d holds m until the back substitution
    // overwrites them, so no scratch arrays are needed.
    c[0] = 0.0;
    d[0] = 0.0;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double r = 3.0 * (y[i + 1] - y[i]) - 3.0 * (y[i] - y[i - 1]);
        const double l = 4.0 - d[i - 1];
        d[i] = 1.0 / l;
        c[i] = (r - c[i - 1]) / l;
    }
    c[n - 1] = 0.0;
    for (std::size_t j = n - 1; j-- > 0;) {
        c[j] = c[j] - d[j] * c[j + 1];
        b[j] = (y[j + 1] - y[j]) - (c[j + 1] + 2.0 * c[j]) / 3.0;
        d[j] = (c[j + 1] - c[j]) / 3.0;
    }
}

namespace {

// The homogeneous solution of the spline's curvature equations, which the block's ends add, decays by
// -(2 - √3) per sample.
constexpr int kEdge = kSplineEdge;
// Blocks one window serves besides the first.
constexpr int kWindowBlocks = 8;

struct Tables {
    std::array<double, kEdge> decay{};
    Tables() {
        const double lambda = std::sqrt(3.0) - 2.0;
        double p = 1.0;
        for (double& x : decay) {
            x = p;
            p *= lambda;
        }
    }
};

const Tables kTables;

// How far the block's curvature at j lies from the window's: what makes it 0 at both block ends.
double EdgeTerm(const SplineBlock& block, int j) {
    double term = 0.0;
    if (j < kEdge) term -= block.firstCurvature * kTables.decay[j];
    const int fromEnd = block.size - 1 - j;
    if (fromEnd < kEdge) term -= block.lastCurvature * kTables.decay[fromEnd];
    return term;
}

}  // namespace

SplineBlock::SplineBlock(int before, int size, std::int64_t lastStart)
    : before(before), size(size), lastStart(lastStart) {}

// spline_coefficients over the knots' samples, with the very same steps.
void FitKnots(std::vector<SplineBlock::Knot>& k) {
    const std::size_t n = k.size();
    if (n < 2) {
        if (n == 1) k[0].b = k[0].c = k[0].d = 0.0;
        return;
    }
    k[0].c = 0.0;
    k[0].d = 0.0;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double r = 3.0 * (k[i + 1].y - k[i].y) - 3.0 * (k[i].y - k[i - 1].y);
        const double l = 4.0 - k[i - 1].d;
        k[i].d = 1.0 / l;
        k[i].c = (r - k[i - 1].c) / l;
    }
    k[n - 1].c = 0.0;
    for (std::size_t j = n - 1; j-- > 0;) {
        k[j].c = k[j].c - k[j].d * k[j + 1].c;
        k[j].b = (k[j + 1].y - k[j].y) - (k[j + 1].c + 2.0 * k[j].c) / 3.0;
        k[j].d = (k[j + 1].c - k[j].c) / 3.0;
    }
}

void SplineBlock::Load(std::int64_t blockStart, std::span<const std::int16_t> data, int channels,
                       std::int64_t frames) {
    start = blockStart;
    const std::int64_t first = blockStart - before;
    const std::int64_t windowEnd = windowFirst + static_cast<std::int64_t>(knots.size());
    if (knots.empty() || first < windowFirst || first + size > windowEnd) {
        windowFirst = first;
        const std::int64_t blocks =
            lastStart > blockStart ? std::min<std::int64_t>((lastStart - blockStart) / 256, kWindowBlocks)
                                   : 0;
        // Every knot's sample is set here and the rest by the fit, so the window needs no clearing.
        knots.resize(static_cast<std::size_t>(size + 256 * blocks));
        const std::int64_t stride = channels > 0 ? channels : 1;
        for (std::size_t i = 0; i < knots.size(); ++i) {
            const std::int64_t pos = first + static_cast<std::int64_t>(i);
            const std::int64_t at = pos * stride;
            const bool inside = pos >= 0 && pos < frames && at < static_cast<std::int64_t>(data.size());
            knots[i].y = inside ? data[at] : 0.0;
        }
        FitKnots(knots);
    }
    offset = first - windowFirst;
    firstCurvature = knots[static_cast<std::size_t>(offset)].c;
    lastCurvature = knots[static_cast<std::size_t>(offset + size - 1)].c;
}

void spline_edge_terms(const SplineBlock& block, int at, double& b, double& c, double& d) {
    if (at >= kEdge && at < block.size - 1 - kEdge) return;
    const double e0 = EdgeTerm(block, at), e1 = EdgeTerm(block, at + 1);
    b -= (e1 + 2.0 * e0) / 3.0;
    c += e0;
    d += (e1 - e0) / 3.0;
}
