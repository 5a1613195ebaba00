// The time-domain pitch estimate of one analysis window: weighted autocorrelation and its peaks.
#include "PitchAnalysisAutocorr.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "Fft.h"

namespace {

constexpr int kMaxPeaks = 32;
constexpr double kRunThreshold = 0.2;
// Sets the shortest lag a peak may have: rate / 1102, 40 lags (1102 Hz) at 44100 Hz.
constexpr int kHighestPitch = 1102;
constexpr double kNearlyAsStrong = 0.9;

// How far two frequencies lie apart; 50 is about 122 cents.
double Closeness(double a, double b) {
    const double l = std::log(a / b);
    return 10000.0 * l * l;
}

void InsertByValue(std::vector<AutocorrPeak>& peaks, AutocorrPeak peak) {
    auto at = std::find_if(peaks.begin() + 1, peaks.end(),
                           [&](const AutocorrPeak& existing) { return existing.value < peak.value; });
    peaks.insert(at, peak);
}

int TransformSize(int n) {
    int size = 1;
    while (size < 2 * n) size *= 2;
    return size;
}

}  // namespace

std::vector<double> weighted_autocorr(const double* x, int n) {
    // The sums are a correlation of the weighted first half with the whole window: three transforms of
    // a power of two that holds 2n samples without wrapping around cost far less than n^2 products.
    const int size = TransformSize(n);
    // The usual size's tables are made once per thread; a transform writes into its object.
    static thread_local Fft usual(TransformSize(kAutocorrLags));
    std::optional<Fft> other;
    if (size != usual.Size()) other.emplace(size);
    Fft& fft = other ? *other : usual;
    std::vector<double> weightedRe(size, 0.0), weightedIm(size, 0.0), re(size, 0.0), im(size, 0.0);
    for (int j = 0; j < n; ++j) weightedRe[j] = x[j] * (1.0 + std::cos(2.0 * std::numbers::pi * j / n)) * 0.5;
    std::copy(x, x + 2 * n, re.begin());
    fft.Forward(weightedRe.data(), weightedIm.data());
    fft.Forward(re.data(), im.data());
    for (int k = 0; k < size; ++k) {
        const double r = weightedRe[k] * re[k] + weightedIm[k] * im[k];
        const double i = weightedRe[k] * im[k] - weightedIm[k] * re[k];
        re[k] = r;
        im[k] = i;
    }
    fft.Inverse(re.data(), im.data());
    const double scale = 1.0 / (static_cast<double>(n) * n);
    std::vector<double> p(n);
    for (int i = 0; i < n; ++i) p[i] = re[i] * scale;
    return p;
}

std::vector<AutocorrPeak> autocorr_peaks(const std::vector<double>& p, int rate) {
    std::vector<AutocorrPeak> peaks{{rate, p.empty() ? 0.0 : p[0]}};
    if (p.empty()) return peaks;
    // A lag of 0 would stand for no frequency at all, whatever the rate.
    const int shortestLag = std::max(rate / kHighestPitch, 1);
    const double threshold = kRunThreshold * p[0];
    int runs = 0;
    int bestLag = -1;
    for (int i = 0; i < static_cast<int>(p.size()); ++i) {
        if (i >= shortestLag && p[i] > threshold) {
            if (bestLag < 0 || p[i] > p[bestLag]) bestLag = i;
            continue;
        }
        if (bestLag < 0) continue;
        if (++runs < kMaxPeaks) InsertByValue(peaks, {rate / bestLag, p[bestLag]});
        bestLag = -1;
    }
    return peaks;
}

namespace {

// The index of the entry the rules pick, or 0 for none.
int ChooseEntry(const std::vector<AutocorrPeak>& peaks) {
    const int c = static_cast<int>(peaks.size());
    if (c <= 1) return 0;
    if (c == 2) return 1;
    const int h = peaks[1].frequency > peaks[2].frequency ? 1 : 2;
    const int l = 3 - h;
    const double d0 = Closeness(peaks[h].frequency, 2.0 * peaks[l].frequency);
    if (c == 3) {
        if (d0 <= 50) return h;
        return peaks[1].value > peaks[2].value ? 1 : 2;
    }

    int candidate = 0;
    double bestScore = 0.0;
    if (d0 <= 50) {
        candidate = h;
        bestScore = peaks[h].value / (0.01 + d0);
    } else {
        // A true fundamental also shows peaks at twice and three times its period.
        const int m = std::min(c, 5);
        for (int i = 1; i < m; ++i) {
            double dHalf = 99999, vHalf = 0, dThird = 99999, vThird = 0;
            for (int j = 1; j < m; ++j) {
                if (j == i) continue;
                const double half = Closeness(peaks[i].frequency, 2.0 * peaks[j].frequency);
                if (half < dHalf) dHalf = half, vHalf = peaks[j].value;
                const double third = Closeness(peaks[i].frequency, 3.0 * peaks[j].frequency);
                if (third < dThird) dThird = third, vThird = peaks[j].value;
            }
            const double score = (vHalf + vThird) / (0.01 + dHalf + dThird);
            if (score > bestScore) bestScore = score, candidate = i;
        }
    }
    return bestScore > 50 ? candidate : 0;
}

// A steady voice repeats itself at every multiple of its period, so those peaks are all about as strong
// and the sampling grid decides which comes out on top. A peak at twice or three times the chosen
// frequency that is nearly as strong is the period itself; the chosen one merely repeats it.
int RiseToPeriod(const std::vector<AutocorrPeak>& peaks, int chosen) {
    for (bool rose = chosen > 0; rose;) {
        rose = false;
        for (int j = 1; j < static_cast<int>(peaks.size()) && !rose; ++j) {
            const double f = peaks[chosen].frequency;
            const bool multiple =
                Closeness(peaks[j].frequency, 2 * f) <= 50 || Closeness(peaks[j].frequency, 3 * f) <= 50;
            if (multiple && peaks[j].value >= kNearlyAsStrong * peaks[chosen].value) chosen = j, rose = true;
        }
    }
    return chosen;
}

}  // namespace

int choose_fundamental(const std::vector<AutocorrPeak>& peaks) {
    const int chosen = RiseToPeriod(peaks, ChooseEntry(peaks));
    return chosen > 0 ? peaks[chosen].frequency : 0;
}

int estimate_f0_autocorr(const double* window, int rate, double& amplitude) {
    const std::vector<double> p = weighted_autocorr(window, kAutocorrLags);
    amplitude = p[0];
    return choose_fundamental(autocorr_peaks(p, rate));
}
