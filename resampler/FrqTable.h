// A sample's frequency table in memory and its binary file form (.frq).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Frames of 256 input samples; frame k covers samples 256k to 256k + 255.
inline constexpr int kFrqSamplesPerFrame = 256;

// Frequencies (Hz; 55.0 marks a frame without pitch) and amplitudes per frame, both of the same length,
// and the sample's average pitch.
struct FrqTable {
    std::vector<double> frequencies;
    std::vector<double> amplitudes;
    double average = 0.0;

    int Frames() const { return static_cast<int>(frequencies.size()); }
};

// The first 40 bytes of a .frq file; the frames follow it, 16 bytes each.
struct FrqHeader {
    static constexpr char kMagic[9] = "FREQ0003";
    static constexpr int kSize = 40;
    static constexpr int kFrameSize = 16;

    std::int32_t samplesPerFrame = kFrqSamplesPerFrame;
    double average = 0.0;
    std::int32_t frames = 0;
};

// The table file of a sample: the extension (".frq" or ".frt") appended, and the first ".wav" + extension
// in the result turned into "_wav" + extension, so voice.wav gets voice_wav.frq and voice.aiff
// voice.aiff.frq.
std::string FrqTableName(const std::string& samplePath, const std::string& extension);

// Reads the sample's .frq; a table without frames when the file is missing, not a table, or announces
// more frames than it holds.
FrqTable read_frq(const std::string& samplePath);

// Writes the first `frames` frames of the table as the sample's .frq; false when it cannot be written (a
// table marked read-only is kept). The tables' new files that killed writers left in the folder go.
bool write_frq(const std::string& samplePath, const FrqTable& table, int frames);
