// The input sample's pitch per 256-sample frame and its average: from its frequency table or analysed.
#include "PitchAnalysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <span>
#include <vector>

#include "FrqText.h"
#include "PitchAnalysisAutocorr.h"
#include "ResynthSpline.h"
#include "ScanFormat.h"
#include "WavFile.h"

namespace {

constexpr int kWindow = kAutocorrWindow;
// Window starts relative to a frame's first sample: the band search centres on the frame's middle,
// the fine pass on its start.
constexpr int kBandWindowLead = 1408;
constexpr int kFineWindowLead = 1536;
constexpr int kPass1HalfWidth = 8;
constexpr int kMainHalfWidth = 50;
constexpr int kWalkHalfWidth = 30;
constexpr double kPeakThreshold = 0.2;
constexpr int kCandidates = 257;
constexpr int kCompared = 1024;
// One semitone below and above the period found so far.
constexpr double kSemitoneDown = 0.9438743126817;
constexpr double kSemitoneUp = 1.0594630943593;
// A voice repeats itself this closely at its period somewhere in the sample; noise does not.
constexpr double kPeriodic = 0.9;

struct Band {
    int lo = 1;
    int hi = 1;

    static Band Around(int k, int halfWidth) {
        return {std::max(k - halfWidth, 1), std::min(k + halfWidth, kPitchScaleSize)};
    }
    bool Holds(int k) const { return lo <= k && k <= hi; }
};

// Sums frequencies weighted by loudness and by how well each frame agrees with the six before it.
class WeightedAverage {
public:
    void Add(int r, double f, double amplitude, const std::vector<double>& frequencies) {
        if (f <= kScaleBase || f >= 1000) return;
        double w = amplitude * amplitude / 32768;
        for (int q = 0; q < 6; ++q) {
            const int before = r - q - 1;
            if (before >= 0) {
                const double d = frequencies[before] - f;
                w *= f / (f + d * d);
            } else {
                w *= 1 / (1 + f);
            }
        }
        sum_ += f * w;
        weights_ += w;
        if (r >= static_cast<int>(weight_.size())) weight_.resize(r + 1, 0.0);
        weight_[r] = w;
    }
    double Average(double none) const { return sum_ != 0 && weights_ != 0 ? sum_ / weights_ : none; }
    // The same weights over the frames' frequencies as they are now, leaving out frames that have lost
    // their pitch since (none: the value without any frame).
    double AverageOf(const std::vector<double>& frequencies, double none) const {
        double sum = 0, weights = 0;
        for (std::size_t r = 0; r < weight_.size(); ++r) {
            if (weight_[r] == 0 || frequencies[r] <= kScaleBase) continue;
            sum += frequencies[r] * weight_[r];
            weights += weight_[r];
        }
        return sum != 0 && weights != 0 ? sum / weights : none;
    }

private:
    double sum_ = 0;
    double weights_ = 0;
    std::vector<double> weight_;  // each frame's weight, 0 for a frame that adds nothing
};

// The natural cubic spline of one window, and how alike the signal is to itself one period later.
class Spline {
public:
    struct Likeness {
        double score;        // products over absolute differences: peaks at the period
        double correlation;  // normalised, 1 for a signal that repeats exactly
    };

    void Build(const double* x) {
        x_ = x;
        spline_coefficients(std::span<const double>(x, kWindow), b_, c_, d_);
    }

    // Compares the stretches of kCompared samples around two points `length` apart, centred on the window.
    Likeness Compare(double length) const {
        const double u = (kWindow - length) / 2;
        const double v = u + length;
        const int iu = static_cast<int>(std::floor(u));
        const int iv = static_cast<int>(std::floor(v));
        double products = 0, differences = 0, firstEnergy = 0, secondEnergy = 0;
        for (int g = -kCompared / 2; g < kCompared / 2; ++g) {
            const double first = At(iu + g, u - iu);
            const double second = At(iv + g, v - iv);
            products += first * second;
            differences += std::fabs(first - second);
            firstEnergy += first * first;
            secondEnergy += second * second;
        }
        const double energy = std::sqrt(firstEnergy * secondEnergy);
        return {(products / kCompared) / (differences + 0.01), energy > 0 ? products / energy : 0.0};
    }

private:
    double At(int i, double t) const { return x_[i] + t * (b_[i] + t * (c_[i] + t * d_[i])); }

    const double* x_ = nullptr;
    std::vector<double> b_ = std::vector<double>(kWindow), c_ = b_, d_ = b_;
};

class Analysis {
public:
    explicit Analysis(const ResampleJob& job)
        : job_(job),
          out_(job.out ? *job.out : silent_),
          last_(job.sampleCount / kFrqSamplesPerFrame),
          index_(last_ + 1, 0),
          frequency_(last_ + 2, kScaleBase),
          amplitude_(last_ + 2, 0.0) {}

