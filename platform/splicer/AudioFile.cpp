// WAV and AIFF reading for the joining tool; every size is checked against the file before use.
#include "AudioFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

// Reading a few KB at a time keeps the memory a note touches small: on a machine where a fresh page
// costs more than a read call, that is most of a short note's cost.
constexpr size_t kWindowBytes = 8192;
// The window is capped both by frames and by kWindowBytes of raw data. Mono or stereo 16-bit gives
// 2048 frames; 6 channels of 24 bits gives 8192 / 18 = 455.
constexpr int64_t kWindowFrames = 2048;
// Chunk headers and format chunks come from one read at the start.
constexpr size_t kHeadBytes = 512;

// n bytes, least significant first, with n from 1 to 4; for example, 34 12 with n = 2 gives
// 0x1234.
uint32_t Le(const unsigned char* p, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// n bytes, most significant first; 12 34 gives 0x1234.
uint32_t Be(const unsigned char* p, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

// The 80-bit extended float of an AIFF sample rate.
double Extended(const unsigned char* p) {
    // The sign is the top bit of the first byte, then 15 bits of exponent biased by 16383, then a
    // 64-bit mantissa whose integer bit is explicit. So value = mantissa × 2^(exponent − 16383 −
    // 63). For example, exponent 0x400E with mantissa 0xAC44 << 48 gives 0xAC44 = 44100.
    int exponent = static_cast<int>(Be(p, 2) & 0x7FFF);
    uint64_t mantissa = (static_cast<uint64_t>(Be(p + 2, 4)) << 32) | Be(p + 6, 4);
    if (exponent == 0 && mantissa == 0) return 0;
    double value = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
    return (p[0] & 0x80) ? -value : value;
}

// pread may return fewer bytes than asked, so it loops and retries on EINTR. It stops at end of
// file or on an error and returns the count read, which can be less than size.
size_t FullRead(int fd, void* into, size_t size, uint64_t offset) {
    size_t done = 0;
    while (done < size) {
        ssize_t got =
            pread(fd, static_cast<char*>(into) + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

}  // namespace

AudioFile::~AudioFile() {
    if (fd_ >= 0) close(fd_);
}

// Bytes are served from bytes_ first, then from the descriptor. The descriptor is skipped for a
// pipe, whose bytes are all in memory, and past size_. Whatever is still missing is zero-filled.
// Example: with 512 bytes held, Read(500, …, 20) copies 12 from memory and reads 8 from offset
// 512.
void AudioFile::Read(uint64_t offset, void* into, size_t size) {
    size_t done = 0;
    if (offset < bytes_.size()) {
        done = std::min<size_t>(size, bytes_.size() - offset);
        std::memcpy(into, bytes_.data() + offset, done);
    }
    if (done < size && !whole_ && offset + done < size_) {
        done += FullRead(fd_, static_cast<char*>(into) + done, size - done, offset + done);
    }
    std::memset(static_cast<char*>(into) + done, 0, size - done);
}

bool AudioFile::Open(const std::string& path, std::string& error) {
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        error = "cannot open " + path;
        return false;
    }
    struct stat info {};
    if (fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) {
        size_ = static_cast<uint64_t>(info.st_size);
        bytes_.resize(std::min<uint64_t>(size_, kHeadBytes));
        // Shrunk to what was actually read, so a short read leaves no zeros that Read would serve
        // as file content.
        bytes_.resize(FullRead(fd_, bytes_.data(), bytes_.size(), 0));
    } else {
        // Not a file with a size (a pipe): read what comes.
        whole_ = true;
        // Read until end of input or an error; size_ is then just what arrived.
        char buffer[4096];
        for (;;) {
            ssize_t got = read(fd_, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            bytes_.append(buffer, static_cast<size_t>(got));
        }
        size_ = bytes_.size();
    }
    std::string_view head(bytes_);
    // Each form begins with a four-byte tag, a 32-bit size and a four-byte form type.
    if (size_ >= 12 && head.substr(0, 4) == "RIFF" && head.substr(8, 4) == "WAVE") return ReadWav(error);
    if (size_ >= 12 && head.substr(0, 4) == "FORM" &&
        (head.substr(8, 4) == "AIFF" || head.substr(8, 4) == "AIFC")) {
        return ReadAiff(error);
    }
    error = path + " is neither WAV nor AIFF";
    return false;
}

namespace {

bool Usable(int channels, int bits, bool isFloat, double rate) {
    // The rate is written as negated comparisons so that a NaN rate is refused too.
    if (channels < 1 || channels > 64 || !(rate >= 1) || !(rate <= 1e6)) return false;
    if (isFloat) return bits == 32 || bits == 64;
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

template <typename Visit>
void AudioFile::ForEachChunk(bool bigEndian, Visit visit) {
    // Chunks start after the 12-byte form header. Each chunk header is a four-byte id and a 32-bit
    // size in the file's byte order.
    uint64_t pos = 12;
    while (pos + 8 <= size_) {
        unsigned char header[8];
        Read(pos, header, 8);
        uint32_t declared = bigEndian ? Be(header + 4, 4) : Le(header + 4, 4);
        // The size is cut to what remains, so a declared size past the end cannot make a read run
        // off the file.
        uint64_t size = std::min<uint64_t>(declared, size_ - pos - 8);
        visit(std::string_view(reinterpret_cast<const char*>(header), 4), pos + 8, size);
        // Odd sizes are followed by a pad byte. Example: a chunk at 12 of size 17 puts the next at
        // 12 + 8 + 17 + 1 = 38. Each step is at least 8, so the loop ends.
        pos += 8 + size + (size & 1);
    }
}

bool AudioFile::ReadWav(std::string& error) {
    bool haveFormat = false;
    bool haveData = false;
    uint64_t dataSize = 0;
    ForEachChunk(false, [&](std::string_view id, uint64_t at, uint64_t size) {
        if (id == "fmt " && size >= 16) {
            unsigned char body[26];
            // The 16-byte basic body is required. Bytes 24-25 are read only when present, and they
            // hold the format tag of the extensible form (0xFFFE).
            Read(at, body, std::min<uint64_t>(size, sizeof body));
            int tag = static_cast<int>(Le(body, 2));
            if (tag == 0xFFFE && size >= 26) tag = static_cast<int>(Le(body + 24, 2));
            format_.channels = static_cast<int>(Le(body + 2, 2));
            format_.rate = Le(body + 4, 4);
            format_.bits = static_cast<int>(Le(body + 14, 2));
            format_.isFloat = tag == 3;
            // Only tag 1 (integer PCM) and tag 3 (IEEE float) are accepted. A later fmt or data
            // chunk replaces an earlier one.
            haveFormat = tag == 1 || tag == 3;
        } else if (id == "data") {
            dataOffset_ = at;
            dataSize = size;
            haveData = true;
        }
    });
    return Finish(haveFormat && haveData, dataSize, "WAV", error);
}

bool AudioFile::ReadAiff(std::string& error) {
    const bool compressed = std::string_view(bytes_).substr(8, 4) == "AIFC";
    format_.bigEndian = true;
    bool haveFormat = false;
    bool haveData = false;
    uint64_t dataSize = 0;
    ForEachChunk(true, [&](std::string_view id, uint64_t at, uint64_t size) {
        // COMM holds channels (2 bytes), a frame count (4, not used here), bits (2) and the rate
        // (10-byte extended), which makes 18 bytes. AIFC adds a four-byte compression type at byte
        // 18.
        if (id == "COMM" && size >= 18) {
            unsigned char body[22];
            Read(at, body, std::min<uint64_t>(size, sizeof body));
            format_.channels = static_cast<int>(Be(body, 2));
            format_.bits = static_cast<int>(Be(body + 6, 2));
            format_.rate = Extended(body + 8);
            haveFormat = true;
            if (compressed) {
                std::string_view kind =
                    size >= 22 ? std::string_view(reinterpret_cast<const char*>(body + 18), 4) : "????";
                format_.bigEndian = kind != "sowt";
                format_.isFloat = kind == "fl32" || kind == "FL32";
                haveFormat = kind == "NONE" || kind == "twos" || kind == "sowt" || format_.isFloat;
            }
        } else if (id == "SSND" && size >= 8) {
            unsigned char offset[4];
            Read(at, offset, 4);
            // SSND begins with a 4-byte offset and a 4-byte block size. The offset is capped to
            // the chunk, so dataSize cannot go below 0.
            uint64_t skip = std::min<uint64_t>(Be(offset, 4), size - 8);
            dataOffset_ = at + 8 + skip;
            dataSize = size - 8 - skip;
            haveData = true;
        }
    });
    return Finish(haveFormat && haveData, dataSize, "AIFF", error);
}

bool AudioFile::Finish(bool complete, uint64_t dataSize, const char* kind, std::string& error) {
    if (!complete || !Usable(format_.channels, format_.bits, format_.isFloat, format_.rate)) {
        error = std::string("not a ") + kind + " file this tool can read";
        return false;
    }
    // For example, 24 bits gives 256, so the largest sample, 2^23, maps to 32768. 16 bits gives 1.
    divisor_ = std::pow(2.0, format_.bits - 16);
    // A trailing partial frame is dropped; for example, 1001 bytes of stereo 16-bit gives 250
    // frames.
    frames_ = static_cast<int64_t>(dataSize / (static_cast<uint64_t>(format_.channels) * (format_.bits / 8)));
    return true;
}

namespace {

template <typename Decode>
void MixFrames(const unsigned char* p, int64_t frames, int channels, int bytes, float* into, Decode decode) {
    // Channels are summed in double and divided by their count.
    for (int64_t i = 0; i < frames; ++i, p += static_cast<size_t>(channels) * bytes) {
        double sum = 0;
        for (int c = 0; c < channels; ++c) sum += decode(p + c * bytes);
        into[i] = static_cast<float>(sum / channels);
    }
}

}  // namespace

void AudioFile::Load(int64_t frame) {
    const Format& f = format_;
    const int bytes = f.bits / 8;
    const size_t frameBytes = static_cast<size_t>(f.channels) * bytes;
    const int64_t perWindow =
        std::min<int64_t>(kWindowFrames, static_cast<int64_t>(kWindowBytes / frameBytes));
    if (!raw_) {
        // Allocated once, at sizes that fit any format: perWindow never exceeds kWindowFrames, and
        // its bytes never exceed kWindowBytes.
        raw_.reset(new unsigned char[kWindowBytes]);
        window_.reset(new float[kWindowFrames]);
    }
    first_ = frame;
    // The window starts at the frame asked for, so a forward walk reloads only when it passes the
    // window's end. The callers' range keeps frame below frames_.
    count_ = std::min(perWindow, frames_ - frame);
    Read(dataOffset_ + static_cast<uint64_t>(frame) * frameBytes, raw_.get(), count_ * frameBytes);
    const unsigned char* p = raw_.get();
    float* into = window_.get();
    const bool big = f.bigEndian;
    auto raw = [big, bytes](const unsigned char* s) { return big ? Be(s, bytes) : Le(s, bytes); };
    if (f.isFloat && bytes == 4) {
        MixFrames(p, count_, f.channels, bytes, into, [&](const unsigned char* s) {
            uint32_t r = raw(s);
            float v;
            std::memcpy(&v, &r, 4);
            // Float samples are scaled so that 1.0 is 32768; NaN and infinities become silence.
            return std::isfinite(v) ? v * 32768.0 : 0.0;
        });
    } else if (f.isFloat) {
        MixFrames(p, count_, f.channels, bytes, into, [&](const unsigned char* s) {
            // Built from two 32-bit halves; in little-endian order the low half comes first.
            uint64_t r = big ? (static_cast<uint64_t>(Be(s, 4)) << 32) | Be(s + 4, 4)
                             : (static_cast<uint64_t>(Le(s + 4, 4)) << 32) | Le(s, 4);
            double v;
            std::memcpy(&v, &r, 8);
            return std::isfinite(v) ? v * 32768.0 : 0.0;
        });
    } else if (bytes == 1) {
        // WAV keeps 8-bit samples unsigned, AIFF signed.
        MixFrames(p, count_, f.channels, bytes, into, [&](const unsigned char* s) {
            // For example, WAV 0xFF gives 127 × 256 = 32512, while AIFF 0x80 gives −128 × 256 =
            // −32768.
            return big ? static_cast<int8_t>(*s) * 256.0 : (static_cast<int>(*s) - 128) * 256.0;
        });
    } else if (bytes == 2 && !big) {
        MixFrames(p, count_, f.channels, bytes, into, [](const unsigned char* s) {
            // A direct path for the common little-endian 16-bit case.
            return static_cast<double>(static_cast<int16_t>(s[0] | s[1] << 8));
        });
    } else {
        const int shift = 32 - f.bits;
        const double divisor = divisor_;
        MixFrames(p, count_, f.channels, bytes, into, [&](const unsigned char* s) {
            // Shifting left puts the sample's top bit at bit 31, and the signed shift back extends
            // the sign. For 24 bits, 0x800000 becomes −8388608, and dividing by 256 gives −32768.
            int32_t value = static_cast<int32_t>(raw(s) << shift) >> shift;
            return value / divisor;
        });
    }
}
