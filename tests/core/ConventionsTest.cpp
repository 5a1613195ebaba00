// Number readings, rounding, number texts and format patterns.
#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>

#include <QDir>
#include <QLocale>
#include <cmath>
#include <limits>

#include "Conventions.h"
#include "RuntimeError.h"

using namespace Conventions;

namespace {

// Val takes the longest number at the start after leading whitespace and stops at the first
// character that cannot continue it, so "1.2.3" gives 1.2, "1e+" falls back to 1, "0x10" gives 0
// and text with no number gives 0.
TEST(Conventions, ValReadsTheLeadingNumberOnly) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"12abc", 12},     {"abc", 0},  {"", 0},    {"  -3.5e2x", -350}, {".5", 0.5},
        {"-.5", -0.5},     {"1e", 1},   {"1e+", 1}, {"+7", 7},           {"1.2.3", 1.2},
        {"12 3", 12},      {"-", 0},    {"1,5", 1}, {"\t4", 4},          {"5Q120", 5},
        {"2.5E-1s", 0.25}, {"0x10", 0}, {"-0", 0},  {"e5", 0},           {"1e400", HUGE_VAL},
    };
    for (const auto& c : cases) EXPECT_EQ(Val(QString::fromLatin1(c.text)), c.value) << c.text;
    // Full-width digits are not digits here.
    EXPECT_EQ(Val(QString::fromUtf16(u"１２")), 0);
    // EXPECT_EQ treats -0 and 0 as equal, so signbit is what shows that "-0" reads as positive
    // zero.
    EXPECT_FALSE(std::signbit(Val("-0")));
}

// TryStrict needs the whole text, apart from surrounding spaces but not tabs, to be one number; it
// also reads &H and &O forms, where eight hex digits wrap to a signed 32-bit value, so &HFFFFFFFF
// is -1, while nine digits and 1e400 fail.
TEST(Conventions, StrictReadingNeedsTheWholeText) {
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {" 12 ", true, 12},   {"-2.5", true, -2.5},     {"1e3", true, 1000},       {"&H10", true, 16},
        {"&HFF&", true, 255}, {"&HFFFFFFFF", true, -1}, {"&O17", true, 15},        {"12abc", false, 0},
        {"", false, 0},       {" ", false, 0},          {"abc", false, 0},         {"1,5", false, 0},
        {"1e400", false, 0},  {"&H", false, 0},         {"&H1FFFFFFFF", false, 0}, {"\t3", false, 0},
    };
    for (const auto& c : cases) {
        double v = 0;
        EXPECT_EQ(TryStrict(QString::fromLatin1(c.text), v), c.ok) << c.text;
        // The value after a failed read is left unchecked.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

// Ties go to the even neighbour on both sides of zero, so 2.5 gives 2 and -2.5 gives -2; IntFloor
// and Fix differ only for negatives, -1.5 giving -2 and -1.
TEST(Conventions, RoundingGoesHalfToEven) {
    const double cases[][2] = {{0.5, 0},   {1.5, 2},    {2.5, 2},    {3.5, 4},   {-0.5, 0}, {-1.5, -2},
                               {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {-2.6, -3}, {7, 7}};
    for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c[0]), c[1]) << c[0];
    EXPECT_EQ(IntFloor(-1.5), -2);
    EXPECT_EQ(IntFloor(1.5), 1);
    EXPECT_EQ(Fix(-1.5), -1);
    EXPECT_EQ(Fix(1.5), 1);
}

// Returns the number of a thrown RuntimeError, or 0 when f returns; other exception types pass
// through to the test.
int OverflowOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.Number();
    }
    return 0;
}

