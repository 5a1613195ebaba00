// Finishing of the note: noise mixes, smoothing, formant filter and normalisation to 16-bit samples.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "ResampleJob.h"

// Turns job.voice and job.noise into the t 16-bit samples of the note, in the build's order of steps.
std::vector<std::int16_t> FinishNote(ResampleJob& job);

// The steps, also for the tests.
namespace Noise {

// Weights of voice and noise from a breathiness value: below 50 less noise, above 50 less voice,
// 50 or outside 0..100 both full.
struct MixGains {
    double voice = 1.0;
    double noise = 1.0;
};
MixGains Breathiness(double value);

// The weights of the first mix: from the B flag when a value follows it, else both full. The value
// goes to `log` when one is given.
MixGains FirstMix(const ResamplerFlags& flags, std::ostream* log = nullptr);
// The warbler's second mix, after the filter: from the b flag when a value follows it, else the voice
// alone.
MixGains SecondMix(const ResamplerFlags& flags, std::ostream* log = nullptr);

// One-pole low-pass coefficient of the h and H flags; 0 when the flag is absent.
double LowPassCoefficient(const ResamplerFlags& flags, char letter);
void LowPass(std::vector<double>& x, int t, double coefficient);

// Non-recursive smoothing with weight w over `distance` samples on each side; samples from t on are 0.
void Smooth(std::vector<double>& x, int t, double w, int distance);

// gain = 16384 / peak x strength + (1 - strength), times the volume factor; clipped to +-32767, and
// nothing that is not a number reaches a sample.
std::vector<std::int16_t> Normalise(const std::vector<double>& x, int t, double peak, double strength,
                                    double volume);

}  // namespace Noise
