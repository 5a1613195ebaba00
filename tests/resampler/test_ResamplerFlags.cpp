// Reading numbers from arguments and flags the way formatted input does.
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "ResamplerFlags.h"
#include "ScanFormat.h"

// The cases follow formatted-input rules: leading blanks are skipped, reading stops at the first
// character that cannot continue a number, an incomplete exponent such as "2e+" keeps the
// mantissa, and "1e999" clamps to the largest double. "0x10" reads as 0, while "inf" and "nan" are
// refused.
TEST(ResamplerFlags, NumbersAreReadFromTheStartOfTheText) {
    const double kMax = std::numeric_limits<double>::max();
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"120", 120},      {"  12.5abc", 12.5}, {"+3", 3},   {"-.5", -0.5},    {"5.", 5},
        {"1e3x", 1000},    {"2e", 2},           {"2e+", 2},  {"-20Q120", -20}, {"1e999", kMax},
        {"-1e999", -kMax}, {"0x10", 0},         {"abc", {}}, {"", {}},         {".", {}},
        {"inf", {}},       {"nan", {}},         {"-", {}},   {"\t7", 7},
    };
    for (const auto& c : cases) {
        double value = -99;
        EXPECT_EQ(ScanDouble(c.text, value), c.value.has_value()) << c.text;
        if (c.value) {
            EXPECT_EQ(value, *c.value) << c.text;
        }
    }
    std::int32_t i = 0;
    EXPECT_TRUE(ScanInt(" -42x", i));
    EXPECT_EQ(i, -42);
    // A value past the 32-bit range clamps to its maximum, as TruncInt32 does for 1e300; -2.7
    // truncates toward zero, giving -2.
    EXPECT_TRUE(ScanInt("99999999999", i));
    EXPECT_EQ(i, std::numeric_limits<std::int32_t>::max());
    EXPECT_FALSE(ScanInt("x1", i));
    EXPECT_EQ(TruncInt32(-2.7), -2);
    EXPECT_EQ(TruncInt32(1e300), std::numeric_limits<std::int32_t>::max());
}

TEST(ResamplerFlags, FirstOccurrenceOfACaseSensitiveLetter) {
    // Letters are case-sensitive and only the first occurrence counts, so the later B10 is never
    // read.
    const ResamplerFlags flags("gB60Y5b20t-3B10N");
    EXPECT_EQ(flags.Value('B', 50), 60);  // the first B only
    EXPECT_EQ(flags.Value('b', 0), 20);
    EXPECT_EQ(flags.IntValue('t', 0), -3);
    // g is followed by B, so no number is read and the default comes back.
    EXPECT_EQ(flags.Value('g', 7), 7);  // no number after it: the value held before
    EXPECT_TRUE(flags.Has('N'));
    EXPECT_FALSE(flags.Has('n'));
    EXPECT_EQ(flags.Value('P', 86), 86);    // absent
    EXPECT_FALSE(flags.HasCharAfter('N'));  // at the very end
    EXPECT_TRUE(flags.HasCharAfter('g'));
    // IntValue truncates the parsed 2.9 to 2 rather than rounding.
    EXPECT_EQ(ResamplerFlags("F2.9").IntValue('F', 3), 2);
}
