// Formant filter: pulls the note's spectral envelope toward the input's by short-time FFT gains.
#include "FormantFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <ostream>

#include "Fft.h"
#include "ResamplerFlags.h"
#include "WavFile.h"

namespace {

// |re + i im|. The values are sums of 16-bit samples, so the plain form cannot overflow, and it is many
// times faster than a hypot that guards against it.
double Magnitude(double re, double im) { return std::sqrt(re * re + im * im); }

// The loops over bins are kept apart from the sums so that they run in vector lanes (each value is
// computed as before; the sums keep their order).
double PowerSpectrum(double* __restrict x, double* __restrict im, Fft& fft) {
    const int n = fft.Size();
    const double* cosine = fft.Cosine().data();
    std::fill(im, im + n, 0.0);
    for (int i = 0; i < n; ++i) x[i] *= 0.5 - 0.5 * cosine[i];
    fft.Forward(x, im);
    // n is a power of two, so multiplying by its reciprocal rounds exactly as dividing by it.
    const double perPoint = 1.0 / n;
    for (int i = 0; i < n; ++i) x[i] = Magnitude(x[i], im[i]) * perPoint;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += x[i];
    return sum * 0.5;
}

}  // namespace

double power_spectrum(double* x, Fft& fft) {
    std::vector<double> im(fft.Size());
    return PowerSpectrum(x, im.data(), fft);
}

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kBlock = 1024;  // input samples per gain curve
// Gains are bounded so that no bin can overflow the transform, whatever the envelopes hold.
constexpr double kMaxGain = 1e6;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Smoothing weights 0.5 + 0.5 cos(i pi / width) for i in -floor(width)..floor(width); a width below
// one bin (or not a number) leaves the bin alone.
std::vector<double> HannOffsets(double width, int limit) {
    if (!(width >= 1.0)) return {1.0};
    const int w = static_cast<int>(std::min(std::floor(width), double(limit)));
    std::vector<double> h(2 * w + 1);
    for (int i = -w; i <= w; ++i) h[i + w] = 0.5 * std::cos(i * kPi / width) + 0.5;
    return h;
}

// exp(power x mean of logs), where a zero value under a positive weight makes the mean of logs minus
// infinity; computed so that neither log(0) nor 0 x infinity can make a NaN.
double WeightedGeometric(std::span<const double> logs, std::span<const char> zero, int q,
                         const std::vector<double>& h, double power) {
    const int w = static_cast<int>(h.size()) / 2;
    const int n = static_cast<int>(logs.size());
    double sum = 0.0, weights = 0.0;
    bool hasZero = false;
    for (int i = -w; i <= w; ++i) {
        const int j = q + i;
        if (j < 0 || j >= n || zero[j] == 2 || h[i + w] <= 0.0) continue;
        if (zero[j]) {
            hasZero = true;
        } else {
            sum += h[i + w] * logs[j];
        }
        weights += h[i + w];
    }
    if (weights <= 0.0) return 0.0;
    if (hasZero) return power > 0.0 ? 0.0 : power == 0.0 ? 1.0 : std::numeric_limits<double>::infinity();
    return std::exp(power * sum / weights);
}

