// Pitch analysis of test signals made here: voiced frames must land within 20 cents of the true pitch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <random>
#include <sstream>
#include <vector>

#include "PitchAnalysis.h"
#include "WavFile.h"

namespace {

constexpr int kRate = 44100;

// Pitch (Hz) at a time in seconds.
using PitchCurve = std::function<double(double)>;

struct Signal {
    std::vector<double> samples;
    PitchCurve pitch;  // empty: no pitch anywhere
};

ResampleJob JobFor(const std::vector<double>& samples) {
    ResampleJob job;
    job.rate = kRate;
    job.channels = 1;
    job.sampleCount = static_cast<std::int32_t>(samples.size());
    job.samples.assign(samples.size() + kSamplePad, 0);
    for (std::size_t i = 0; i < samples.size(); ++i)
        job.samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(samples[i], -32768.0, 32767.0)));
    job.scale = build_pitch_scale(kRate, 3072);
    return job;
}

// A sawtooth following the pitch curve.
Signal Sawtooth(double seconds, PitchCurve pitch, double level = 12000) {
    Signal s{std::vector<double>(static_cast<std::size_t>(seconds * kRate)), pitch};
    double phase = 0;
    for (std::size_t i = 0; i < s.samples.size(); ++i) {
        s.samples[i] = level * 2 * (phase - 0.5);
        phase += pitch(static_cast<double>(i) / kRate) / kRate;
        phase -= std::floor(phase);
    }
    return s;
}

// Two-pole resonator, as formants of a vocal tract.
void Resonate(std::vector<double>& x, double centre, double bandwidth) {
    const double r = std::exp(-std::numbers::pi * bandwidth / kRate);
    const double a1 = 2 * r * std::cos(2 * std::numbers::pi * centre / kRate), a2 = -r * r;
    const double gain = 1 - r;
    double y1 = 0, y2 = 0;
    for (double& v : x) {
        const double y = gain * v + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        v = y;
    }
}

// An "a" vowel: a glottal pulse train through three formants, scaled to a singing level.
Signal Vowel(double seconds, PitchCurve pitch) {
    Signal s{std::vector<double>(static_cast<std::size_t>(seconds * kRate)), pitch};
    double phase = 0;
    for (std::size_t i = 0; i < s.samples.size(); ++i) {
        // Rosenberg-like pulse: open phase rising and falling, then closed.
        s.samples[i] =
            phase < 0.6 ? std::sin(std::numbers::pi * phase / 0.6) * std::sin(std::numbers::pi * phase / 0.6)
                        : 0.0;
        phase += pitch(static_cast<double>(i) / kRate) / kRate;
        phase -= std::floor(phase);
    }
    for (std::size_t i = s.samples.size() - 1; i > 0; --i) s.samples[i] -= s.samples[i - 1];
    for (auto [centre, bandwidth] : {std::pair{700.0, 130.0}, {1220.0, 70.0}, {2600.0, 160.0}})
        Resonate(s.samples, centre, bandwidth);
    const double peak = std::abs(*std::max_element(
        s.samples.begin(), s.samples.end(), [](double a, double b) { return std::abs(a) < std::abs(b); }));
    for (double& v : s.samples) v *= 12000 / peak;
    return s;
}

// Pink noise from white noise through a sum of first-order low-passes.
Signal PinkNoise(double seconds) {
    Signal s{std::vector<double>(static_cast<std::size_t>(seconds * kRate)), {}};
    std::mt19937 random(11);
    double b0 = 0, b1 = 0, b2 = 0;
    for (double& v : s.samples) {
        const double white = static_cast<double>(random()) / random.max() * 2 - 1;
        b0 = 0.99765 * b0 + white * 0.0990460;
        b1 = 0.96300 * b1 + white * 0.2965164;
        b2 = 0.57000 * b2 + white * 1.0526913;
        v = (b0 + b1 + b2 + white * 0.1848) * 3000;
    }
    return s;
}

double Cents(double f, double reference) { return 1200 * std::log2(f / reference); }

struct Accuracy {
    int frames = 0, voiced = 0, within = 0, octaveErrors = 0;
    double lowest = 1e9, highest = 0;  // of the true pitch
};

// Frame r is compared with the true pitch at its middle; the spare last frame is left out.
Accuracy Measure(const Signal& signal, const FrqTable& table) {
    Accuracy a;
    a.frames = table.Frames() - 1;
    const double end = (signal.samples.size() - 1.0) / kRate;
    for (int r = 0; r < a.frames; ++r) {
        const double truth = signal.pitch(std::min((r * 256.0 + 128) / kRate, end));
        a.lowest = std::min(a.lowest, truth);
        a.highest = std::max(a.highest, truth);
        if (table.frequencies[r] == 55.0) continue;
        ++a.voiced;
        const double cents = std::abs(Cents(table.frequencies[r], truth));
        a.within += cents <= 20;
        a.octaveErrors += cents >= 600;
    }
    return a;
}

TEST(PitchAccuracy, VoicedFramesFollowTheTruePitch) {
    const auto steady = [](double f) { return [f](double) { return f; }; };
    const auto glide = [](double from, double to) {
        return [=](double t) { return from * std::pow(to / from, t); };
    };
    struct Case {
        const char* what;
        Signal signal;
    } cases[] = {
        {"sawtooth 220 Hz", Sawtooth(0.5, steady(220))},
        {"vowel 150 Hz", Vowel(0.5, steady(150))},
        {"vowel gliding from 150 to 200 Hz in a second", Vowel(1.0, glide(150, 200))},
        {"sawtooth gliding from 250 to 200 Hz in a second", Sawtooth(1.0, glide(250, 200))},
    };
    for (const Case& c : cases) {
        const FrqTable table = AnalysePitch(JobFor(c.signal.samples));
        const Accuracy a = Measure(c.signal, table);
        EXPECT_GE(a.voiced, a.frames * 9 / 10) << c.what;
        EXPECT_GE(a.within, a.voiced * 95 / 100) << c.what << ": " << a.within << " of " << a.voiced;
        EXPECT_EQ(a.octaveErrors, 0) << c.what;
        // The average weighs loud and steady frames more, so a glide's lies somewhere along it.
        if (a.lowest == a.highest) {
            EXPECT_LE(std::abs(Cents(table.average, a.lowest)), 10)
                << c.what << ": average " << table.average;
        } else {
            EXPECT_GT(table.average, a.lowest) << c.what;
            EXPECT_LT(table.average, a.highest) << c.what;
        }
    }
}

TEST(PitchAccuracy, PinkNoiseHasNoPitch) {
    const FrqTable table = AnalysePitch(JobFor(PinkNoise(0.5).samples));
    EXPECT_EQ(std::count(table.frequencies.begin(), table.frequencies.end(), 55.0), table.Frames());
    EXPECT_EQ(table.average, 55.0);
}

}  // namespace
