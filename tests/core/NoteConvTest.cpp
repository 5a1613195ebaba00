// Note names, frequencies, quoting and range tests.
#include <gtest/gtest.h>

#include "NoteConv.h"
#include "RuntimeError.h"

using namespace NoteConv;

namespace {

// Note 0 is C1 and each octave has 12 notes, so -12 is C0. Anything below -12 has no name. For
// 2147483647, 2147483647 = 12 × 178956970 + 7, and step 7 is G, giving octave 178956971.
TEST(NoteConv, NumberToName) {
    const struct {
        qint32 n;
        const char* name;
    } cases[] = {
        {-13, ""},
        {-12, "C0"},
        {-1, "B0"},
        {0, "C1"},
        {36, "C4"},
        {37, "C#4"},
        {45, "A4"},
        {47, "B4"},
        {127, "G11"},
        {-2147483647, ""},
        {2147483647, "G178956971"},
    };
    for (const auto& c : cases) EXPECT_EQ(NoteNumberToName(c.n), c.name) << c.n;
}

// Letters are case-blind and blanks are skipped. A missing octave counts as 0, so "D#" is -9. A
// fractional octave rounds half to even: 4.5 becomes 4, giving 36, and 5.5 becomes 6, giving 60.
// "Cb4" and "H4" give the same 36 as "C4", and "" gives -1.
TEST(NoteConv, NameToNumber) {
    const struct {
        const char* name;
        qint16 n;
    } cases[] = {
        {"", -1},   {"C4", 36},  {"C#4", 37}, {"Db4", 37}, {"E4", 40},   {"F4", 41},   {"A4", 45},
        {"B4", 47}, {"C1", 0},   {"C0", -12}, {"Cb4", 36}, {"c4", 36},   {"H4", 36},   {"C-1", -24},
        {"D#", -9}, {"A#3", 34}, {"Bb3", 34}, {"G 4", 43}, {"C4.5", 36}, {"C5.5", 60}, {"C", -12},
    };
    for (const auto& c : cases) EXPECT_EQ(NoteNameToNumber(c.name), c.n) << c.name;
}

// The result must fit 16 bits. G2731 is 2730 × 12 + 7 = 32767, so G#2731 would be 32768 and
// raises, as do C3000 and C-3000.
TEST(NoteConv, NameToNumberOverflowsOutside16Bits) {
    for (const char* name : {"C3000", "C-3000"}) {
        try {
            NoteNameToNumber(name);
            ADD_FAILURE() << name;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.Number(), ErrOverflow) << name;
        }
    }
    EXPECT_EQ(NoteNameToNumber("G2731"), 32767);
    EXPECT_THROW(NoteNameToNumber("G#2731"), RuntimeError);
}

// Every number from C0 up to the 16-bit limit names and parses back to itself. A flat name comes
// back in its sharp form.
TEST(NoteConv, NamesRoundTripInSharpForm) {
    for (qint32 n = -12; n <= 32767; ++n) ASSERT_EQ(NoteNameToNumber(NoteNumberToName(n)), n) << n;
    EXPECT_EQ(NoteNumberToName(NoteNameToNumber("Db4")), "C#4");
}

TEST(NoteConv, Frequencies) {
    EXPECT_DOUBLE_EQ(NoteNumberToFreq(45), 440.0);
    EXPECT_NEAR(NoteNumberToFreq(36), 261.6256, 1e-4);
    EXPECT_DOUBLE_EQ(NoteNumberToFreq(12), 65.4063913251497);
    EXPECT_EQ(FreqToNoteNumber(440), 45);
    EXPECT_EQ(FreqToNoteName(440), "A4");
    EXPECT_NEAR(FreqToNoteNumberExact(440), 45, 1e-11);
    const struct {
        double f;
        qint32 n;
        const char* name;
    } nearest[] = {
        {261.6256, 36, "C4"}, {450, 45, "A4"},      {453.08, 46, "A#4"},
        {55, 9, "A1"},        {20000, 111, "D#10"}, {1, -60, ""},
    };
    for (const auto& c : nearest) {
        EXPECT_EQ(FreqToNoteNumber(c.f), c.n) << c.f;
        EXPECT_EQ(FreqToNoteName(c.f), c.name) << c.f;
    }
    // Half-way between A4 and A#4 goes up.
    const double half = NoteNumberToFreq(45.5);
    EXPECT_EQ(FreqToNoteNumber(half * (1 + 1e-12)), 46);
    EXPECT_EQ(FreqToNoteNumber(half * (1 - 1e-9)), 45);
}

// Zero, negative and NaN frequencies all raise, and the error number is ErrInvalidCall.
TEST(NoteConv, FrequencyMustBePositive) {
    for (double f : {0.0, -440.0, std::nan("")}) {
        EXPECT_THROW(FreqToNoteNumber(f), RuntimeError);
        EXPECT_THROW(FreqToNoteNumberExact(f), RuntimeError);
        EXPECT_THROW(FreqToNoteName(f), RuntimeError);
    }
    try {
        FreqToNoteNumber(0);
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), ErrInvalidCall);
    }
}

// Quotes are added only when the text neither starts nor ends with one. So "" becomes a pair of
// quotes, but a single quote mark or text quoted at one end is left as it is.
TEST(NoteConv, QuoteText) {
    const struct {
        const char *text, *quoted;
    } cases[] = {
        {"", "\"\""},       {"a b", "\"a b\""}, {"\"a b\"", "\"a b\""},
        {"\"a b", "\"a b"}, {"a b\"", "a b\""}, {"\"", "\""},
    };
    for (const auto& c : cases) EXPECT_EQ(QuoteText(c.text), c.quoted) << c.text;
}

// The bounds may come in either order. Strict 0 includes the end points and 1 excludes them; in
// the last case -1 also leaves out the end point.
TEST(NoteConv, InRange) {
    const struct {
        double a, x, b;
        qint16 strict;
        bool in;
    } cases[] = {
        {5, 5, 1, 0, true},  {5, 5, 1, 1, false}, {3, 3, 3, 0, true},
        {3, 3, 3, 1, false}, {1, 2, 5, 1, true},  {5, 2, 1, 1, true},
        {1, 6, 5, 0, false}, {1, 0, 5, 0, false}, {1, 1, 5, -1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InRange(c.a, c.x, c.b, c.strict), c.in) << c.a << " " << c.x << " " << c.b;
}

}  // namespace
