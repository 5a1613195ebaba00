// The resynthesis loop: time map, pitch shift, modulation, the A and W flags, and reads around low voices.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "NoteJob.h"
#include "Resynth.h"

namespace {

using namespace notejob;

// At the source's own pitch and speed the delay never moves, so the voice is the input read at whole
// positions: the samples themselves, from the offset on, and 0 past the data.
TEST(Resynth, UnchangedNoteIsTheInputFromTheOffset) {
    const std::vector<double> input = Harmonics(6000, 200.0);
    for (int offset : {0, 100}) {
        ResampleJob job = Job(input, 200.0);
        job.o = offset;
        Resynthesize(job);
        ASSERT_GE(job.voice.size(), std::size_t(job.t));
        for (int i = 0; i < job.t; ++i) {
            const double expected = i + offset < 6000 ? job.samples[i + offset] : 0.0;
            ASSERT_NEAR(job.voice[i], expected, 1e-6) << "offset " << offset << " sample " << i;
        }
    }
}

struct ShiftCase {
    const char* name;
    int inputRate;
    double source, target, timeFactor;
};

class PitchAndTime : public testing::TestWithParam<ShiftCase> {};

// The note sounds at the target whatever the stretch and the input's rate, and lasts t samples.
TEST_P(PitchAndTime, NoteSoundsAtTheTargetForItsLength) {
    const ShiftCase& c = GetParam();
    const int count = c.inputRate / 2;
    std::vector<double> input(count);
    for (int i = 0; i < count; ++i) input[i] = 8000 * std::sin(2 * std::numbers::pi * c.source * i / c.inputRate);
    ResampleJob job = Job(input, c.source);
    job.rate = c.inputRate;
    job.q = c.inputRate / 44100.0;
    job.targetFrequency = job.bend.frequency = c.target;
    job.timeFactor = c.timeFactor;
    job.t = static_cast<int>(count * c.timeFactor / job.q + 0.5);
    Resynthesize(job);
    const double hz = ZeroCrossingHz(job.voice, job.t / 4, job.t * 3 / 4);
    EXPECT_NEAR(1200 * std::log2(hz / c.target), 0.0, 3.0) << hz << " Hz";
    EXPECT_GT(Rms(job.voice, job.t - 2000, job.t - 1000), 2000.0) << "the note lasts to its end";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PitchAndTime,
    testing::Values(ShiftCase{"fifth_up", 44100, 200, 300, 1}, ShiftCase{"fourth_down", 44100, 200, 150, 1},
                    ShiftCase{"octave_up_compressed", 44100, 220, 440, 0.5},
                    ShiftCase{"stretched_twice", 44100, 200, 200, 2},
                    ShiftCase{"half_rate_input", 22050, 200, 250, 1},
                    ShiftCase{"double_rate_input", 88200, 300, 200, 1.5}),
    [](const auto& info) { return std::string(info.param.name); });

// The consonant plays at its own speed up to 128 samples before the end of the fixed part; after the
// 255-sample turn the rest is stretched, at the same pitch.
TEST(Resynth, FixedPartKeepsItsSpeedAndTheRestIsStretched) {
    const std::vector<double> input = Harmonics(22050, 200.0);
    ResampleJob job = Job(input, 200.0);
    job.o = 50;
    job.n = 20000;
    job.fixedIn = job.fixedOut = 4410;
    job.timeFactor = 1.5;
    job.t = static_cast<int>((job.n - job.fixedIn) * 1.5 + job.fixedIn + 0.5);
    Resynthesize(job);
    for (int i = 0; i < 4410 - 128; ++i) ASSERT_NEAR(job.voice[i], job.samples[i + 50], 1e-6) << i;
    const std::vector<double> stretched(job.voice.begin() + 6000, job.voice.begin() + job.t);
    EXPECT_NEAR(ZeroCrossingHz(stretched, 0, stretched.size() - 500), 200.0, 1.0);
    EXPECT_GT(Rms(job.voice, job.t - 1000, job.t), 1000.0);
}

// A source whose pitch wobbles: with modulation 100 the note keeps the wobble (it follows the target
// relative to the average), with 0 it is flat at the target.
TEST(Resynth, ModulationDecidesHowMuchOfTheSourceMovementStays) {
    const int count = 44100;
    const auto pitch = [](double i) { return 200.0 * std::pow(2.0, 50.0 / 1200 * std::sin(2 * std::numbers::pi * 3 * i / 44100)); };
    std::vector<double> input(count);
    double phase = 0;
    for (int i = 0; i < count; ++i) {
        input[i] = 8000 * std::sin(phase);
        phase += 2 * std::numbers::pi * pitch(i) / 44100;
    }
    const auto spreadCents = [](const std::vector<double>& x) {
        double lo = 1e9, hi = 0;
        for (std::size_t from = 4410; from + 2205 < 40000; from += 1102) {
            const double hz = ZeroCrossingHz(x, from, from + 2205);
            lo = std::min(lo, hz);
            hi = std::max(hi, hz);
        }
        return 1200 * std::log2(hi / lo);
    };
    double spread[2];
    for (int m = 0; m < 2; ++m) {
        ResampleJob job = Job(input, 200.0);
        for (std::size_t v = 0; v < job.frameFrequencies.size(); ++v) job.frameFrequencies[v] = pitch(256.0 * v);
        job.targetFrequency = job.bend.frequency = 300.0;
        job.modulation = m == 0 ? 0.0 : 100.0;
        Resynthesize(job);
        spread[m] = spreadCents(job.voice);
    }
    EXPECT_LT(spread[0], 10.0);
    EXPECT_GT(spread[1], 60.0);
}

// Flag A delays the read by its milliseconds: on a steady periodic input the voice is the input that
// many samples later.
TEST(Resynth, StartDelayShiftsTheRead) {
    const std::vector<double> input = Sine(8820, 200.0);
    ResampleJob job = Job(input, 200.0);
    job.flags = ResamplerFlags("A1");
    Resynthesize(job);
    for (int i = 1000; i < 8000; i += 37) {
        EXPECT_NEAR(job.voice[i], 8000 * std::sin(2 * std::numbers::pi * 200.0 * (i + 44.1) / 44100), 30.0) << i;
    }
}

struct SawCase {
    const char* name;
    bool warbler;
    const char* flags;
    bool saw;
};

class SawWave : public testing::TestWithParam<SawCase> {};

// warbler's W replaces the voice by a saw of +-16384 at the target, silent where neither neighbouring
// frame has pitch; the other build ignores the letter.
TEST_P(SawWave, ReplacesTheVoiceOnlyInWarbler) {
    const SawCase& c = GetParam();
    const std::vector<double> input = Sine(25600, 200.0);
    ResampleJob job = Job(input, 200.0, c.warbler);
    for (std::size_t v = 50; v < job.frameFrequencies.size(); ++v) job.frameFrequencies[v] = 55.0;
    job.targetFrequency = job.bend.frequency = 441.0;
    job.flags = ResamplerFlags(c.flags);
    Resynthesize(job);
    if (!c.saw) {
        ResampleJob plain = Job(input, 200.0, c.warbler);
        plain.frameFrequencies = job.frameFrequencies;
        plain.targetFrequency = plain.bend.frequency = 441.0;
        Resynthesize(plain);
        EXPECT_EQ(job.voice, plain.voice);
        return;
    }
    double lo = 0, hi = 0;
    for (int i = 0; i < 49 * 256; ++i) lo = std::min(lo, job.voice[i]), hi = std::max(hi, job.voice[i]);
    EXPECT_NEAR(lo, -16384, 400);
    EXPECT_NEAR(hi, 16384, 400);
    EXPECT_NEAR(ZeroCrossingHz(job.voice, 0, 49 * 256), 441.0, 1.0);
    for (int i = 51 * 256; i < job.t; ++i) ASSERT_EQ(job.voice[i], 0.0) << i;
}

INSTANTIATE_TEST_SUITE_P(Builds, SawWave,
                         testing::Values(SawCase{"warbler", true, "W", true},
                                         SawCase{"resampler", false, "W", false},
                                         SawCase{"warbler_without_W", true, "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LowVoiceCase {
    const char* name;
    double avg;
    double frames;
};

class LowVoices : public testing::TestWithParam<LowVoiceCase> {};

// On a constant input the input minus itself one period later is 0 wherever the reads fall inside the
// data; a block too narrow for a long period and the noise delays would read zeros there instead. The
// stretch makes the noise delays sweep their whole periods.
TEST_P(LowVoices, NoiseTapsReadInsideTheBlock) {
    const LowVoiceCase& c = GetParam();
    const std::vector<double> input(30000, 1000.0);
    ResampleJob job = Job(input, c.avg);
    job.frameFrequencies.assign(job.frameFrequencies.size(), c.frames);
    job.targetFrequency = job.bend.frequency = c.avg * 1.5;
    job.timeFactor = 2.0;
    job.t = 60000;
    Resynthesize(job);
    const int reach = static_cast<int>(44100.0 / std::min(c.avg, c.frames) + 44100.0 / 55.0) + 300;
    for (int i = 2 * reach; i < 2 * (30000 - reach); ++i) {
        ASSERT_NEAR(job.noise[i], 0.0, 1e-6) << i;
        ASSERT_NEAR(job.voice[i], 1000.0, 1e-6) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LowVoices,
                         testing::Values(LowVoiceCase{"unvoiced", 55.0, 55.0},
                                         LowVoiceCase{"low_60Hz", 60.0, 60.0},
                                         LowVoiceCase{"average_below_the_mark", 40.0, 55.0},
                                         LowVoiceCase{"very_low_average", 12.0, 55.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Inputs and values the loop must survive with finite output and without hanging.
TEST(Resynth, OddInputsGiveFiniteNotes) {
    struct Case {
        const char* name;
        std::vector<double> input;
        double avg;
        const char* flags;
        double target;
    };
    const std::vector<Case> cases = {
        {"silent", std::vector<double>(5000, 0.0), 200, "", 300},
        {"very_short", Sine(40, 200), 200, "", 300},
        {"average_zero", Sine(5000, 200), 0.0, "", 300},
        {"average_not_a_number", Sine(5000, 200), std::nan(""), "", 300},
        {"huge_start_delay", Sine(5000, 200), 200, "A1e15", 300},
        {"target_zero", Sine(5000, 200), 200, "", 0.0},
        {"target_huge", Sine(5000, 200), 200, "", 1e12},
    };
    for (const Case& c : cases) {
        ResampleJob job = Job(c.input, c.avg);
        job.flags = ResamplerFlags(c.flags);
        job.targetFrequency = job.bend.frequency = c.target;
        Resynthesize(job);
        ASSERT_GE(job.voice.size(), std::size_t(job.t)) << c.name;
        for (int i = 0; i < job.t; ++i) {
            ASSERT_TRUE(std::isfinite(job.voice[i]) && std::isfinite(job.noise[i])) << c.name << " " << i;
        }
    }
}

}  // namespace
