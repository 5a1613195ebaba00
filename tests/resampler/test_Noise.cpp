// Breath noise and the finishing of the note: flags of both builds, mixes, smoothing and normalisation.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "Noise.h"
#include "NoteJob.h"
#include "Resynth.h"

namespace {

using namespace notejob;

// A job whose voice and noise buffers are given, ready for FinishNote.
ResampleJob Finishing(bool warbler, const char* flags, std::vector<double> voice, std::vector<double> noise) {
    ResampleJob job = Job(WhiteNoise(static_cast<int>(voice.size())), 200.0, warbler);
    job.flags = ResamplerFlags(flags);
    job.t = static_cast<int>(voice.size());
    job.voice = std::move(voice);
    job.noise = std::move(noise);
    return job;
}

struct MixCase {
    bool warbler;
    const char* flags;
    double voice, noise;  // weights the mixes give each buffer
    bool message;         // "Bre=" printed
};

class Breath : public testing::TestWithParam<MixCase> {};

// B trades voice against noise before the filter, warbler's b adds the noise again after it. Voice and
// noise sit on alternate samples, so each output sample shows one weight.
TEST_P(Breath, FlagsWeighVoiceAndNoise) {
    const MixCase& c = GetParam();
    std::vector<double> voice(64, 0.0), noise(64, 0.0);
    for (int i = 0; i < 64; i += 2) voice[i] = 1000.0, noise[i + 1] = 1000.0;
    ResampleJob job = Finishing(c.warbler, c.flags, voice, noise);
    std::ostringstream out;
    job.out = &out;
    FinishNote(job);
    EXPECT_NEAR(job.voice[10], 1000.0 * c.voice, 1e-9);
    EXPECT_NEAR(job.voice[11], 1000.0 * c.noise, 1e-9);
    EXPECT_EQ(out.str().find("Bre=") != std::string::npos, c.message) << out.str();
}

INSTANTIATE_TEST_SUITE_P(
    Flags, Breath,
    testing::Values(MixCase{false, "NC0", 1, 1, false}, MixCase{false, "NC0B0", 1, 0, true},
                    MixCase{false, "NC0B25", 1, 0.5, true}, MixCase{false, "NC0B75", 0.5, 1, true},
                    MixCase{false, "NC0B100", 0, 1, true}, MixCase{false, "NC0B50", 1, 1, true},
                    MixCase{false, "NC0B-5", 1, 1, true}, MixCase{false, "NC0B120", 1, 1, true},
                    MixCase{false, "NC0B", 1, 1, false}, MixCase{false, "NC0Bx", 1, 1, true},
                    MixCase{true, "Nc0", 1, 1, false}, MixCase{true, "Nc0B0", 1, 0, true},
                    MixCase{true, "Nc0B100", 0, 1, true}, MixCase{true, "Nc0b30", 1, 1.6, false},
                    MixCase{true, "Nc0b70", 0.6, 1.6, false}, MixCase{true, "Nc0B0b30", 1, 0.6, true},
                    MixCase{true, "Nc0bx", 1, 1, false}, MixCase{true, "Nc0b", 1, 1, false},
                    MixCase{true, "Nc0b50", 1, 2, false}));

struct SmoothCase {
    const char* name;
    bool warbler;
    const char* flags;
    std::vector<double> response;  // samples 97 to 103 around an impulse of 1 at 100
};

class Smoothing : public testing::TestWithParam<SmoothCase> {};

// Impulse responses of the smoothing and low-pass flags of each build.
TEST_P(Smoothing, ImpulseResponse) {
    const SmoothCase& c = GetParam();
    std::vector<double> voice(200, 0.0);
    voice[100] = 1.0;
    ResampleJob job = Finishing(c.warbler, c.flags, voice, std::vector<double>(200, 0.0));
    FinishNote(job);
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(job.voice[97 + i], c.response[i], 1e-12) << "sample " << 97 + i;
}

const double kC = std::sqrt(0.5);  // h50 and H50
INSTANTIATE_TEST_SUITE_P(
    Flags, Smoothing,
    testing::Values(
        // resampler: one recursive pass, the left neighbour already smoothed; default weight 50 %.
        SmoothCase{"resampler_default", false, "N", {0, 0, 0.125, 0.765625, 0.095703125, 0.011962890625, 0.001495361328125}},
        SmoothCase{"resampler_C100", false, "NC100", {0, 0, 0.25, 0.5625, 0.140625, 0.03515625, 0.0087890625}},
        SmoothCase{"resampler_C_without_number", false, "NC", {0, 0, 0.00125, 0.9975015625, 0.001246876953125, 1.55859619140625e-06, 1.9482452392578125e-09}},
        SmoothCase{"resampler_h_turns_smoothing_off", false, "Nh", {0, 0, 0, 1, 0, 0, 0}},
        SmoothCase{"resampler_h50", false, "Nh50", {0, 0, 0, 1 - kC, (1 - kC) * kC, (1 - kC) * kC * kC, (1 - kC) * kC * kC * kC}},
        SmoothCase{"resampler_H50", false, "NC0H50", {0, 0, 0, 1 - kC, (1 - kC) * kC, (1 - kC) * kC * kC, (1 - kC) * kC * kC * kC}},
        SmoothCase{"resampler_h_negative", false, "Nh-20", {0, 0, 0, 1, 0, 0, 0}},
        // warbler: c before the filter, C, D, E after it, each over its distance, not recursive.
        SmoothCase{"warbler_default_c", true, "N", {0, 0, 0.125, 0.75, 0.125, 0, 0}},
        SmoothCase{"warbler_c100", true, "Nc100", {0, 0, 0.25, 0.5, 0.25, 0, 0}},
        SmoothCase{"warbler_C100", true, "Nc0C100", {0, 0, 0.25, 0.5, 0.25, 0, 0}},
        SmoothCase{"warbler_D40", true, "Nc0D40", {0, 0.1, 0, 0.8, 0, 0.1, 0}},
        SmoothCase{"warbler_E100", true, "Nc0E100", {0.25, 0, 0, 0.5, 0, 0, 0.25}},
        SmoothCase{"warbler_C_without_number", true, "Nc0C", {0, 0, 0, 1, 0, 0, 0}},
        SmoothCase{"warbler_D_above_100", true, "Nc0D250", {0, 0.25, 0, 0.5, 0, 0.25, 0}},
        SmoothCase{"warbler_h50", true, "Nh50", {0, 0, 0, 1 - kC, (1 - kC) * kC, (1 - kC) * kC * kC, (1 - kC) * kC * kC * kC}},
        SmoothCase{"warbler_H50", true, "Nc0H50", {0, 0, 0, 1 - kC, (1 - kC) * kC, (1 - kC) * kC * kC, (1 - kC) * kC * kC * kC}}),
    [](const auto& info) { return std::string(info.param.name); });

struct NormaliseCase {
    const char* name;
    std::vector<double> values;
    double peak, strength, volume;
    std::vector<std::int16_t> expected;
};

class Normalising : public testing::TestWithParam<NormaliseCase> {};

TEST_P(Normalising, ScalesClipsAndTruncates) {
    const NormaliseCase& c = GetParam();
    EXPECT_EQ(Noise::Normalise(c.values, static_cast<int>(c.values.size()), c.peak, c.strength, c.volume), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Normalising,
    testing::Values(
        // 16384 / 1000 x 0.86 + 0.14 = 14.23024
        NormaliseCase{"default_strength", {1000, -1000, 10.5}, 1000, 0.86, 1.0, {14230, -14230, 149}},
        NormaliseCase{"full_strength_lands_on_half_scale", {2000, -1000}, 2000, 1.0, 1.0, {16384, -8192}},
        NormaliseCase{"no_strength_keeps_values", {2000, -1000.7}, 2000, 0.0, 1.0, {2000, -1000}},
        NormaliseCase{"volume_factor", {2000}, 2000, 1.0, 0.5, {8192}},
        NormaliseCase{"clipped_symmetrically", {4000, -4000}, 2000, 1.0, 1.0, {32767, -32767}},
        NormaliseCase{"silent_note", {0, 0}, 0, 0.86, 1.0, {0, 0}},
        NormaliseCase{"not_a_number_is_silence", {std::nan(""), 1000}, 1000, 1.0, 1.0, {0, 16384}},
        NormaliseCase{"infinite_peak", {1000}, INFINITY, 0.86, 1.0, {1000}}),
    [](const auto& info) { return std::string(info.param.name); });

struct StrengthCase {
    const char* flags;
    bool warbler;
    int expectedPeak;
};

class Strength : public testing::TestWithParam<StrengthCase> {};

// warbler's P sets how far the peak moves to half scale; resampler always uses 86 %.
TEST_P(Strength, PeakAfterNormalisation) {
    const StrengthCase& c = GetParam();
    std::vector<double> voice(100, 0.0);
    voice[50] = 4000.0;
    ResampleJob job = Finishing(c.warbler, c.flags, voice, std::vector<double>(100, 0.0));
    EXPECT_EQ(FinishNote(job)[50], c.expectedPeak);
}

INSTANTIATE_TEST_SUITE_P(Flags, Strength,
                         testing::Values(StrengthCase{"Nc0", true, 14650}, StrengthCase{"Nc0P", true, 14650},
                                         StrengthCase{"Nc0P100", true, 16384}, StrengthCase{"Nc0P150", true, 16384},
                                         StrengthCase{"Nc0P0", true, 4000}, StrengthCase{"Nc0P50", true, 10192},
                                         StrengthCase{"NC0P0", false, 14650}));

struct SettingsCase {
    const char* name;
    bool warbler;
    const char* flags;
    const char* line;  // "" when the filter does not run
};

class FilterSettings : public testing::TestWithParam<SettingsCase> {};

// F, K, L, f and g as the formant filter gets them, for a 440 Hz note from a 200 Hz source.
TEST_P(FilterSettings, MessageShowsTheValues) {
    const SettingsCase& c = GetParam();
    ResampleJob job = Finishing(c.warbler, c.flags, Sine(3000, 440.0), std::vector<double>(3000, 0.0));
    job.targetFrequency = job.bend.frequency = 440.0;
    std::ostringstream out;
    job.out = &out;
    FinishNote(job);
    const std::string text = out.str();
    if (*c.line == '\0') {
        EXPECT_EQ(text.find("filter"), std::string::npos) << text;
        EXPECT_EQ(text.find("フィルタ中"), std::string::npos) << text;
        return;
    }
    EXPECT_NE(text.find(std::string(c.line) + " \nフィルタ中\n"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Flags, FilterSettings,
    testing::Values(
        SettingsCase{"defaults", false, "", "filter low=1376.000Hz factor=8 gen=1.00 fce=1.00"},
        SettingsCase{"F5", false, "F5", "filter low=2236.000Hz factor=13 gen=1.00 fce=1.00"},
        SettingsCase{"K2_from_the_average", false, "K2", "filter low=344.000Hz factor=2 gen=1.00 fce=1.00"},
        SettingsCase{"K_keeps_the_factor", false, "K", "filter low=516.000Hz factor=3 gen=1.00 fce=1.00"},
        SettingsCase{"L12", false, "F5L12", "filter low=2064.000Hz factor=12 gen=1.00 fce=1.00"},
        SettingsCase{"L_capped_at_17", false, "L30", "filter low=2924.000Hz factor=17 gen=1.00 fce=1.00"},
        SettingsCase{"L_without_number", false, "L", "filter low=1376.000Hz factor=8 gen=1.00 fce=1.00"},
        SettingsCase{"g50", false, "g50", "filter low=1376.000Hz factor=8 gen=1.78 fce=1.00"},
        SettingsCase{"g_clamped", false, "g-300", "filter low=1376.000Hz factor=8 gen=0.32 fce=1.00"},
        SettingsCase{"f50", false, "f50", "filter low=1376.000Hz factor=8 gen=1.00 fce=0.50"},
        SettingsCase{"f_without_number", false, "f", "filter low=1376.000Hz factor=8 gen=1.00 fce=0.01"},
        SettingsCase{"N_skips_the_filter", false, "N", ""},
        SettingsCase{"warbler_capped", true, "", "filter low=731.000Hz factor=17 gen=1.00 fce=1.00"},
        SettingsCase{"warbler_F1", true, "F1", "filter low=430.000Hz factor=10 gen=1.00 fce=1.00"},
        SettingsCase{"warbler_N", true, "N", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The breath noise of a run: Y sets its level after the fixed part, g its read speed; a steady periodic
// input leaves almost none, a noisy one plenty.
TEST(BreathNoise, LevelFollowsYAndTheInput) {
    const auto noiseRms = [](const std::vector<double>& input, const char* flags) {
        ResampleJob job = Job(input, 200.0);
        job.flags = ResamplerFlags(flags);
        job.targetFrequency = job.bend.frequency = 260.0;
        Resynthesize(job);
        return Rms(job.noise, 3000, 17000);
    };
    const std::vector<double> noisy = WhiteNoise(20000);
    const double full = noiseRms(noisy, "");
    EXPECT_GT(full, 500.0);
    EXPECT_LT(noiseRms(Sine(20000, 200.0), ""), full * 0.01);
    const std::pair<const char*, double> levels[] = {{"Y50", 0.5}, {"Y", 0.01}, {"Y0", 0.0}, {"Y150", 1.0}, {"Y-5", 0.0}};
    for (const auto& [flags, level] : levels) EXPECT_NEAR(noiseRms(noisy, flags), full * level, full * 1e-9) << flags;
    EXPECT_GT(std::fabs(noiseRms(noisy, "g60") - full), full * 0.01) << "g changes the delay sweep";
}

struct SpeedCase {
    const char* flags;
    double timeFactor;
    bool warbler;
    bool still;  // noise read speed equal to the read rate
};

class NoiseSpeed : public testing::TestWithParam<SpeedCase> {};

// g sets the noise read speed 10^(-g/200): where it equals the read rate of the stretch, the delays
// stand still at 0 and the noise is half the input minus the input one period later.
TEST_P(NoiseSpeed, DelaysStandStillAtTheReadRate) {
    const SpeedCase& c = GetParam();
    const double hz = 310.0, period = 44100.0 / 200.0;
    ResampleJob job = Job(Sine(30000, hz), 200.0, c.warbler);
    job.flags = ResamplerFlags(c.flags);
    job.timeFactor = c.timeFactor;
    job.t = static_cast<int>(30000 * c.timeFactor) - 1000;
    Resynthesize(job);
    double worst = 0.0;
    for (int o = 2000; o < job.t - 2000; ++o) {
        const double u = o / c.timeFactor, w = 2 * std::numbers::pi * hz / kRate;
        const double expected = 4000.0 * (std::sin(w * u) - std::sin(w * (u + period)));
        worst = std::max(worst, std::fabs(job.noise[o] - expected));
    }
    if (c.still) {
        EXPECT_LT(worst, 20.0) << c.flags;
    } else {
        EXPECT_GT(worst, 800.0) << c.flags;
    }
}

INSTANTIATE_TEST_SUITE_P(Flags, NoiseSpeed,
                         testing::Values(SpeedCase{"", 1.0, false, true}, SpeedCase{"g-60", 1.0 / std::pow(10.0, 0.3), false, true},
                                         SpeedCase{"g100", std::pow(10.0, 0.5), true, true},
                                         SpeedCase{"g300", std::pow(10.0, 0.5), false, true},
                                         SpeedCase{"", std::pow(10.0, 0.5), false, false},
                                         SpeedCase{"g40", 1.0, true, false}));

// With a fixed part over 60 ms and Y0 the breath stays full in the consonant and fades out over
// 20 ms from 60 ms before the fixed part's end.
TEST(BreathNoise, FadesToTheFloorBeforeTheEndOfTheFixedPart) {
    ResampleJob job = Job(WhiteNoise(30000), 200.0);
    job.flags = ResamplerFlags("Y0");
    job.fixedIn = job.fixedOut = 8820;
    job.timeFactor = 1.5;
    job.t = static_cast<int>((job.n - job.fixedIn) * 1.5 + job.fixedIn);
    Resynthesize(job);
    EXPECT_GT(Rms(job.noise, 1000, 8820 - 2646), 500.0);
    EXPECT_GT(Rms(job.noise, 8820 - 2646, 8820 - 2205), Rms(job.noise, 8820 - 2205, 8820 - 1764));
    for (int i = 8820 - 1764; i < job.t; ++i) ASSERT_EQ(job.noise[i], 0.0) << i;
}

}  // namespace