// Rounding to even comes before the range check, so 32767.5 becomes 32768 and overflows while
// -32768.5 becomes -32768 and fits; NaN is an overflow for CInt, CLng and CSng alike.
TEST(Conventions, IntegerConversionsRaiseOverflow) {
    EXPECT_EQ(CInt(32767.4), 32767);
    EXPECT_EQ(CInt(-32768.5), -32768);
    EXPECT_EQ(CInt(2.5), 2);
    EXPECT_EQ(CLng(2147483647.4), 2147483647);
    EXPECT_EQ(CLng(-2147483648.5), std::numeric_limits<qint32>::min());
    const double overflowInt[] = {32767.5, -32769, 1e9, std::nan("")};
    for (double x : overflowInt) EXPECT_EQ(OverflowOf([x] { CInt(x); }), ErrOverflow) << x;
    const double overflowLong[] = {2147483647.5, -2147483649.0, HUGE_VAL, std::nan("")};
    for (double x : overflowLong) EXPECT_EQ(OverflowOf([x] { CLng(x); }), ErrOverflow) << x;
    EXPECT_EQ(CSng(0.1), 0.1f);
    EXPECT_EQ(CSng(-3.4e38), -3.4e38f);
    const double overflowSingle[] = {3.5e38, -1e39, HUGE_VAL, std::nan("")};
    for (double x : overflowSingle) EXPECT_EQ(OverflowOf([x] { CSng(x); }), ErrOverflow) << x;
}

// Divide raises division by zero for a zero divisor of either sign, -0.0 included.
TEST(Conventions, CheckedArithmeticRaisesLikeTheOldRuntime) {
    EXPECT_EQ(AddLng(2147483640, 7), 2147483647);
    EXPECT_EQ(AddLng(-2147483647, -1), std::numeric_limits<qint32>::min());
    EXPECT_EQ(OverflowOf([] { AddLng(2147483647, 1); }), ErrOverflow);
    EXPECT_EQ(OverflowOf([] { AddLng(-2147483647, -2); }), ErrOverflow);
    EXPECT_EQ(Divide(1, 8), 0.125);
    EXPECT_EQ(Divide(-3, 0.5), -6);
    EXPECT_EQ(OverflowOf([] { Divide(1, 0); }), ErrDivZero);
    EXPECT_EQ(OverflowOf([] { Divide(0, -0.0); }), ErrDivZero);
}

// The fewest digits, seven at most, that show the float are printed, so 130.1f stays 130.1;
// 12345678 and values below 0.0001 switch to E with a signed two-digit exponent, and -0 prints as
// "0".
TEST(Conventions, FloatTextIsShortestWithSevenDigitsAtMost) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {130.1f, "130.1"},
        {12.5f, "12.5"},
        {50, "50"},
        {-3.25f, "-3.25"},
        {0.1f, "0.1"},
        {1 / 3.0f, "0.3333333"},
        {1234567, "1234567"},
        {12345678, "1.234568E+07"},
        {0.0001f, "0.0001"},
        {0.00001f, "1E-05"},
        {0, "0"},
        {-0.0f, "0"},
        {125.45f, "125.45"},
        {3.14159274f, "3.141593"},
        {100, "100"},
        {1e-7f, "1E-07"},
        {-1.5e10f, "-1.5E+10"},
    };
    for (const auto& c : cases) EXPECT_EQ(FloatText(c.value), c.text) << c.text;
}

// With fifteen digits 0.1 + 0.2 prints as 0.3, while 1e15, which needs sixteen, goes to E form.
TEST(Conventions, DoubleTextIsShortestWithFifteenDigitsAtMost) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.1, "0.1"}, {1 / 3.0, "0.333333333333333"}, {1e15, "1E+15"}, {123456789012345, "123456789012345"},
        {2.5, "2.5"}, {-0.000123, "-0.000123"},       {440, "440"},    {0.1 + 0.2, "0.3"},
    };
    for (const auto& c : cases) EXPECT_EQ(DoubleText(c.value), c.text) << c.text;
}