// WeightedGeometric at every bin into out. Where a bin's positive weights all fall on bins inside the
// spectrum that hold a value (the usual case), four bins' sums are taken together in vector lanes, each
// lane adding in WeightedGeometric's order; the weights then sum to the same value for each such bin.
void WeightedGeometrics(std::span<const double> logs, std::span<const char> zero, const std::vector<double>& h,
                        double power, std::vector<int>& flaggedBefore, double* out) {
    const int n = static_cast<int>(logs.size());
    const int w = static_cast<int>(h.size()) / 2;
    int lo = 0, hi = static_cast<int>(h.size()) - 1;
    while (lo <= hi && !(h[lo] > 0.0)) ++lo;
    while (hi >= lo && !(h[hi] > 0.0)) --hi;
    bool positive = lo <= hi;
    for (int i = lo; i <= hi && positive; ++i) positive = h[i] > 0.0;
    double weights = 0.0;
    for (int i = lo; i <= hi; ++i) weights += h[i];
    flaggedBefore.resize(n + 1);
    flaggedBefore[0] = 0;
    for (int j = 0; j < n; ++j) flaggedBefore[j + 1] = flaggedBefore[j] + (zero[j] != 0);
    // Whether bins q .. q + 3 all take the lanes.
    const auto lanes = [&](int q) {
        const int first = q - w + lo;
        const int last = q + 3 - w + hi;
        return positive && q + 4 <= n && first >= 0 && last < n && flaggedBefore[last + 1] == flaggedBefore[first];
    };
    typedef double Two __attribute__((vector_size(16)));
    for (int q = 0; q < n;) {
        if (!lanes(q)) {
            out[q] = WeightedGeometric(logs, zero, q, h, power);
            ++q;
            continue;
        }
        const double* at = logs.data() + (q - w);
        Two low = {0.0, 0.0}, high = {0.0, 0.0};
        for (int i = lo; i <= hi; ++i) {
            const Two weight = {h[i], h[i]};
            Two a, b;
            std::memcpy(&a, at + i, sizeof a);
            std::memcpy(&b, at + i + 2, sizeof b);
            low += weight * a;
            high += weight * b;
        }
        const double sums[4] = {low[0], low[1], high[0], high[1]};
        for (int k = 0; k < 4; ++k) out[q + k] = std::exp(power * sums[k] / weights);
        q += 4;
    }
}

// One hop of filtered samples waiting to be written at `at`.
struct Delayed {
    std::vector<double> values;
    std::int64_t at = 0;
    bool full = false;
};

class Filter {
public:
    Filter(bool fine, std::vector<double>& note, std::vector<double>* noise, int t,
           const FormantFilterSource& src, const FormantFilterSettings& settings, const ResamplerFlags& flags,
           std::ostream* log)
        : fine_(fine),
          size_(fine ? 1024 : 256),
          hop_(size_ / 2),
          fft_(size_),
          note_(note),
          noise_(noise),
          t_(std::clamp(t, 0, static_cast<int>(std::min(note.size(), noise ? noise->size() : note.size())))),
          src_(src),
          settings_(settings),
          log_(log) {
        window_.resize(size_);
        for (int i = 0; i < size_; ++i) window_[i] = std::sin((i + 0.5) * kPi / size_);
        ramp_.resize(kBlock + 1);
        for (int k = 0; k <= kBlock; ++k)
            ramp_[k] = k < 256 ? 0.5 - 0.5 * std::cos(k * 2.0 * kPi / 512.0) : 1.0;
        gain_.assign(size_, 1.0);
        previous_ = gain_;
        overlap_.assign(hop_, 0.0);
        noiseOverlap_.assign(hop_, 0.0);
        pending_.values.assign(hop_, 0.0);
        noisePending_.values.assign(hop_, 0.0);
        re_.resize(size_);
        im_.resize(size_);
        frame_.resize(size_);
        sourceSum_.resize(size_);
        noteSum_.resize(size_);
        hopGain_.resize(size_);
        sourceEnvelope_.resize(size_);
        noteEnvelope_.resize(size_);
        hopMagnitude_.resize(size_);
        logA_.resize(size_);
        logB_.resize(size_);
        zeroA_.resize(size_);
        zeroB_.resize(size_);
        if (fine_) {
            if (flags.Has('u')) cutoff_ = static_cast<int>(std::clamp(flags.Value('u', 0.0), 0.0, 1024.0));
            if (flags.Has('x')) multiple_ = std::clamp(flags.Value('x', 0.0), 1.0, 100.0);
            if (flags.Has('v')) cutGain_ = std::pow(10.0, flags.Value('v', -24.0) / 20.0);
            if (!std::isfinite(cutGain_)) cutGain_ = 1.0;
            split_ = noise_ && (cutoff_ > 0 || multiple_ > 0.0);
        }
        if (log_) *log_ << "フィルタ中\n";
        if (flags.Has('S')) dump_.reset(std::fopen("tmp.bin", "wb"));

        // Input samples per output sample in the stretched part; a note that never leaves its fixed
        // part, or a used input no longer than it, has no stretched part to measure.
        const double p = src_.fixedIn;
        const double v = (src_.n - p) / (t_ - p);
        const double longest = double(t_) + 2.0 * size_;
        stretch_ = (std::isfinite(v) && v > 0.0) ? v : 0.0;
        stretchedSpan_ = stretch_ > 0.0 ? std::min(std::trunc(1024.0 / stretch_ + 0.5), longest) : longest;
    }

