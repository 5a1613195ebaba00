// Flags texts: the breathiness, no-filter and other parts, and the defaults' fixed order.
#include <gtest/gtest.h>

#include "FlagsText.h"

namespace {

// One table row: the input, the three parts Split should find and the text Join gives back.
struct SplitCase {
    const char* flags;
    const char* bre;
    const char* noFilter;
    const char* other;
    const char* joined;
};

class FlagsSplitTest : public testing::TestWithParam<SplitCase> {};

// Join writes the breathiness part, then the no-filter part, then the rest, so "g-5N5xB+7" comes
// back as "B+7N5g-5x"; lower-case b and n and a second B stay in the other part.
TEST_P(FlagsSplitTest, TakesThePartsApartAndJoinsThemInOrder) {
    const SplitCase& c = GetParam();
    const FlagsText::Parts p = FlagsText::Split(QString::fromUtf8(c.flags));
    EXPECT_EQ(p.Bre, c.bre);
    EXPECT_EQ(p.NoFilter, c.noFilter);
    EXPECT_EQ(p.Other, c.other);
    EXPECT_EQ(FlagsText::Join(p), c.joined);
}

INSTANTIATE_TEST_SUITE_P(Cases, FlagsSplitTest,
                         testing::Values(SplitCase{"B50Ng-5", "B50", "N", "g-5", "B50Ng-5"},
                                         SplitCase{"g-5N5xB+7", "B+7", "N5", "g-5x", "B+7N5g-5x"},
                                         // lower-case letters and a second B stay in the other flags
                                         SplitCase{"bnB1B2", "B1", "", "bnB2", "B1bnB2"},
                                         SplitCase{"", "", "", "", ""}));

// Build writes only enabled defaults, in the order B, N, g, Y and then the other text, so all
// defaults give "", and g always carries a sign, even for zero.
TEST(FlagsTextBuild, WritesTheDefaultsInTheirFixedOrder) {
    FlagsText::Defaults d;
    d.Bre = true;
    d.BreValue = 40;
    d.NoFilter = true;
    d.GFactor = true;
    d.GValue = -20;
    d.YFlag = true;
    d.YValue = 80;
    d.Other = "H5";
    EXPECT_EQ(FlagsText::Build(d), "B40Ng-20Y80H5");
    EXPECT_EQ(FlagsText::Build(FlagsText::Defaults{}), "");
    FlagsText::Defaults g;
    g.GFactor = true;
    EXPECT_EQ(FlagsText::Build(g), "g+0") << "a zero g keeps its sign";
}

}  // namespace
