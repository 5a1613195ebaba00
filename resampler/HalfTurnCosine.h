// The cosine of angles from 0 to π, from a table made once instead of a library call per sample.
#pragma once

#include <array>
#include <cmath>
#include <numbers>

namespace HalfTurnCosine {

inline constexpr int kSteps = 1024;
inline constexpr double kStep = std::numbers::pi / kSteps;

// cos and sin at every step. An angle is read from its nearest step by the angle-sum rule, with the
// short Taylor series of the remainder (at most half a step, so the first omitted terms are below
// 1e-19).
struct Table {
    std::array<double, kSteps + 1> cosine{};
    std::array<double, kSteps + 1> sine{};
    Table();
};
extern const Table kTable;

// cos(radians), to the last bit or two of a double, for radians in 0..π; other angles (and NaN) go to
// std::cos. Inline: the resynthesis takes several per output sample.
inline double Cos(double radians) {
    if (!(radians >= 0.0 && radians <= std::numbers::pi)) return std::cos(radians);
    const int k = static_cast<int>(radians * (1.0 / kStep) + 0.5);
    const double r = radians - k * kStep;
    const double r2 = r * r;
    const double cosR = 1.0 - r2 * (0.5 - r2 * (1.0 / 24.0));
    const double sinR = r * (1.0 - r2 * ((1.0 / 6.0) - r2 * (1.0 / 120.0)));
    return kTable.cosine[k] * cosR - kTable.sine[k] * sinR;
}

}  // namespace HalfTurnCosine
