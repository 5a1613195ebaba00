// Reading 16-bit WAV and AIFF samples, fetching windows of them, and writing the finished note as WAV.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "WavFormat.h"

// Every caller asks for this many zero frames after the data, so analysis and synthesis windows that
// start inside the data need no bounds checks of their own.
inline constexpr int kSamplePad = 3072;

// What a reader gives back. `Fatal` means the reader has printed why and the program ends with -1 at
// once; `NoData` means the program prints "file load error.".
struct LoadedSample {
    enum class Status { Loaded, NoData, Fatal };
    Status status = Status::NoData;
    WavFormat format;
    std::uint32_t dataSize = 0;
    // The sample data (interleaved, native order) and a zero tail of pad x block align bytes.
    std::vector<std::int16_t> samples;

    bool Loaded() const { return status == Status::Loaded; }
    // Sample frames in the data: data size / block align (the readers never load a block align of 0).
    std::int32_t Frames() const;
};

// Readers over a byte stream; messages go to `out`. A file is refused as not loadable when its format
// cannot be processed: no "fmt " before "data", block align 0 or not channels x bytes per sample,
// no or more than two channels, a zero sample rate, or a chunk that reaches past the end of the stream.
LoadedSample read_wav(std::istream& in, int pad, std::ostream& out);
LoadedSample read_aiff(std::istream& in, int pad, std::ostream& out);

// The same from a file path; `load_aiff` reports a file it cannot open as Fatal.
LoadedSample load_wav(const std::string& path, int pad, std::ostream& out);
LoadedSample load_aiff(const std::string& path, int pad, std::ostream& out);

// True for a path whose last five characters are ".aiff" (exact case): those are read as AIFF.
bool IsAiffPath(const std::string& path);

// Sample rate from an 80-bit extended value (ten big-endian bytes): the integer part, sign ignored;
// 0 when the value is below 1 or does not fit in 32 bits.
std::uint32_t ext80_to_rate(const unsigned char* bytes);

// Copies `count` frames from frame `start` as doubles: the only channel, or the first of two. Frames
// outside the buffer read as 0.0; other channel counts write nothing.
void fetch_samples(double* destination, const std::vector<std::int16_t>& samples, std::int64_t start,
                   int count, int channels);

// Writes a PCM WAV file with the canonical 44-byte header beside path and renames it into place; 0 on
// success, -1 when it cannot be written completely, and then whatever stood under path is untouched.
int write_wav(const std::string& path, std::span<const std::int16_t> samples, int bits, int channels,
              std::uint32_t rate);
