// The time-domain pitch estimate of one analysis window: weighted autocorrelation and its peaks.
#pragma once

#include <vector>

// One autocorrelation peak: the frequency its lag stands for (rate / lag, whole Hz) and its value.
struct AutocorrPeak {
    int frequency = 0;
    double value = 0.0;

    bool operator==(const AutocorrPeak&) const = default;
};

// Samples in an analysis window and lags of its autocorrelation.
inline constexpr int kAutocorrWindow = 3072;
inline constexpr int kAutocorrLags = kAutocorrWindow / 2;

// p[i] for the lags 0 to n - 1 of the 2n samples at x, each product weighted by (1 + cos(2 pi j / n)) / 2
// and the sum scaled by 1 / n^2.
std::vector<double> weighted_autocorr(const double* x, int n);

// Entry 0 is (rate, p[0]); then up to 31 peak runs above 0.2 p[0], strongest first.
std::vector<AutocorrPeak> autocorr_peaks(const std::vector<double>& p, int rate);

// The fundamental among the peaks, in Hz, or 0 when none convinces.
int choose_fundamental(const std::vector<AutocorrPeak>& peaks);

// The pitch estimate of a window of kAutocorrWindow samples in Hz (0: none); amplitude receives p[0].
int estimate_f0_autocorr(const double* window, int rate, double& amplitude);
