// The two parts of the output: a 44-byte WAV header (".whd") and the raw 16-bit samples (".dat").
#pragma once

#include <cstdint>
#include <functional>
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
    // silence fills a gap after the end, and the rest is appended. Fails, changing nothing, when the
    // result would not fit a WAV file.
    bool Place(int64_t start, int64_t count, const std::function<double(int64_t)>& sampleAt,
               std::string& error);

    // Rewrites the header for 44100 Hz 16-bit mono with the data part's current size.
    bool WriteHeader(std::string& error) const;

private:
    bool Write(int64_t position, const int16_t* samples, size_t n, std::string& error);

    int fd_ = -1;
    int64_t samples_ = 0;
    std::string headerPath_;
    std::string dataPath_;
};