    void SetTargets(double fixedTarget) { targets_.unbent = fixedTarget; }
    void SetTargets(const FormantTargets& targets) { targets_ = targets; }

    double Run() {
        const double p = src_.fixedIn;
        std::int64_t lastBlock = std::numeric_limits<std::int64_t>::min();
        std::int64_t lastHop = -1;
        // The hop of c (c / hop_), counted instead of divided per sample.
        std::int64_t hop = 0;
        std::int64_t nextHop = hop_;
        int d = 0;
        for (int c = 0; c < t_; ++c) {
            if (c == nextHop) {
                ++hop;
                nextHop += hop_;
            }
            double pos, span;
            if (c < p) {
                pos = c + double(src_.offset);
                span = kBlock;
            } else {
                pos = (c - p) * stretch_ + p + double(src_.offset);
                span = stretchedSpan_;
            }
            // The conversion truncates toward zero; the bounds are whole, so clamping first gives the
            // same position as truncating first.
            const auto e = static_cast<std::int64_t>(std::clamp(pos, -1e15, 1e15));
            const std::int64_t block = FloorDiv(e, kBlock);
            d = static_cast<int>(e - block * kBlock);
            if (hop != lastHop && log_) {
                // Written as "%d->%d \r" would be, without the formatting machinery: one line per hop.
                *log_ << static_cast<int>(block) << "->" << static_cast<int>(hop) << " \r";
            }
            if (block != lastBlock) {
                GainCurve(c, e, static_cast<std::int64_t>(span));
                lastBlock = block;
            }
            if (hop != lastHop) {
                Hop(c, d);
                lastHop = hop;
            }
        }
        // One more hop writes the samples after the last hop boundary, which no hop would reach.
        if (lastHop >= 0) Hop(static_cast<int>((lastHop + 1) * hop_), d);
        Flush(pending_, note_);
        if (split_) Flush(noisePending_, *noise_);
        return peak_;
    }

private:
    double Frequency(std::int64_t k) const {
        const auto& f = src_.frameFrequencies;
        const double v = (k >= 0 && k < static_cast<std::int64_t>(f.size())) ? f[k] : 55.0;
        return v > 55.0 ? v : src_.average;
    }

    double Target(std::int64_t k) const {
        const auto& t = targets_.targets;
        return k >= 0 && k < static_cast<std::int64_t>(t.size()) ? t[k] : targets_.unbent;
    }

    double Bins(double hz) const { return fine_ ? hz * 1024.0 / 44100.0 : hz / 172.0; }

    void FetchInput(double* to, std::int64_t start) const {
        std::fill(to, to + size_, 0.0);
        if (src_.samples) fetch_samples(to, *src_.samples, start, size_, src_.channels);
    }

    // size_ samples of the signal from start; positions outside the note read 0.
    void FetchNote(double* to, std::int64_t start, const std::vector<double>& signal) const {
        const std::int64_t first = std::clamp<std::int64_t>(-start, 0, size_);
        const std::int64_t last = std::clamp<std::int64_t>(t_ - start, first, size_);
        std::fill(to, to + first, 0.0);
        if (last > first) std::copy(signal.data() + start + first, signal.data() + start + last, to + first);
        std::fill(to + last, to + size_, 0.0);
    }

