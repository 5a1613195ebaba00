// The pitch editor's tools: curves, vibrato and its half cycles, zero, reset and text editing.
#include <gtest/gtest.h>

#include <vector>

#include "PitchList.h"
#include "PitchTools.h"

namespace {

// An empty list opened at tempo 120 on one second of sound, so every point starts at zero.
PitchList TenPoints() {
    PitchList list;
    list.Open(120, "", {44100, 1, 88200, 2}, 0, {0, 0, 0, 1000, 0, 0, 0});
    return list;
}

// Compares values to within 0.01, starting at index first.
void ExpectValues(const PitchList& list, qint32 first, const std::vector<double>& values) {
    for (size_t k = 0; k < values.size(); ++k)
        EXPECT_NEAR(list.PitchPoints[first + qint32(k)], values[k], 0.01) << "point " << first + k;
}

// Endpoints 0 and 10 over five points. The S-curve gives 5·(1−cos(π/4)) ≈ 1.46 at point 1, and the
// straight line gives the same ramp whichever end comes first. Quarter curve 1 rises as
// 10·sin(πk/8), giving 3.83 at k=1; curve 2 rises as 10·(1−cos(πk/8)), giving 0.76. A one-point
// range is left unchanged.
TEST(PitchTools, CurvesRunFromOneEndToTheOther) {
    PitchList list = TenPoints();
    list.PitchPoints[4] = 10;
    PitchTools::ApplySCurve(list, 0, 4);
    ExpectValues(list, 0, {0, 1.46, 5, 8.54, 10});
    PitchTools::ApplyStraight(list, 4, 0);
    ExpectValues(list, 0, {0, 2.5, 5, 7.5, 10});
    PitchTools::ApplyQuarterCurve(list, 0, 4, 1);
    ExpectValues(list, 0, {0, 3.83, 7.07, 9.24, 10});
    PitchTools::ApplyQuarterCurve(list, 0, 4, 2);
    ExpectValues(list, 0, {0, 0.76, 2.93, 6.17, 10});
    PitchTools::ApplySCurve(list, 2, 2);
    EXPECT_NEAR(list.PitchPoints[2], 2.93, 0.01);
}

TEST(PitchTools, VibratoTakesItsPhaseFromTheWholeList) {
    PitchList list = TenPoints();
    qint32 first = 7, last = 3;
    qint16 half = 1;
    // Reversed ends are swapped in place. With amplitude 6, the values fall on 6·sin(πi/4) of each
    // point's list index i, for example 6·sin(3π/4) ≈ 4.24 at point 3.
    PitchTools::ApplyVibrato(list, first, last, half, 6);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 7);
    ExpectValues(list, 3, {4.24, 0, -4.24, -6, -4.24});
    first = 2, last = 4, half = 2;
    PitchTools::ApplyVibrato(list, first, last, half, 6);
    ExpectValues(list, 2, {6, -6, 6});
}

// For a five-point selection the half-cycle count runs 0..4 and wraps: 5 becomes 0 and -1 becomes
// 4. On a single point the vibrato leaves the value as it was.
TEST(PitchTools, HalfCyclesWrapAroundTheSelection) {
    PitchList list = TenPoints();
    qint32 first = 0, last = 4;
    qint16 half = 0;
    std::vector<int> seen;
    for (int k = 0; k < 6; ++k) {
        ++half;
        PitchTools::ApplyVibrato(list, first, last, half, 6);
        seen.push_back(half);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 0, 1}));
    half = -1;
    PitchTools::ApplyVibrato(list, first, last, half, 6);
    EXPECT_EQ(half, 4);
    qint32 one = 3, same = 3;
    half = 1;
    list.PitchPoints[3] = 7;
    PitchTools::ApplyVibrato(list, one, same, half, 6);
    EXPECT_EQ(list.PitchPoints[3], 7);
}

// SetZero on one point does nothing, while reversed ends 2,1 still zero both points. Reset clears
// every point, so the list saves as empty.
TEST(PitchTools, ZeroNeedsARangeResetDoesNot) {
    PitchList list = TenPoints();
    list.PitchPoints[1] = 3;
    list.PitchPoints[2] = 4;
    PitchTools::SetZero(list, 1, 1);
    EXPECT_EQ(list.PitchPoints[1], 3);
    PitchTools::SetZero(list, 2, 1);
    ExpectValues(list, 1, {0, 0});
    list.PitchPoints[9] = 5;
    PitchTools::Reset(list);
    EXPECT_EQ(list.Save(true), "");
}

// ValuesText writes every point with two decimals, each followed by a space. In "1 x 3", the
// non-number leaves point 1 at its old value of 2.
TEST(PitchTools, TextEditingKeepsPointsOfItemsThatAreNoNumbers) {
    PitchList list = TenPoints();
    list.PitchPoints[1] = 2;
    EXPECT_TRUE(PitchTools::ValuesText(list).startsWith("0.00 2.00 0.00 "));
    PitchTools::ApplyValuesText(list, "1 x 3");
    ExpectValues(list, 0, {1, 2, 3});
}

}  // namespace
