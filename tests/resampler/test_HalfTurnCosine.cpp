// The table cosine of the resynthesis: as exact as the library's from 0 to π, the library's outside.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "HalfTurnCosine.h"

namespace {

TEST(HalfTurnCosine, MatchesTheLibraryAcrossTheHalfTurn) {
    for (int i = 0; i <= 100000; ++i) {
        const double x = std::numbers::pi * i / 100000.0;
        EXPECT_NEAR(HalfTurnCosine::Cos(x), std::cos(x), 4e-16) << x;
    }
}

TEST(HalfTurnCosine, OtherAnglesGoToTheLibrary) {
    for (const double x : {-0.5, -1e-300, std::numbers::pi + 1e-12, 7.0, 1e300})
        EXPECT_EQ(HalfTurnCosine::Cos(x), std::cos(x)) << x;
    EXPECT_TRUE(std::isnan(HalfTurnCosine::Cos(std::nan(""))));
}

}  // namespace