    // The source spectrum around input position e (two 1024-point frames, or eight 256-point ones),
    // summed into a.
    void SourceSpectrum(std::int64_t e, std::vector<double>& a) {
        std::fill(a.begin(), a.end(), 0.0);
        const int frames = fine_ ? 2 : 8;
        double halves = 0.0;
        for (int f = 0; f < frames; ++f) {
            FetchInput(frame_.data(), e - hop_ + std::int64_t{f} * hop_);
            halves += PowerSpectrum(frame_.data(), im_.data(), fft_);
            for (int i = 0; i < size_; ++i) a[i] += frame_[i];
        }
        if (!fine_) a[0] = halves / 8.0;
    }

    void NoteSpectrum(int c, std::int64_t span, std::vector<double>& b) {
        std::fill(b.begin(), b.end(), 0.0);
        const std::int64_t frames = (2 * span) / size_;
        for (std::int64_t f = 0; f < frames; ++f) {
            FetchNote(frame_.data(), c - hop_ + f * hop_, note_);
            PowerSpectrum(frame_.data(), im_.data(), fft_);
            for (int i = 0; i < size_; ++i) b[i] += frame_[i];
        }
    }

    // Where bin j of the note reads the source's envelope.
    // The note's bins are at 44100 Hz, the source's at the input's rate.
    double Warp(int j) const {
        const double g = settings_.gender / src_.q;
        const int half = size_ / 2;
        if (j < half) {
            const double w = j * g;
            return fine_ ? std::min(w, double(half)) : w;
        }
        const double w = size_ - (size_ - j) * g;
        return fine_ ? std::max(w, double(half)) : w;
    }

    double CutFactor(int q) const {
        if (cutoff_ <= 0) return 1.0;
        return q < cutoff_ ? 1.0 : q == cutoff_ ? (cutGain_ + 1.0) * 0.5 : cutGain_;
    }

    void GainCurve(int c, std::int64_t e, std::int64_t span) {
        const double gender = settings_.gender > 0.0 ? settings_.gender : 1.0;
        double fs, ft;
        if (fine_) {
            const std::int64_t k = FloorDiv(e, 256);
            const double m = double(e - k * 256);
            fs = ((256.0 - m) * Frequency(k) + m * Frequency(k + 1)) / 256.0 / gender * 1024.0 /
                 (44100.0 * src_.q);
            std::int64_t tk = k;
            double tm = m;
            int step = 256;
            if (targets_.stepMode && targets_.step > 0) {
                step = targets_.step;
                tk = c / step;
                tm = c % step;
            }
            ft = Bins(((step - tm) * Target(tk) + tm * Target(tk + 1)) / step);
            if (multiple_ > 0.0 && std::isfinite(ft)) {
                cutoff_ = static_cast<int>(std::clamp(std::floor(ft * multiple_), 0.0, 1024.0));
            }
        } else {
            fs = src_.average / gender / (172.0 * src_.q);
            ft = Bins(targets_.unbent);
        }
        previous_ = gain_;

        // Logs of the warped source spectrum and of the note spectrum, once per bin; a flag of 1 marks
        // a zero value, 2 a position outside the spectrum.
        std::vector<double>& a = sourceSum_;
        std::vector<double>& b = noteSum_;
        SourceSpectrum(e, a);
        NoteSpectrum(c, span, b);
        std::vector<double>& logA = logA_;
        std::vector<double>& logB = logB_;
        std::vector<char>& zeroA = zeroA_;
        std::vector<char>& zeroB = zeroB_;
        std::fill(zeroA.begin(), zeroA.end(), 0);
        std::fill(zeroB.begin(), zeroB.end(), 0);
        for (int j = 0; j < size_; ++j) {
            const double w = Warp(j);
            const double at = std::floor(w);
            if (!(at >= 0.0 && at <= size_ - 1)) {
                zeroA[j] = 2;
            } else {
                const int i = static_cast<int>(at);
                const double r = w - at;
                // Past the last bin the spectrum continues periodically with bin 0.
                const double value = (1.0 - r) * a[i] + r * a[i + 1 < size_ ? i + 1 : 0];
                if (value > 0.0)
                    logA[j] = std::log(value);
                else
                    zeroA[j] = 1;
            }
            if (b[j] > 0.0)
                logB[j] = std::log(b[j]);
            else
                zeroB[j] = 1;
        }
        const std::vector<double> hs = HannOffsets(fs, size_);
        const std::vector<double> ht = HannOffsets(ft, size_);
        const double fce = settings_.fce;
        const double noteScale = span > 0 ? 1.0 / double(span) : 0.0;
        const int b0 = settings_.lowBand;
        WeightedGeometrics(logA, zeroA, hs, fce, flaggedBefore_, sourceEnvelope_.data());
        WeightedGeometrics(logB, zeroB, ht, fine_ ? 1.0 : fce, flaggedBefore_, noteEnvelope_.data());
        for (int q = 0; q < size_; ++q) {
            const double source = sourceEnvelope_[q] / 1024.0 * CutFactor(q);
            const double noteEnv = noteEnvelope_[q] * noteScale;
            double g = 1.0;
            if (noteEnv != 0.0 && std::isfinite(noteEnv)) {
                g = source / noteEnv;
                if (q <= b0 || q >= size_ - 1 - b0) g = std::min(g, 1.0);
                g = std::max(g, 0.0);
            }
            gain_[q] = std::isnan(g) ? 1.0 : std::min(g, kMaxGain);
            if (AboveSourceBand(q)) gain_[q] = 0.0;
        }
    }

