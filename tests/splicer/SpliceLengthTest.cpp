// The joining length in both forms the renderers write.
#include <gtest/gtest.h>

#include "SpliceLength.h"

namespace {

// A length with a tempo is ticks times 125 divided by the tempo, plus or minus the part after the
// sign: 480 at 120.00 is 500 ms, plus 10 is 510. Text that reads as no number gives 0 ms rather
// than failing.
TEST(SpliceLengthTest, ReadsTicksAtTempoAndPlainMilliseconds) {
    struct Case {
        const char* text;
        double ms;
    } cases[] = {
        {"480@120.00+10.0", 510},
        {"510", 510},
        {"510.0###", 510},
        {"123.4567", 123.4567},
        {"480@125.00-3.0", 477},
        {"480@120.00+.25", 500.25},
        {"480@120.00+.0", 500},
        {"960@60.00", 2000},
        {"240@140.125-.5", 240 * 125 / 140.125 - 0.5},
        {"abc", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        std::optional<double> ms = SpliceLength::ToMs(c.text);
        ASSERT_TRUE(ms.has_value()) << c.text;
        EXPECT_NEAR(*ms, c.ms, 1e-9) << c.text;
    }
}

TEST(SpliceLengthTest, RefusesAZeroOrMissingTempo) {
    // A tempo that is zero, missing, negative or empty, and a plain number that overflows a
    // double, all give no value.
    for (const char* text : {"480@0.00+10.0", "480@+10.0", "480@-120.00+1.0", "480@", "1e999"}) {
        EXPECT_FALSE(SpliceLength::ToMs(text).has_value()) << text;
    }
}

}  // namespace
