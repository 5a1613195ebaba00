// Test helpers for the note synthesis: jobs over signals made in the test, and measurements of the result.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "Fft.h"
#include "ResampleJob.h"
#include "WavFile.h"

namespace notejob {

inline constexpr double kRate = 44100.0;

// A job over a mono 44100 Hz input that plays it unchanged: pitch at the source average, no stretch.
inline ResampleJob Job(const std::vector<double>& input, double avg, bool warbler = false) {
    ResampleJob job;
    job.build = warbler ? &ResamplerBuild::Warbler() : &ResamplerBuild::Resampler();
    job.rate = 44100;
    job.channels = 1;
    job.sampleCount = static_cast<std::int32_t>(input.size());
    job.samples.assign(input.size() + kSamplePad, 0);
    for (std::size_t i = 0; i < input.size(); ++i) {
        job.samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(input[i], -32768.0, 32767.0)));
    }
    job.q = 1.0;
    job.n = job.sampleCount;
    job.o = 0;
    job.avg = avg;
    job.targetFrequency = avg;
    job.bend.frequency = avg;
    job.frameFrequencies.assign(input.size() / 256 + 2, avg);
    job.t = job.n;
    return job;
}

inline std::vector<double> Sine(int count, double hz, double amplitude = 8000.0) {
    std::vector<double> x(count);
    for (int i = 0; i < count; ++i) x[i] = amplitude * std::sin(2 * std::numbers::pi * hz * i / kRate);
    return x;
}

// A band-limited pulse train: the first harmonics of f0 with falling levels, so a period is clear.
inline std::vector<double> Harmonics(int count, double hz, double amplitude = 6000.0) {
    std::vector<double> x(count, 0.0);
    for (int k = 1; k * hz < 4000.0; ++k) {
        for (int i = 0; i < count; ++i) x[i] += amplitude / k * std::sin(2 * std::numbers::pi * hz * k * i / kRate);
    }
    return x;
}

// Deterministic white noise.
inline std::vector<double> WhiteNoise(int count, double amplitude = 6000.0, std::uint32_t seed = 1) {
    std::vector<double> x(count);
    for (double& v : x) {
        seed = seed * 1664525u + 1013904223u;
        v = amplitude * ((seed >> 8) / double(1 << 24) * 2.0 - 1.0);
    }
    return x;
}

// Frequency from the mean spacing of upward zero crossings in [from, to).
inline double ZeroCrossingHz(const std::vector<double>& x, std::size_t from, std::size_t to) {
    double first = -1, last = -1;
    int crossings = 0;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < to && i < x.size(); ++i) {
        if (x[i - 1] < 0.0 && x[i] >= 0.0) {
            const double at = (i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0) first = at; else ++crossings;
            last = at;
        }
    }
    return crossings > 0 ? crossings * kRate / (last - first) : 0.0;
}

inline double Rms(const std::vector<double>& x, std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) sum += x[i] * x[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

}  // namespace notejob

namespace notejob {

// Amplitude of the component at hz in x[from, from + count), Hann-windowed.
inline double Amplitude(const std::vector<double>& x, double hz, std::size_t from, std::size_t count) {
    double re = 0.0, im = 0.0, wsum = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / count);
        const double phase = 2 * std::numbers::pi * hz * i / kRate;
        re += w * x[from + i] * std::cos(phase);
        im += w * x[from + i] * std::sin(phase);
        wsum += w;
    }
    return 2.0 * std::hypot(re, im) / wsum;
}

// Energy of x[from, to) in the band [lo, hi) Hz, from Hann-windowed transforms of 4096 samples every 2048.
inline double BandEnergy(const std::vector<double>& x, std::size_t from, std::size_t to, double lo, double hi) {
    constexpr int n = 4096;
    Fft fft(n);
    const std::vector<double>& cosine = fft.Cosine();
    std::vector<double> re(n), im(n);
    double energy = 0.0;
    for (std::size_t start = from; start + n <= to; start += n / 2) {
        for (int i = 0; i < n; ++i) re[i] = x[start + i] * (0.5 - 0.5 * cosine[i]), im[i] = 0.0;
        fft.Forward(re.data(), im.data());
        for (int k = static_cast<int>(lo * n / kRate); k < hi * n / kRate && k < n / 2; ++k) {
            energy += re[k] * re[k] + im[k] * im[k];
        }
    }
    return energy;
}

}  // namespace notejob
