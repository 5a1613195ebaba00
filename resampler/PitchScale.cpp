// The logarithmic pitch scale (901 steps of ten cents from 55 Hz), note names, and the scale-band
// spectral measurements built on it.
#include "PitchScale.h"

#include <algorithm>
#include <cmath>

#include "ScanFormat.h"

namespace {

const std::array<double, kPitchScaleSize>& Frequencies() {
    static const auto table = [] {
        std::array<double, kPitchScaleSize> f{};
        for (int k = 0; k < kPitchScaleSize; ++k) f[k] = kScaleBase * std::exp(k * std::log(2.0) / 120.0);
        return f;
    }();
    return table;
}

// cos and sin of an angle that grows by a fixed step.
struct Rotation {
    Rotation(double start, double step)
        : cos(std::cos(start)), sin(std::sin(start)), stepCos(std::cos(step)), stepSin(std::sin(step)) {}
    void Advance() {
        const double c = cos * stepCos - sin * stepSin;
        sin = sin * stepCos + cos * stepSin;
        cos = c;
    }
    double cos, sin;
    double stepCos, stepSin;
};

}  // namespace

double ScaleFrequency(int k) { return Frequencies()[static_cast<std::size_t>(k)]; }

PitchScale build_pitch_scale(double rate, int maxWindow) {
    PitchScale scale;
    scale.frequency = Frequencies();
    for (int k = 0; k < kPitchScaleSize; ++k) {
        // The same span of time at any rate: 2048 samples at 44100 Hz for the lowest frequency.
        const double w = std::sqrt(44100.0 / scale.frequency[k]) * (2048.0 / std::sqrt(44100.0 / kScaleBase)) *
                         (rate / 44100.0);
        scale.window[k] = std::min(static_cast<int>(w), maxWindow);
    }
    return scale;
}

int nearest_scale_index(double f) {
    const auto& freq = Frequencies();
    double previous = std::fabs(f - freq[0]);
    for (int k = 1; k < kPitchScaleSize; ++k) {
        const double d = std::fabs(f - freq[k]);
        if (d > previous) return k - 1;
        previous = d;
    }
    return 0;
}

double note_name_to_freq(std::string_view text, int offset) {
    static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (text.empty() || text[0] < 'A' || text[0] > 'G') return 0.0;
    int semitone = kSemitone[text[0] - 'A'];
    std::size_t octaveAt = 1;
    if (text.size() > 1 && (text[1] == '#' || text[1] == 'b')) {
        semitone += text[1] == '#' ? 1 : -1;
        octaveAt = 2;
    }
    if (text.size() <= octaveAt) return 0.0;
    std::int32_t octave;
    // An octave that is not a number names no note.
    if (!ScanInt(text.substr(octaveAt), octave)) return 0.0;
    const long long index = (semitone + 12LL * octave - 21) * 10 + offset;
    if (index > kPitchScaleSize - 1) return 0.0;
    if (index >= 0) return ScaleFrequency(static_cast<int>(index));
    return kScaleBase * std::exp(std::log(2.0) / 120.0 * static_cast<double>(index));
}

std::string freq_to_note_name(double f) {
    static constexpr char kLetters[] = "C C#D D#E F F#G G#A A#B ";
    const int n = nearest_scale_index(f) + 90;
    const int s = (n + 4) / 10;
    std::string letter(kLetters + 2 * (s % 12), 2);
    if (letter[1] == ' ') letter.pop_back();
    const int octave = s / 12 + 1;
    const int c = (n + 4) % 10 - 4;
    if (c == 0) return CFormat("%s%d", letter.c_str(), octave);
    return CFormat("%s%d %+0.1f", letter.c_str(), octave, c * 0.1);
}

double dft_magnitudes_scaled(double* magnitudes, const double* x, int count, const PitchScale& scale, int lo,
                             int hi, double rate, double& largest) {
    const int middle = count / 2;
    double sum = 0.0;
    largest = 0.0;
    for (int k = std::max(lo, 0); k < std::min(hi, kPitchScaleSize); ++k) {
        const double omega = 6.28318530717958 / rate * scale.frequency[k];
        const int w = scale.window[k];
        double re = 0.0;
        double im = 0.0;
        // The window's cosine and the phasor advance by rotation: the per-sample cosines and sines would
        // cost most of a frequency table's analysis.
        const int first = std::max(-w, -middle);
        const double windowStep = w > 0 ? 3.14159265358979 / w : 0.0;
        Rotation hann(first * windowStep, windowStep), phasor(first * omega, omega);
        for (int i = first; i < w && middle + i < count; ++i, hann.Advance(), phasor.Advance()) {
            const double s = (0.5 * hann.cos + 0.5) * x[middle + i];
            re += phasor.cos * s;
            im -= phasor.sin * s;
        }
        magnitudes[k] = w > 0 ? std::sqrt((re * re + im * im) / w) : 0.0;
        sum += magnitudes[k];
        if (magnitudes[k] > largest) largest = magnitudes[k];
    }
    return sum / 2.0;
}

int find_peak_in_band(const double* m, int lo, int hi, double threshold, double& peakValue) {
    enum { kSearching, kClimbing, kDone } state = kSearching;
    peakValue = 0.0;
    int result = 0;
    for (int k = lo; k < hi; ++k) {
        if (state == kSearching) {
            // The band's first entry has no neighbour inside the band to rise from, so it cannot start a run.
            if (m[k] > threshold && k > 0 && k > lo && m[k] > m[k - 1]) {
                peakValue = m[k];
                result = k;
                state = kClimbing;
            }
        } else if (state == kClimbing) {
            if (m[k] <= threshold) {
                state = kDone;
            } else if (m[k] > peakValue) {
                peakValue = m[k];
                result = k;
            } else {
                break;
            }
        }
    }
    return result;
}