    FrqTable Run() {
        const double average1 = FirstPass();
        WeightedAverage weights;
        SecondPass(average1, weights);
        // The average the note is tuned by is taken from the frames as the fine pass measured them, with
        // the weights of the second pass: the scale's frequencies lie 10 cents apart, and which of them a
        // frame falls on depends on the analysis window (the input's rate), so their average was off by up
        // to 5 cents, more at some rates than at others.
        const bool periodic = FinePass();
        double average = weights.AverageOf(frequency_, kScaleBase);
        if (!periodic) {
            // Nothing in the sample repeats itself: the frames found so far were noise.
            std::fill(frequency_.begin(), frequency_.end(), kScaleBase);
            average = kScaleBase;
        }
        if (average < job_.flags.Value('A', kDefaultSmoothingThreshold)) Smooth(average);
        frequency_[last_ + 1] = frequency_[last_];
        amplitude_[last_ + 1] = amplitude_[last_];
        return {frequency_, amplitude_, average};
    }

private:
    const double* Fetch(int r, int lead) {
        fetch_samples(window_.data(), job_.samples, static_cast<std::int64_t>(r) * kFrqSamplesPerFrame - lead,
                      kWindow, job_.channels);
        return window_.data();
    }

    // The scale index of the first clear spectral peak inside the band of the frame at r, or 0.
    int SearchBand(int r, Band band, bool fetch = true) {
        if (fetch) Fetch(r, kBandWindowLead);
        double largest = 0, peak = 0;
        dft_magnitudes_scaled(magnitudes_.data(), window_.data(), kWindow, job_.scale, band.lo, band.hi,
                              job_.rate, largest);
        const int k = find_peak_in_band(magnitudes_.data(), band.lo, band.hi, kPeakThreshold * largest, peak);
        return k == band.lo || k == band.hi ? 0 : k;
    }

    void Progress(const char* pass, int r) {
        out_ << (job_.build->IsWarbler() ? CFormat("%s%d/%d \r", pass, r, last_)
                                         : CFormat("%d/%d \r", r, last_));
    }

    // Autocorrelation estimate, refined on the scale around it.
    double FirstPass() {
        WeightedAverage average;
        std::vector<double> scaleFrequency(last_ + 1, kScaleBase);
        for (int r = 0; r <= last_; ++r) {
            const int f0 = estimate_f0_autocorr(Fetch(r, kBandWindowLead), job_.rate, amplitude_[r]);
            if (f0 > 0)
                index_[r] = SearchBand(r, Band::Around(nearest_scale_index(f0), kPass1HalfWidth), false);
            scaleFrequency[r] = job_.scale.frequency[index_[r]];
            average.Add(r, scaleFrequency[r], amplitude_[r], scaleFrequency);
            Progress("(1/3) ", r);
        }
        return average.Average(kScaleBase);
    }

    // Frames far from the voice's average are searched again near it, or near the frames that follow them.
    // Each frame's weight goes into average.
    void SecondPass(double average1, WeightedAverage& average) {
        main_ = Band::Around(nearest_scale_index(average1), kMainHalfWidth);
        for (int r = 0; r <= last_; ++r) {
            const int a = index_[r];
            // The frame after the last one is never analysed: it counts as without pitch.
            const int b = r < last_ ? index_[r + 1] : 0;
            if (main_.Holds(a)) {
                frequency_[r] = job_.scale.frequency[a];
            } else if (r == 0 && b == 0) {
                SetIndex(r, 0);
            } else if (r == 0 || NeighbourPitched(r, b)) {
                Reanalyse(r, b);
            } else {
                SetIndex(r, 0);
            }
            average.Add(r, frequency_[r], amplitude_[r], frequency_);
            Progress("(2/3) ", r);
        }
    }

    bool NeighbourPitched(int r, int b) const {
        if (job_.build->IsWarbler()) return main_.Holds(index_[r - 1]) || main_.Holds(b);
        return frequency_[r - 1] != kScaleBase || b != 0;
    }

    void SetIndex(int r, int k) {
        index_[r] = k;
        frequency_[r] = job_.scale.frequency[k];
    }

    void Reanalyse(int r, int b) {
        if (!main_.Holds(b)) {
            SetIndex(r, SearchBand(r, main_));
            return;
        }
        // Follow the pitch backwards from the frame after r until a frame already agrees with it.
        Band band = main_;
        int current = b;
        for (int q = r; q >= 0; --q) {
            if (band.Holds(index_[q])) return;
            band = Band::Around(current, kWalkHalfWidth);
            const int p = SearchBand(q, band);
            SetIndex(q, p);
            if (p == 0) return;
            out_ << CFormat("%d/%d \r", q, last_);
            current = p;
        }
    }

