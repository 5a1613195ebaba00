// The target pitch and the decoding of pitch-bend arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "PitchBend.h"
#include "PitchScale.h"

TEST(PitchBend, Base64Digits) {
    const struct {
        char c;
        int v;
    } cases[] = {{'A', 0},  {'Z', 25}, {'a', 26}, {'z', 51}, {'0', 52},
                 {'9', 61}, {'+', 62}, {'/', 63}, {'-', 0},  {'#', 0}};
    // Letters A–Z give 0–25, a–z 26–51, digits 52–61, '+' 62 and '/' 63; any other character, such
    // as '-' or '#', gives 0.
    for (const auto& c : cases) EXPECT_EQ(base64_digit(c.c), c.v) << c.c;
}

TEST(PitchBend, DecodesCodesAndRuns) {
    const struct {
        const char* codes;
        std::size_t capacity;
        std::vector<std::int32_t> values;  // the whole capacity
    } cases[] = {
        {"//", 1, {-1}},
        {"gA", 1, {-2048}},
        {"f/", 1, {2047}},
        {"AB#3#", 4, {1, 1, 1, 1}},
        {"#2#", 3, {0, 0, 0}},
        {"ABAC#2#AD", 5, {1, 2, 2, 2, 3}},
        {"AB#9999999#", 3, {1, 1, 1}},  // beyond the capacity: dropped
        {"AB#2", 4, {1, 1, 1, 0}},      // a run without its closing "#" ends the text
        {"A", 2, {0, 0}},               // odd length: 0 for the missing character
        {"AB#x#AC", 3, {1, 2, 0}},      // a count that is not a number repeats nothing
        {"AB#-4#AC", 3, {1, 2, 0}},
    };
    // Two digits make a 12-bit two's-complement value: "//" is 63 · 64 + 63 = 4095, read as -1,
    // and "gA" is 32 · 64 = 2048, read as -2048. "#n#" repeats the previous value n more times,
    // and in every case the whole text counts as consumed.
    for (const auto& c : cases) {
        std::vector<std::int32_t> out(c.capacity, 0);
        EXPECT_EQ(decode_pitch_bends(c.codes, out), std::string_view(c.codes).size());
        EXPECT_EQ(out, c.values) << c.codes;
    }
    // Empty codes into an empty span consume nothing.
    EXPECT_EQ(decode_pitch_bends("", std::span<std::int32_t>()), 0u);
}

TEST(PitchBend, TargetPitchForms) {
    const double avg = 200;
    const struct {
        const char* argument;
        int tenths;
        double hz;
        double percent;
        bool named;
    } cases[] = {
        {"120", 0, 240, 120, false},
        {"0", 0, 200, 100, false},
        {"abc", 0, 200, 100, false},
        {"H4", 0, 200, 100, false},
        {"A4", 0, 440, 220, true},
        {"A4", 10, 440 * std::pow(2.0, 1 / 12.0), 440 * std::pow(2.0, 1 / 12.0) / 2, true},
        {"n360", 0, 440, 220, false},
        {"n0", 0, 200, 100, false},
        {"n901", 0, 200, 100, false},
        {"n-5", 0, 200, 100, false},
    };
    // With an average of 200 Hz, a plain number is a percentage (120 gives 240 Hz). A note name is
    // a frequency, raised by tenths of a semitone (10 tenths give 440 · 2^(1/12)). "n360" names
    // scale index 360, which is 440 Hz. Anything unreadable or out of range, including n0, n901
    // and n-5, falls back to the average.
    for (const auto& c : cases) {
        const TargetPitch p = ReadTargetPitch(c.argument, avg, c.tenths);
        EXPECT_NEAR(p.frequency, c.hz, 1e-9) << c.argument;
        EXPECT_NEAR(p.percent, c.percent, 1e-9) << c.argument;
        EXPECT_EQ(p.fromNoteName, c.named) << c.argument;
    }
}

namespace {

// The unbent target is 100 Hz, so Cents reads each target as its bend in cents from it.
PitchBend SetupBend(std::vector<std::string> args, std::int32_t t, std::int32_t n, std::int32_t o,
                    std::string* text) {
    std::ostringstream out;
    PitchBend bend = SetupPitchBend(args, 100.0, t, n, o, out);
    *text = out.str();
    return bend;
}

double Cents(double hz) { return 1200 * std::log2(hz / 100.0); }

}  // namespace

