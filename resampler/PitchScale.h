// The logarithmic pitch scale (901 steps of ten cents from 55 Hz), note names, and the scale-band
// spectral measurements built on it.
#pragma once

#include <array>
#include <string>
#include <string_view>

inline constexpr int kPitchScaleSize = 901;
// Scale entry 0, also the mark of a frame without pitch.
inline constexpr double kScaleBase = 55.0;

// 55 x 2^(k/120) Hz for k = 0 to 900.
double ScaleFrequency(int k);

// The scale with the analysis window half-length of each entry.
struct PitchScale {
    std::array<double, kPitchScaleSize> frequency{};
    std::array<int, kPitchScaleSize> window{};
};

// Frequencies of the scale and windows of int(2048 x sqrt(55 / F(k))) samples at 44100 Hz (the same time
// at any other rate), at most `maxWindow`.
PitchScale build_pitch_scale(double rate, int maxWindow);

// The scale index nearest to f (the higher one on a tie); 0 when f is at or above the last entry or NaN.
int nearest_scale_index(double f);

// A note name (letter A-G, optional "#" or "b", octave; A4 = 440 Hz) raised by `offset` scale steps;
// 0 when the text is no note name or the index lies above the scale.
double note_name_to_freq(std::string_view text, int offset);

// The nearest semitone's name and the deviation in tenths of a semitone, as in "A4" or "A4 +0.4".
std::string freq_to_note_name(double f);

// Windowed single-frequency magnitudes of x at scale entries lo to hi - 1 around its middle (count / 2);
// returns half their sum and passes back the largest.
double dft_magnitudes_scaled(double* magnitudes, const double* x, int count, const PitchScale& scale, int lo,
                             int hi, double rate, double& largest);

// The top of the first rising run above threshold in m[lo..hi-1]; 0 when there is none.
int find_peak_in_band(const double* m, int lo, int hi, double threshold, double& peakValue);