    // Refines each pitched frame's period within a semitone by comparing the signal with itself one
    // candidate period later, read through a spline. Returns whether any frame repeats itself clearly
    // at its period (or could not be checked).
    bool FinePass() {
        Spline spline;
        std::array<double, kCandidates> score{};
        bool periodic = false;
        for (int r = 0; r <= last_; ++r) {
            if (frequency_[r] == kScaleBase) continue;
            const double period = job_.rate / frequency_[r];
            const double shortest = period * kSemitoneDown;
            const double step = (period * kSemitoneUp - shortest) / (kCandidates - 1);
            if (!FitsWindow(period * kSemitoneUp)) {
                periodic = true;
                continue;
            }
            spline.Build(Fetch(r, kFineWindowLead));
            for (int q = 0; q < kCandidates; ++q) score[q] = spline.Compare(shortest + q * step).score;
            const int q = PeakNearMiddle(score);
            if (q >= 0) frequency_[r] = job_.rate / (shortest + q * step);
            periodic = periodic || spline.Compare(job_.rate / frequency_[r]).correlation >= kPeriodic;
            out_ << CFormat("(3/3) %d/%d\r", r, last_);
        }
        return periodic;
    }

    // Both compared stretches must lie inside the window's spline for the longest candidate; very high
    // sample rates with low voices would reach beyond it.
    static bool FitsWindow(double longest) {
        const int iu = static_cast<int>(std::floor((kWindow - longest) / 2));
        const int iv = static_cast<int>(std::floor((kWindow + longest) / 2));
        return iu - kCompared / 2 >= 0 && iv + kCompared / 2 - 1 <= kWindow - 2;
    }

    static int PeakNearMiddle(const std::array<double, kCandidates>& score) {
        constexpr int middle = kCandidates / 2;
        int peak = -1;
        double best = -32768;
        for (int q = middle; q < kCandidates; ++q) {
            if (score[q] < best) {
                peak = q - 1;
                break;
            }
            best = score[q];
        }
        for (int q = middle; q >= 0; --q) {
            if (score[q] < best) {
                if (q < middle) peak = q + 1;
                break;
            }
            best = score[q];
        }
        return peak;
    }

    // A low voice's frames are averaged with their neighbours; frames without pitch count as the average.
    void Smooth(double average) {
        constexpr std::array<double, 5> weight{0.5, 0.866025404, 1.0, 0.866025404, 0.5};
        frequency_[last_ + 1] = frequency_[last_];
        std::vector<double> smoothed(frequency_);
        const int end = last_ + 1;
        for (int r = 0; r <= end; ++r) {
            if (frequency_[r] == kScaleBase) continue;
            double sum = 0, weights = 0;
            for (int k = -2; k <= 2; ++k) {
                if (r + k < 0 || r + k > end) continue;
                const double f = frequency_[r + k];
                sum += weight[k + 2] * (f == kScaleBase ? average : f);
                weights += weight[k + 2];
            }
            smoothed[r] = sum / weights;
        }
        frequency_ = std::move(smoothed);
    }

    const ResampleJob& job_;
    std::ostream silent_{nullptr};
    std::ostream& out_;
    const int last_;  // frame N
    Band main_;
    std::vector<int> index_;
    std::vector<double> frequency_;
    std::vector<double> amplitude_;
    std::array<double, kWindow> window_{};
    std::array<double, kPitchScaleSize> magnitudes_{};
};

// A table may lack only the sample's last frame, which then repeats the frame before it; a shorter one
// belongs to another version of the sample.
bool Covers(const FrqTable& table, int last) { return table.Frames() > 0 && table.Frames() >= last; }

}  // namespace

FrqTable AnalysePitch(const ResampleJob& job) { return Analysis(job).Run(); }

bool load_or_build_freq_table(ResampleJob& job) {
    const int last = job.sampleCount / kFrqSamplesPerFrame;
    FrqTable table = read_frq(job.inputPath);
    if (!Covers(table, last)) {
        table = read_frt(job.inputPath);
        if (Covers(table, last)) write_frq(job.inputPath, table, table.Frames());
    }
    bool stored = true;
    if (!Covers(table, last) || job.flags.Has('G')) {
        if (job.out) *job.out << "周波数表作成中\n";
        table = AnalysePitch(job);
        stored = write_frq(job.inputPath, table, last + 1) || !job.flags.Has('G');
    }
    table.frequencies.resize(last + 2, table.frequencies.back());
    table.amplitudes.resize(last + 2, table.amplitudes.back());
    if (job.flags.Has('T')) write_frt(job.inputPath, table, last + 1);
    table.frequencies[last + 1] = table.frequencies[last];
    table.amplitudes[last + 1] = table.amplitudes[last];
    job.frameFrequencies = std::move(table.frequencies);
    job.frameAmplitudes = std::move(table.amplitudes);
    job.avg = table.average;
    return stored;
}
