// The autocorrelation pitch estimate: peak runs, the choice of the fundamental, and whole windows.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "PitchAnalysisAutocorr.h"

// Lets gtest print a peak as (frequency, value) in failure messages; it is found by
// argument-dependent lookup, which is why it sits outside the anonymous namespace.
void PrintTo(const AutocorrPeak& peak, std::ostream* os) {
    *os << "(" << peak.frequency << ", " << peak.value << ")";
}

namespace {

// An autocorrelation of 1536 lags with p[0] = 10 and the given (lag, value) points set.
std::vector<double> Lags(std::initializer_list<std::pair<int, double>> points) {
    std::vector<double> p(kAutocorrLags, 0.0);
    // With p[0] = 10, only values above a fifth of it, 2, can open a run.
    p[0] = 10.0;
    for (auto [lag, value] : points) p[lag] = value;
    return p;
}

using Peaks = std::vector<AutocorrPeak>;

// Each result starts with {rate, p[0]} for lag 0, then one peak per run, taken at the run's
// highest lag as rate / lag truncated: lag 101 at 44100 gives 436 and lag 200 gives 220.
TEST(AutocorrPeaks, TakesTheTopOfEachRunStrongestFirst) {
    struct Case {
        const char* what;
        int rate;
        std::vector<double> p;
        Peaks expected;
    } cases[] = {
        {"one run", 44100, Lags({{100, 3}, {101, 5}, {102, 4}}), {{44100, 10}, {436, 5}}},
        {"nothing above a fifth of p0", 44100, Lags({{100, 2}}), {{44100, 10}}},
        {"lags below rate / 1102 do not count",
         44100,
         Lags({{39, 9}, {40, 3}, {41, 2.5}}),
         {{44100, 10}, {1102, 3}}},
        {"first lag wins a tie", 44100, Lags({{200, 4}, {201, 4}}), {{44100, 10}, {220, 4}}},
        {"stronger run first", 44100, Lags({{200, 3}, {400, 5}}), {{44100, 10}, {110, 5}, {220, 3}}},
        {"equal runs keep their order", 44100, Lags({{200, 4}, {400, 4}}), {{44100, 10}, {220, 4}, {110, 4}}},
        {"run open at the last lag is dropped", 44100, Lags({{300, 3}, {1535, 6}}), {{44100, 10}, {147, 3}}},
        {"lag 0 never counts at low rates", 1000, Lags({{1, 3}, {5, 4}}), {{1000, 10}, {200, 4}, {1000, 3}}},
    };
    for (const Case& c : cases) EXPECT_EQ(autocorr_peaks(c.p, c.rate), c.expected) << c.what;
}

TEST(AutocorrPeaks, KeepsOnlyTheFirstThirtyOneRuns) {
    std::vector<double> p(kAutocorrLags, 0.0);
    p[0] = 10.0;
    // Runs sit at lags 100, 140, … 1380; the last two are the strongest (9.0), but they lie past
    // the first 31 runs and must be gone before the peaks are sorted by strength.
    for (int run = 0; run < 33; ++run) p[100 + 40 * run] = run < 31 ? 3.0 : 9.0;
    const Peaks peaks = autocorr_peaks(p, 44100);
    ASSERT_EQ(peaks.size(), 32u);
    // Index 0 is the lag-0 entry; every other peak must be one of the weak 3.0 runs.
    for (std::size_t i = 1; i < peaks.size(); ++i) EXPECT_EQ(peaks[i].value, 3.0);
}

TEST(ChooseFundamental, PrefersThePeakWhosePeriodMultiplesAreStrong) {
    struct Case {
        const char* what;
        Peaks peaks;
        int expected;
    } cases[] = {
        {"no peak", {{44100, 10}}, 0},
        {"one peak", {{44100, 10}, {300, 1}}, 300},
        {"two peaks an octave apart: the higher", {{44100, 10}, {110, 8}, {221, 5}}, 221},
        {"two unrelated peaks: the stronger", {{44100, 10}, {300, 5}, {200, 4}}, 300},
        {"two unrelated equal peaks: the second", {{44100, 10}, {300, 5}, {200, 5}}, 200},
        {"octave pair among more peaks", {{44100, 10}, {220, 1000}, {110, 800}, {73, 600}}, 220},
        {"octave pair too weak to convince", {{44100, 10}, {220, 0.1}, {110, 0.1}, {73, 0.1}}, 0},
        {"half and third of a peak present",
         {{44100, 10}, {300, 900}, {200, 850}, {150, 800}, {100, 700}},
         300},
        {"no peak relates to another", {{44100, 10}, {500, 900}, {170, 850}, {130, 800}, {90, 700}}, 0},
        // A steady voice makes every multiple of its period about as strong as the period itself.
        {"twice the chosen frequency nearly as strong",
         {{44100, 10}, {110, 6665}, {55, 6664}, {220, 6613}},
         220},
        {"three times the chosen frequency nearly as strong",
         {{44100, 10}, {73, 6665}, {37, 6664}, {220, 6400}},
         220},
        {"twice the chosen frequency clearly weaker",
         {{44100, 10}, {110, 6665}, {55, 6664}, {220, 5000}},
         110},
    };
    // Each peak list starts with the lag-0 entry, and the result is a frequency from the list, or
    // 0 when none is chosen.
    for (const Case& c : cases) EXPECT_EQ(choose_fundamental(c.peaks), c.expected) << c.what;
}

TEST(EstimateF0Autocorr, FindsThePeriodOfPeriodicWindows) {
    struct Case {
        const char* what;
        double frequency;
        bool sawtooth;
        int expected;
    } cases[] = {
        {"sawtooth 220 Hz", 220.5, true, 220},
        {"sawtooth 150 Hz", 150.0, true, 150},
        {"sine 300 Hz", 300.0, false, 300},
    };
    // The expected values are truncated rate / lag: 220.5 Hz repeats every 200 lags, giving 44100
    // / 200 = 220.
    for (const Case& c : cases) {
        std::vector<double> x(kAutocorrWindow);
        for (int i = 0; i < kAutocorrWindow; ++i) {
            const double phase = i * c.frequency / 44100.0;
            x[i] = c.sawtooth ? 16000.0 * (phase - std::floor(phase) - 0.5)
                              : 8000.0 * std::sin(2 * std::numbers::pi * phase);
        }
        double amplitude = 0;
        EXPECT_EQ(estimate_f0_autocorr(x.data(), 44100, amplitude), c.expected) << c.what;
        EXPECT_GT(amplitude, 0) << c.what;
    }
    const std::vector<double> silence(kAutocorrWindow, 0.0);
    // The amplitude starts at 1, so reading 0 afterwards shows that silence writes it.
    double amplitude = 1;
    EXPECT_EQ(estimate_f0_autocorr(silence.data(), 44100, amplitude), 0);
    EXPECT_EQ(amplitude, 0);
}

TEST(WeightedAutocorr, WeighsHalfTheWindowOnAverage) {
    const std::vector<double> constant(kAutocorrWindow, 100.0);
    // Every product of the constant is 10000, so p[0] equals 10000 / (2 · kAutocorrLags), and the
    // last lag equals the first: fewer overlapping samples at a long lag do not lower the value.
    const std::vector<double> p = weighted_autocorr(constant.data(), kAutocorrLags);
    ASSERT_EQ(p.size(), static_cast<std::size_t>(kAutocorrLags));
    EXPECT_NEAR(p[0], 10000.0 / (2 * kAutocorrLags), 1e-9);
    EXPECT_NEAR(p[kAutocorrLags - 1], p[0], 1e-9);
}

}  // namespace