    // Whether bin q of the note lies above the band of an input recorded below 44100 Hz. The 256-point
    // warp is not limited, so such a bin would read the source's spectrum mirrored at its Nyquist
    // frequency and raise there a tone that the source never had; the source has nothing there. (The
    // 1024-point warp stops at the source's last bin, which holds next to nothing.)
    bool AboveSourceBand(int q) const {
        if (fine_ || !(src_.q < 1.0)) return false;
        const int half = size_ / 2;
        return (q < half ? q : size_ - q) > half * src_.q;
    }

    // Scales the hop's bins by the gains faded from the previous curve's by r, and the result back to
    // the frame's summed magnitude. Bin loops apart from the sums, as in PowerSpectrum.
    void ApplyGains(double r) {
        double* __restrict re = re_.data();
        double* __restrict im = im_.data();
        double* __restrict g = hopGain_.data();
        double* __restrict m0 = hopMagnitude_.data();
        const double* __restrict now = gain_.data();
        const double* __restrict before = previous_.data();
        for (int i = 0; i < size_; ++i) {
            g[i] = now[i] * r + (1.0 - r) * before[i];
            m0[i] = Magnitude(re[i], im[i]);
            re[i] *= g[i];
            im[i] *= g[i];
        }
        double sumBefore = 0.0, sumAfter = 0.0;
        for (int i = 0; i < size_; ++i) {
            sumBefore += m0[i];
            sumAfter += g[i] * m0[i];
        }
        if (dump_) {
            double dump[128];
            for (int i = 0; i < 128; ++i) dump[i] = g[i] * m0[i];
            std::fwrite(dump, sizeof(double), 128, dump_.get());
        }
        scale_ = (sumAfter > 0.0 && std::isfinite(sumAfter)) ? sumBefore / sumAfter : 1.0;
    }