TEST(PitchBend, EncodedFormStepsByTheTempo) {
    std::string text;
    // Tempo 120 with t 1000 and n 5000 prints split 5 and step 230; the targets hold split + 1
    // points, and the flat code "AA" leaves all six at 100 Hz.
    const PitchBend flat = SetupBend({"!120", "AA"}, 1000, 5000, 0, &text);
    EXPECT_EQ(text, "! split=5 step=230\n");
    EXPECT_EQ(flat.mode, PitchBend::Mode::Step);
    EXPECT_EQ(flat.step, 230);
    ASSERT_EQ(flat.targets.size(), 6u);
    for (const double hz : flat.targets) EXPECT_EQ(hz, 100.0);

    const PitchBend bent = SetupBend({"!120", "ABgA#2#"}, 1000, 5000, 0, &text);
    // "AB" decodes to 1 and "gA" to -2048, which "#2#" repeats through index 3; past the codes,
    // index 4 is unbent.
    EXPECT_NEAR(Cents(bent.targets[0]), 1, 1e-9);
    EXPECT_NEAR(Cents(bent.targets[3]), -2048, 1e-9);
    EXPECT_EQ(bent.targets[4], 100.0);
    // A straight line between neighbouring points.
    EXPECT_NEAR(bent.TargetAt(115, 0, 0), (bent.targets[0] + bent.targets[1]) / 2, 1e-9);
    // A tempo that gives no step keeps 256.
    EXPECT_EQ(SetupBend({"!0", "AA"}, 1000, 5000, 0, &text).step, 256);
    // A huge tempo still gives a step of at least 1.
    EXPECT_EQ(SetupBend({"!1e12", "AA"}, 1000, 5000, 0, &text).step, 1);
}

TEST(PitchBend, ListForms) {
    std::string text;
    // The number before Q is the first point, and the following arguments are the next ones; the
    // points past the list stay at 100 Hz.
    const PitchBend q = SetupBend({"0Q120", "50", "100"}, 1000, 5000, 0, &text);
    EXPECT_EQ(text, "Q split=5 step=230\n");
    EXPECT_NEAR(Cents(q.targets[0]), 0, 1e-9);
    EXPECT_NEAR(Cents(q.targets[1]), 50, 1e-9);
    EXPECT_NEAR(Cents(q.targets[2]), 100, 1e-9);
    EXPECT_EQ(q.targets[3], 100.0);
    EXPECT_NEAR(Cents(SetupBend({"-20Q120", "5"}, 1000, 5000, 0, &text).targets[0]), -20, 1e-9);

    const PitchBend p = SetupBend({"P", "30"}, 1000, 5000, 0, &text);
    // The P form prints only the split and keeps the step at 256; its first point is unbent, and
    // the list starts at the second.
    EXPECT_EQ(text, "P split=4\n");
    EXPECT_EQ(p.step, 256);
    EXPECT_EQ(p.targets[0], 100.0);
    EXPECT_NEAR(Cents(p.targets[1]), 30, 1e-9);

    // Plain values bend input frames counted from the file's start, not from the note.
    const PitchBend plain = SetupBend({"10", "20"}, 1000, 1000, 300, &text);
    EXPECT_EQ(text, " split=6\n");
    EXPECT_EQ(plain.mode, PitchBend::Mode::Frame);
    EXPECT_EQ(plain.count, 6);
    EXPECT_NEAR(Cents(plain.targets[0]), 10, 1e-9);
    EXPECT_NEAR(Cents(plain.targets[1]), 20, 1e-9);
    EXPECT_EQ(plain.targets[2], 100.0);
    // Half-cosine blend: point v at the frame's start, point v + 1 at its end.
    EXPECT_DOUBLE_EQ(plain.TargetAt(0, 0, 1.0), plain.targets[0]);
    EXPECT_DOUBLE_EQ(plain.TargetAt(0, 0, -1.0), plain.targets[1]);
    // Frames outside the list (negative offsets) give the unbent target.
    EXPECT_DOUBLE_EQ(plain.TargetAt(0, -3, 1.0), 100.0);

    // The Q form with no list after it prints nothing and falls back to unbent Frame mode.
    const PitchBend single = SetupBend({"0Q120"}, 1000, 1000, 300, &text);
    EXPECT_EQ(text, "");
    EXPECT_EQ(single.mode, PitchBend::Mode::Frame);
    EXPECT_EQ(single.targets[0], 100.0);
}
