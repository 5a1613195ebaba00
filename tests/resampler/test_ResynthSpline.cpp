// The natural cubic spline of the resynthesis: knots, continuity, ends, and reads outside its block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "ResynthSpline.h"

namespace {

struct Coefficients {
    std::vector<double> b, c, d;
};

Coefficients Fit(const std::vector<double>& y) {
    Coefficients k{std::vector<double>(y.size()), std::vector<double>(y.size()), std::vector<double>(y.size())};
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
                         testing::Values(SplineCase{"two", {3, -5}}, SplineCase{"step", {0, 0, 0, 100, 100, 100}},
                                         SplineCase{"spike", {0, 0, 32767, -32768, 0, 0, 0}},
                                         SplineCase{"ramp", {1, 2, 3, 4, 5, 6, 7, 8}}),
                         [](const auto& info) { return info.param.name; });

TEST(Spline, StraightLineIsReadExactlyBetweenKnots) {
    SplineBlock block(4, 12);
    std::vector<std::int16_t> data;
    for (int i = 0; i < 40; ++i) data.push_back(static_cast<std::int16_t>(10 * i - 100));
    block.Load(20, data, 1, 40);
    for (double x : {16.0, 16.25, 18.5, 22.75, 25.999}) EXPECT_NEAR(spline_eval(x, block), 10 * x - 100, 1e-9) << x;
}

// Positions before the file and after its data read as 0; stereo reads the first channel; a read the
// block does not cover gives 0 instead of touching memory outside it.
TEST(Spline, BlockReadsOnlyTheDataAndItsFirstChannel) {
    const std::vector<std::int16_t> stereo = {100, -1, 200, -2, 300, -3};
    SplineBlock block(2, 8);
    block.Load(0, stereo, 2, 3);
    const double expected[] = {0, 0, 100, 200, 300, 0, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(block.y[i], expected[i]) << i;
    EXPECT_DOUBLE_EQ(spline_eval(1.0, block), 200.0);
    EXPECT_EQ(spline_eval(-2.5, block), 0.0);
    EXPECT_EQ(spline_eval(5.0, block), 0.0);
    EXPECT_EQ(spline_eval(1e300, block), 0.0);
    EXPECT_EQ(spline_eval(std::nan(""), block), 0.0);
}

}  // namespace
