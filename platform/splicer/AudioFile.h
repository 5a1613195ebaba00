// Reads a note's sound (WAV or AIFF, PCM or float, any rate and channel count) as one mono channel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class AudioFile {
public:
    AudioFile() = default;
    AudioFile(const AudioFile&) = delete;
    AudioFile& operator=(const AudioFile&) = delete;
    ~AudioFile();

    // False, with the reason in error, when the file is missing or not a sound this reader knows.
    bool Open(const std::string& path, std::string& error);

    double Rate() const { return format_.rate; }
    int64_t Frames() const { return frames_; }

    // Frame i (0 <= i < Frames()), its channels averaged, at 16-bit scale: full level is 32768. The file
    // is read a window of frames at a time, so a walk forward reads each byte once and holds little.
    float Mono(int64_t i) {
        if (i < first_ || i >= first_ + count_) Load(i);
        return window_[i - first_];
    }
    // Frames i, i + 1, ... as Mono gives them, as far as the window holds them (count of them, at least
    // one); valid until the next call.
    const float* MonoRun(int64_t i, int64_t& count) {
        if (i < first_ || i >= first_ + count_) Load(i);
        count = first_ + count_ - i;
        return &window_[i - first_];
    }

private:
    struct Format {
        int channels = 0;
        int bits = 0;
        bool isFloat = false;
        bool bigEndian = false;
        double rate = 0;
    };

    // size bytes at offset of the file; past its end, or on a failed read, zeros.
    void Read(uint64_t offset, void* into, size_t size);
    // Calls visit(id, offset, size) for each chunk after the 12-byte form header, every size cut to
    // what the file holds.
    template <typename Visit>
    void ForEachChunk(bool bigEndian, Visit visit);
    bool ReadWav(std::string& error);
    bool ReadAiff(std::string& error);
    // Takes the format read, with dataSize bytes of frames; false, with the reason, for a file this
    // reader cannot use.
    bool Finish(bool complete, uint64_t dataSize, const char* kind, std::string& error);
    void Load(int64_t frame);

    int fd_ = -1;
    bool whole_ = false;  // a file without a size (a pipe) is read at once into bytes_
    std::string bytes_;   // the whole file, or its first bytes
    uint64_t size_ = 0;
    Format format_;
    uint64_t dataOffset_ = 0;
    int64_t frames_ = 0;
    double divisor_ = 1;  // of a PCM sample wider than 16 bits
    std::unique_ptr<unsigned char[]> raw_;
    std::unique_ptr<float[]> window_;
    int64_t first_ = 0;
    int64_t count_ = 0;
};
