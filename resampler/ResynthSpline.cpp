// Natural cubic spline at unit spacing over a block of input samples, and reads through it.
#include "ResynthSpline.h"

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

SplineBlock::SplineBlock(int before, int size)
    : before(before), y(size, 0.0), b(size, 0.0), c(size, 0.0), d(size, 0.0) {}

void SplineBlock::Load(std::int64_t blockStart, std::span<const std::int16_t> data, int channels,
                       std::int64_t frames) {
    start = blockStart;
    const std::int64_t first = blockStart - before;
    const std::int64_t stride = channels > 0 ? channels : 1;
    for (std::size_t i = 0; i < y.size(); ++i) {
        const std::int64_t pos = first + static_cast<std::int64_t>(i);
        const std::int64_t at = pos * stride;
        y[i] = (pos >= 0 && pos < frames && at < static_cast<std::int64_t>(data.size())) ? data[at] : 0.0;
    }
    spline_coefficients(y, b, c, d);
}

double spline_eval(double x, const SplineBlock& block) {
    const double k = std::floor(x);
    const double j = k - static_cast<double>(block.start) + block.before;
    if (!(j >= 0.0 && j <= static_cast<double>(block.y.size()) - 2.0)) return 0.0;
    const auto i = static_cast<std::size_t>(j);
    const double f = x - k;
    return block.y[i] + block.b[i] * f + block.c[i] * f * f + block.d[i] * f * f * f;
}
