// Formant filter: pulls the note's spectral envelope toward the input's by short-time FFT gains.
#pragma once

#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <span>
#include <vector>

class Fft;
class ResamplerFlags;

// The input the note was made from, and where the note's samples read it.
struct FormantFilterSource {
    const std::vector<std::int16_t>* samples = nullptr;
    int channels = 1;
    std::int64_t n = 0;       // used input length
    std::int64_t offset = 0;  // input samples before the used part
    double fixedIn = 0.0;     // unstretched start, input samples (0 without one)
    std::span<const double> frameFrequencies;
    double average = 55.0;
    double q = 1.0;  // input rate / 44100: the source's spectrum is taken at the input's rate
};

struct FormantFilterSettings {
    int lowBand = 0;      // bins 0..lowBand (and their mirror) never gain above 1
    double gender = 1.0;  // stretch of the input's envelope along the frequency axis
    double fce = 1.0;     // strength: exponent on the input's envelope
};

// The target pitch along the note: per `step` output samples in step mode, else per input frame;
// points outside the list are the unbent target.
struct FormantTargets {
    std::span<const double> targets;
    int step = 256;
    bool stepMode = false;
    double unbent = 0.0;
};

// The fine build: 1024 points, hop 512; with the u or x flags also splits the noise around a cut-off
// bin. Filters note (and maybe noise) in place; gives the largest absolute value written.
double formant_filter(std::vector<double>& note, std::vector<double>& noise, int t,
                      const FormantFilterSource& source, const FormantFilterSettings& settings,
                      const FormantTargets& targets, const ResamplerFlags& flags, std::ostream* log);

// The default build: 256 points, hop 128, fixed source and target pitch, one signal.
double formant_filter_256(std::vector<double>& note, int t, const FormantFilterSource& source,
                          const FormantFilterSettings& settings, double target, const ResamplerFlags& flags,
                          std::ostream* log);

// Periodic-Hann windowed magnitude spectrum of x (fft.Size() values, replaced by |bin| / n); gives half
// the sum of those magnitudes.
double power_spectrum(double* x, Fft& fft);
