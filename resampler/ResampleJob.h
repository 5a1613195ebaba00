// The values of one resampler run, filled step by step by the program flow and read by every later step.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "PitchBend.h"
#include "PitchScale.h"
#include "ResamplerBuild.h"
#include "ResamplerFlags.h"
#include "WavFormat.h"

// Times inside are input samples (at the input's rate) or output samples (at 44100 Hz).
struct ResampleJob {
    const ResamplerBuild* build = &ResamplerBuild::Resampler();
    std::ostream* out = nullptr;  // progress and messages

    std::string inputPath;
    std::string outputPath;
    ResamplerFlags flags;

    // The loaded input: interleaved 16-bit samples with a zero tail of 3072 frames.
    WavFormat format;
    std::uint32_t dataSize = 0;
    std::vector<std::int16_t> samples;
    std::int32_t rate = 0;
    std::int16_t channels = 0;
    std::int32_t sampleCount = 0;  // frames in the data, before any cut

    PitchScale scale;

    double q = 1.0;               // rate / 44100
    std::int32_t n = 0;           // used input length
    std::int32_t o = 0;           // offset; may be negative: positions before the file read as silence
    double fixedIn = 0.0;         // unstretched start, input samples
    double fixedOut = 0.0;        // the same in output samples
    double timePercent = 100.0;   // after the length rules
    double timeFactor = 1.0;      // > 0
    double pitchPercent = 100.0;  // target in percent of avg
    double targetFrequency = 0.0;
    double avg = 0.0;  // > 0

    // One source frequency per 256 input samples from the start of the file, plus one spare frame;
    // 55.0 marks a frame without pitch.
    std::vector<double> frameFrequencies;
    std::vector<double> frameAmplitudes;

    double volumeFactor = 1.0;
    double modulation = 100.0;
    std::int32_t t = 0;  // output samples written

    PitchBend bend;

    // The synthesised voice and breath noise, t + extra doubles each (extra room past t stays 0).
    std::vector<double> voice;
    std::vector<double> noise;
};
