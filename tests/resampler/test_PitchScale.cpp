// The pitch scale, note names and the scale-band spectral measurements.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "PitchScale.h"

// The scale has 120 steps per octave from 55 Hz, so step k is 55 · 2^(k/120). The window shrinks
// with the square root of frequency: 2048 at 55 Hz and 44100, 2048 / √2 ≈ 1448 an octave up, and
// 2048 / 2^3.75 ≈ 152 at step 900.
TEST(PitchScale, FrequenciesAndWindows) {
    const PitchScale scale = build_pitch_scale(44100, 3072);
    const struct {
        int k;
        double hz;
        int window;
    } cases[] = {{0, 55.0, 2048}, {120, 110.0, 1448}, {360, 440.0, 724}, {900, 55 * std::pow(2.0, 7.5), 152}};
    for (const auto& c : cases) {
        EXPECT_NEAR(scale.frequency[c.k], c.hz, 1e-9) << c.k;
        EXPECT_EQ(scale.window[c.k], c.window) << c.k;
    }
    // A window spans the same time at any rate, up to the cap.
    EXPECT_EQ(build_pitch_scale(88200, 3072).window[360], 1448);
    // At 88200 the lowest window would be 4096, but it is capped at 3072.
    EXPECT_EQ(build_pitch_scale(88200, 3072).window[0], 3072);
    EXPECT_EQ(build_pitch_scale(22050, 3072).window[120], 724);
    EXPECT_EQ(build_pitch_scale(44100, 1000).window[0], 1000);
}

TEST(PitchScale, NearestIndex) {
    const struct {
        double hz;
        int k;
    } cases[] = {{55.0, 0},    {30.0, 0},    {-5.0, 0}, {440.0, 360},
                 {441.0, 360}, {10000.0, 0}, {NAN, 0},  {261.6256, 270}};
    // The index is the nearest step, so 441 Hz rounds to 360. Frequencies below 55 Hz, zero or
    // negative values, NaN and 10000 Hz all give 0.
    for (const auto& c : cases) EXPECT_EQ(nearest_scale_index(c.hz), c.k) << c.hz;
    // A frequency just below a step still maps to that step, so the index is rounded, not
    // truncated.
    EXPECT_EQ(nearest_scale_index(ScaleFrequency(101) - 0.01), 101);
}

TEST(PitchScale, NoteNameToFrequency) {
    const struct {
        const char* text;
        int offset;
        double hz;
    } cases[] = {{"A4", 0, 440.0},
                 {"C4", 0, 261.6255653},
                 {"A4", 10, 466.1637615},
                 {"C#4", 0, ScaleFrequency(280)},
                 {"Db4", 0, ScaleFrequency(280)},
                 {"C-1", 0, 8.1757989},
                 {"H4", 0, 0},
                 {"C", 0, 0},
                 {"C#", 0, 0},
                 {"A9", 0, 0},
                 {"a4", 0, 0},
                 {"Cx", 0, 0}};
    // Sharp and flat spellings land on the same step (C#4 and Db4 are both 280). Names using H,
    // without an octave, at octave 9, in lower case or with an unknown accidental give 0.
    for (const auto& c : cases) EXPECT_NEAR(note_name_to_freq(c.text, c.offset), c.hz, 1e-6) << c.text;
    // Octave -2 is accepted and gives a frequency below the scale's 55 Hz floor.
    const double low = note_name_to_freq("Ab-2", 0);
    EXPECT_GT(low, 0.0);
    EXPECT_LT(low, 55.0);
}

TEST(PitchScale, FrequencyToNoteName) {
    const struct {
        double hz;
        const char* name;
    } cases[] = {{440.0, "A4"},
                 {450.0, "A4 +0.4"},
                 {261.63, "C4"},
                 {255.65, "C4 -0.4"},
                 {55.0, "A1"},
                 {20.0, "A1"},
                 {ScaleFrequency(266), "C4 -0.4"},
                 {ScaleFrequency(269), "C4 -0.1"},
                 {ScaleFrequency(275), "C4 +0.5"},
                 {ScaleFrequency(281), "C#4 +0.1"}};
    // Each semitone is 10 steps, so a step's offset from the nearest note shows in tenths: step
    // 266 is 4 steps below C4 at 270, giving "C4 -0.4". An offset of 0 is not printed, and 20 Hz
    // clamps to A1, the bottom of the scale.
    for (const auto& c : cases) EXPECT_EQ(freq_to_note_name(c.hz), c.name) << c.hz;
}

TEST(PitchScale, BandMagnitudesPeakAtTheSignalsPitch) {
    const PitchScale scale = build_pitch_scale(44100, 3072);
    std::vector<double> x(3072);
    for (int i = 0; i < 3072; ++i) x[i] = 1000 * std::sin(2 * std::numbers::pi * 220.0 * i / 44100);
    std::vector<double> m(kPitchScaleSize, 0.0);
    double largest = 0;
    // Only bands 200 to 279 are measured; the return value is half their sum, and largest receives
    // the biggest one.
    const double half = dft_magnitudes_scaled(m.data(), x.data(), 3072, scale, 200, 280, 44100, largest);
    double sum = 0;
    int top = 200;
    for (int k = 200; k < 280; ++k) {
        sum += m[k];
        if (m[k] > m[top]) top = k;
    }
    // 220 Hz is 55 · 2², two octaves up, at step 240.
    EXPECT_EQ(top, 240);  // 220 Hz
    EXPECT_DOUBLE_EQ(largest, m[240]);
    EXPECT_DOUBLE_EQ(half, sum / 2);
    double peak = 0;
    EXPECT_EQ(find_peak_in_band(m.data(), 200, 280, 0.2 * largest, peak), 240);
    EXPECT_DOUBLE_EQ(peak, m[240]);
}

TEST(PitchScale, PeakSearchFindsTheTopOfTheFirstRisingRun) {
    const struct {
        const char* name;
        std::vector<double> m;
        int lo;
        double threshold;
        int peak;
    } cases[] = {
        {"only falling", {9, 8, 7, 6, 5}, 0, 1, 0},
        {"first rising run wins", {0, 5, 7, 3, 0, 9, 10, 2}, 0, 1, 2},
        {"run ends below threshold", {0, 5, 6, 0.5, 9, 2}, 0, 1, 2},
        {"highest value first in band", {1, 9, 4, 2}, 1, 1, 0},
        {"rise from inside the band", {0, 2, 3, 9, 4}, 1, 1, 3},
        {"below threshold", {0, 1, 2, 1}, 0, 5, 0},
    };
    // The result is the top of the first rise that starts inside the band and reaches the
    // threshold, even when a higher peak follows. A band that only falls from lo, or never reaches
    // the threshold, gives 0.
    for (const auto& c : cases) {
        double value = -1;
        EXPECT_EQ(find_peak_in_band(c.m.data(), c.lo, static_cast<int>(c.m.size()), c.threshold, value),
                  c.peak)
            << c.name;
    }
}