// 0 is a required digit and # an optional one; a value rounding to zero takes the first section
// without a minus ("+.0" for -0.0001), and halves round away from zero on the decimal value, so
// 4.5 gives "05" and 2.675 gives "2.68".
TEST(Conventions, FormatPatterns) {
    const struct {
        double value;
        const char* pattern;
        const char* text;
    } cases[] = {
        {50, "0.0###", "50.0"},
        {12.345678, "0.0###", "12.3457"},
        {123.6, "0.0###", "123.6"},
        {-0.00004, "0.0###", "0.0"},
        {120, "0.00#", "120.00"},
        {125.125, "0.00#", "125.125"},
        {125.1256, "0.00#", "125.126"},
        {12.5, "+.0##;-.0##", "+12.5"},
        {-3, "+.0##;-.0##", "-3.0"},
        {0.25, "+.0##;-.0##", "+.25"},
        {0, "+.0##;-.0##", "+.0"},
        {-0.0001, "+.0##;-.0##", "+.0"},
        {-0.25, "+.0##;-.0##", "-.25"},
        {0.5, "0.000000", "0.500000"},
        {1.0 / 3, "0.000000", "0.333333"},
        {5, "00", "05"},
        {123, "00", "123"},
        {7, "0000", "0007"},
        {4.5, "00", "05"},
        {0.125, "0.00", "0.13"},
        {2.675, "0.00", "2.68"},
        {-1.5, "0.00", "-1.50"},
        {-0.001, "0.00", "0.00"},
        {9.9999, "0.00", "10.00"},
        {135.456, "0.00", "135.46"},
        {double(0.1f), "0.000###", "0.100"},
        {1234.5678, "0.000###", "1234.5678"},
        {0, "0.00", "0.00"},
        {1e20, "0", "100000000000000000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Format(c.value, QString::fromLatin1(c.pattern)), c.text) << c.value << " " << c.pattern;
    }
}

// Only the space character is stripped; tabs stay.
TEST(Conventions, TrimRemovesSpacesOnly) {
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(Trim("\ta\t"), "\ta\t");
    EXPECT_EQ(LTrim("  a  "), "a  ");
    EXPECT_EQ(RTrim("  a  "), "  a");
    EXPECT_EQ(Trim("   "), "");
}

// A process locale with a decimal comma, built into the build folder when the system has none installed.
bool UseCommaLocale() {
    // Installed locales are tried first; setlocale returns null for a name the system lacks.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
        if (setlocale(LC_ALL, name)) return true;
    }
    // The generated locale is kept beside the build folder and built only when missing, so later
    // runs reuse it.
    const QString folder = QStringLiteral(VOKO_BIN "/../test-locales");
    const QString target = folder + QStringLiteral("/de_DE.UTF-8");
    if (!QDir(target).exists()) {
        QDir().mkpath(folder);
        const QString cmd = QStringLiteral("localedef -i de_DE -f UTF-8 '%1' >/dev/null 2>&1").arg(target);
        if (system(cmd.toLocal8Bit().constData()) != 0 && !QDir(target).exists()) return false;
    }
    // LOCPATH makes the C library look in the generated folder, so the final setlocale can succeed
    // after the system names failed.
    setenv("LOCPATH", QFile::encodeName(folder).constData(), 1);
    return setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

// Both the C locale and Qt's default use a decimal comma here, yet texts keep the point and "1,5"
// still reads as 1; both are set back to C at the end for later tests.
TEST(Conventions, NumberTextsIgnoreTheProcessLocale) {
    if (!UseCommaLocale()) GTEST_SKIP() << "no locale with a decimal comma";
    ASSERT_STREQ(localeconv()->decimal_point, ",");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FloatText(130.1f), "130.1");
    EXPECT_EQ(FloatText(12.5f), "12.5");
    EXPECT_EQ(DoubleText(0.25), "0.25");
    EXPECT_EQ(Format(12.5, "0.00"), "12.50");
    EXPECT_EQ(Format(-3, "+.0##;-.0##"), "-3.0");
    EXPECT_EQ(Val("1.5"), 1.5);
    EXPECT_EQ(Val("1,5"), 1);
    double v = 0;
    EXPECT_TRUE(TryStrict("2.25", v));
    EXPECT_EQ(v, 2.25);
    setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
}

}  // namespace