    // Filters one frame around c into the output by overlap-add.
    void Hop(int c, int d) {
        const double r = ramp_[std::clamp(d, 0, kBlock)];
        FetchNote(re_.data(), std::int64_t{c} - hop_, note_);
        std::fill(im_.begin(), im_.end(), 0.0);
        for (int i = 0; i < size_; ++i) re_[i] *= window_[i];
        fft_.Forward(re_.data(), im_.data());
        ApplyGains(r);
        fft_.Inverse(re_.data(), im_.data());
        for (int i = 0; i < size_; ++i) re_[i] *= scale_ * window_[i];
        OverlapAdd(c, overlap_, pending_, note_);

        if (!split_) return;
        FetchNote(re_.data(), std::int64_t{c} - hop_, *noise_);
        std::fill(im_.begin(), im_.end(), 0.0);
        for (int i = 0; i < size_; ++i) re_[i] *= window_[i];
        fft_.Forward(re_.data(), im_.data());
        for (int i = 0; i < size_; ++i) {
            const double g = i < cutoff_ ? cutGain_ : i == cutoff_ ? (cutGain_ + 1.0) * 0.5 : 1.0;
            re_[i] *= g;
            im_[i] *= g;
        }
        fft_.Inverse(re_.data(), im_.data());
        for (int i = 0; i < size_; ++i) re_[i] *= window_[i];
        OverlapAdd(c, noiseOverlap_, noisePending_, *noise_);
    }

    // The filtered samples c - hop .. c - 1 replace the signal one hop later: until then a gain curve
    // may still read the unfiltered ones there. So the note is filtered in place, without a second
    // buffer of its length.
    void OverlapAdd(int c, std::vector<double>& overlap, Delayed& pending, std::vector<double>& signal) {
        Flush(pending, signal);
        pending.at = std::int64_t{c} - hop_;
        pending.full = true;
        for (int i = 0; i < hop_; ++i) {
            const std::int64_t k = pending.at + i;
            double value = overlap[i] + re_[i];
            if (!std::isfinite(value)) value = 0.0;
            if (k >= 0 && k < t_) peak_ = std::max(peak_, std::fabs(value));
            pending.values[i] = value;
            overlap[i] = re_[hop_ + i];
        }
    }

    void Flush(Delayed& pending, std::vector<double>& signal) const {
        if (!pending.full) return;
        for (int i = 0; i < hop_; ++i) {
            const std::int64_t k = pending.at + i;
            if (k >= 0 && k < t_) signal[k] = pending.values[i];
        }
        pending.full = false;
    }

    const bool fine_;
    const int size_;
    const int hop_;
    Fft fft_;
    std::vector<double>& note_;
    std::vector<double>* noise_;
    const int t_;
    const FormantFilterSource& src_;
    const FormantFilterSettings settings_;
    std::ostream* log_;

    FormantTargets targets_;
    int cutoff_ = 0;
    double multiple_ = 0.0;
    double cutGain_ = 1.0;
    bool split_ = false;
    double stretch_ = 0.0;
    double stretchedSpan_ = kBlock;

    std::vector<double> window_, ramp_, gain_, previous_;
    std::vector<double> overlap_, noiseOverlap_, re_, im_;
    Delayed pending_, noisePending_;
    // Scratch of each gain curve, kept from one to the next.
    std::vector<double> frame_, sourceSum_, noteSum_, logA_, logB_;
    // Scratch of each hop: the faded gains, the magnitudes before them, the scale that keeps their sum.
    std::vector<double> hopGain_, hopMagnitude_;
    double scale_ = 1.0;
    std::vector<char> zeroA_, zeroB_;
    std::vector<double> sourceEnvelope_, noteEnvelope_;
    std::vector<int> flaggedBefore_;
    std::unique_ptr<std::FILE, FileCloser> dump_;
    double peak_ = 0.0;
};

}  // namespace

double formant_filter(std::vector<double>& note, std::vector<double>& noise, int t,
                      const FormantFilterSource& source, const FormantFilterSettings& settings,
                      const FormantTargets& targets, const ResamplerFlags& flags, std::ostream* log) {
    Filter filter(true, note, &noise, t, source, settings, flags, log);
    filter.SetTargets(targets);
    return filter.Run();
}

double formant_filter_256(std::vector<double>& note, int t, const FormantFilterSource& source,
                          const FormantFilterSettings& settings, double target, const ResamplerFlags& flags,
                          std::ostream* log) {
    Filter filter(false, note, nullptr, t, source, settings, flags, log);
    filter.SetTargets(target);
    return filter.Run();
}
