// The two parts of the output: a 44-byte WAV header (".whd") and the raw 16-bit samples (".dat").
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

class PartFiles {
public:
    PartFiles() = default;
    PartFiles(const PartFiles&) = delete;
    PartFiles& operator=(const PartFiles&) = delete;
    ~PartFiles();

    // Opens the data part (created when missing) and holds an exclusive lock on it until destroyed,
    // so two joins into one output never interleave.
    bool Open(const std::string& headerPath, const std::string& dataPath, std::string& error);

    // Samples in the data part.
    int64_t Samples() const { return samples_; }

    // Puts count samples, sampleAt(0..count-1), at position start of the data: the part that falls on
    // existing samples is added to them (clipped to 16 bits), the part before position 0 is dropped,
    // silence fills a gap after the end, and the rest is appended. sampleAt is called once for each
    // sample placed, in order. Fails, changing nothing, when the result would not fit a WAV file.
    template <typename SampleAt>
    bool Place(int64_t start, int64_t count, SampleAt&& sampleAt, std::string& error) {
        const int64_t end = std::max(samples_, start + count);
        if (!Fits(end, error) || !FillGap(start, error)) return false;
        unsigned char block[2 * kChunk];
        for (int64_t at = std::max<int64_t>(start, 0); at < start + count; at += kChunk) {
            const size_t n = static_cast<size_t>(std::min(kChunk, start + count - at));
            if (!ReadExisting(at, block, n, error)) return false;
            for (size_t i = 0; i < n; ++i) {
                const int16_t old = static_cast<int16_t>(block[2 * i] | block[2 * i + 1] << 8);
                const uint16_t mixed =
                    static_cast<uint16_t>(Mix(old, sampleAt(at + static_cast<int64_t>(i) - start)));
                block[2 * i] = static_cast<unsigned char>(mixed);
                block[2 * i + 1] = static_cast<unsigned char>(mixed >> 8);
            }
            if (!Write(at, block, n, error)) return false;
        }
        samples_ = end;
        return true;
    }

    // Rewrites the header for 44100 Hz 16-bit mono with the data part's current size.
    bool WriteHeader(std::string& error) const;

private:
    // Samples mixed and written at a time: small, so the buffer is a page or two.
    static constexpr int64_t kChunk = 2048;

    // old + added rounded half away from zero and clipped to 16 bits; NaN adds nothing. Rounds inline:
    // the library's round is a call per sample.
    static int16_t Mix(int16_t old, double added) {
        const double mixed = old + added;
        if (std::isnan(mixed)) return old;
        if (mixed >= 32767) return 32767;
        if (mixed <= -32768) return -32768;
        const int whole = static_cast<int>(mixed);  // toward zero
        const double rest = mixed - whole;          // exact
        return static_cast<int16_t>(whole + (rest >= 0.5) - (rest <= -0.5));
    }
    bool Fits(int64_t end, std::string& error) const;
    // Silence from the end of the data to start.
    bool FillGap(int64_t start, std::string& error);
    // The n samples at position at as little-endian bytes, zeros past the end of the data.
    bool ReadExisting(int64_t at, unsigned char* bytes, size_t n, std::string& error) const;
    bool Write(int64_t at, const unsigned char* bytes, size_t n, std::string& error);

    int fd_ = -1;
    int64_t samples_ = 0;
    std::string headerPath_;
    std::string dataPath_;
};
