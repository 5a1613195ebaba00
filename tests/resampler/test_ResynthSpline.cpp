// The natural cubic spline of the resynthesis: knots, continuity, ends, and reads outside its block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ResynthSpline.h"

namespace {

struct Coefficients {
    std::vector<double> b, c, d;
};

Coefficients Fit(const std::vector<double>& y) {
    Coefficients k{std::vector<double>(y.size()), std::vector<double>(y.size()),
                   std::vector<double>(y.size())};
    spline_coefficients(y, k.b, k.c, k.d);
    return k;
}

struct SplineCase {
    const char* name;
    std::vector<double> y;
};

class SplineShapes : public testing::TestWithParam<SplineCase> {};

// Passes through every knot; value, slope and curvature join at the inner knots; curvature is 0 at
// both ends.
TEST_P(SplineShapes, InterpolatesSmoothlyWithNaturalEnds) {
    const auto& y = GetParam().y;
    const Coefficients k = Fit(y);
    const std::size_t n = y.size();
    for (std::size_t j = 0; j + 1 < n; ++j) {
        const double end = y[j] + k.b[j] + k.c[j] + k.d[j];
        EXPECT_NEAR(end, y[j + 1], 1e-9) << "segment " << j;
        if (j + 2 < n) {
            EXPECT_NEAR(k.b[j] + 2 * k.c[j] + 3 * k.d[j], k.b[j + 1], 1e-9) << "slope at " << j + 1;
            EXPECT_NEAR(2 * k.c[j] + 6 * k.d[j], 2 * k.c[j + 1], 1e-9) << "curvature at " << j + 1;
        }
    }
    EXPECT_EQ(k.c[0], 0.0);
    EXPECT_NEAR(2 * k.c[n - 2] + 6 * k.d[n - 2], 0.0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Shapes, SplineShapes,
                         testing::Values(SplineCase{"two", {3, -5}},
                                         SplineCase{"step", {0, 0, 0, 100, 100, 100}},
                                         SplineCase{"spike", {0, 0, 32767, -32768, 0, 0, 0}},
                                         SplineCase{"ramp", {1, 2, 3, 4, 5, 6, 7, 8}}),
                         [](const auto& info) { return info.param.name; });

TEST(Spline, StraightLineIsReadExactlyBetweenKnots) {
    SplineBlock block(4, 12);
    std::vector<std::int16_t> data;
    for (int i = 0; i < 40; ++i) data.push_back(static_cast<std::int16_t>(10 * i - 100));
    block.Load(20, data, 1, 40);
    for (double x : {16.0, 16.25, 18.5, 22.75, 25.999})
        EXPECT_NEAR(spline_eval(x, block), 10 * x - 100, 1e-9) << x;
}

// Positions before the file and after its data read as 0; stereo reads the first channel; a read the
// block does not cover gives 0 instead of touching memory outside it.
TEST(Spline, BlockReadsOnlyTheDataAndItsFirstChannel) {
    const std::vector<std::int16_t> stereo = {100, -1, 200, -2, 300, -3};
    SplineBlock block(2, 8);
    block.Load(0, stereo, 2, 3);
    // The spline passes through each sample: a read at a whole position gives it.
    const double expected[] = {0, 0, 100, 200, 300, 0, 0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(spline_eval(i - 2, block), expected[i]) << i;
    EXPECT_DOUBLE_EQ(spline_eval(1.0, block), 200.0);
    EXPECT_EQ(spline_eval(-2.5, block), 0.0);
    EXPECT_EQ(spline_eval(5.0, block), 0.0);
    EXPECT_EQ(spline_eval(1e300, block), 0.0);
    EXPECT_EQ(spline_eval(std::nan(""), block), 0.0);
}

// A block read through a window of many blocks is the block's own natural spline: the same values as a
// block loaded alone, also next to its ends, where the window's spline alone would differ.
TEST(Spline, BlocksReadThroughAWindowAreTheirOwnSplines) {
    std::vector<std::int16_t> data(6000);
    std::uint32_t noise = 12345;
    for (std::int16_t& x : data) {
        noise = noise * 1664525u + 1013904223u;
        x = static_cast<std::int16_t>(static_cast<int>(noise >> 16) - 32768);
    }
    const int before = 300, size = 700;
    SplineBlock window(before, size, 5000);
    double largest = 0.0;
    for (std::int64_t start = 0; start <= 5000; start += 256) {
        SplineBlock alone(before, size);
        window.Load(start, data, 1, static_cast<std::int64_t>(data.size()));
        alone.Load(start, data, 1, static_cast<std::int64_t>(data.size()));
        for (double x = start - before - 1.5; x < start - before + size + 1; x += 0.37) {
            EXPECT_NEAR(spline_eval(x, window), spline_eval(x, alone), 1e-7) << start << " " << x;
            largest = std::max(largest, std::abs(spline_eval(x, alone)));
        }
    }
    EXPECT_GT(largest, 10000.0);
}

}  // namespace
