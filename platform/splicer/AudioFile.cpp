// WAV and AIFF reading for the joining tool; every size is checked against the file before use.
#include "AudioFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

namespace AudioFile {
namespace {

struct Format {
    int channels = 0;
    int bits = 0;
    bool isFloat = false;
    bool bigEndian = false;
    double rate = 0;
};

uint32_t Le(const unsigned char* p, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

uint32_t Be(const unsigned char* p, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

// The 80-bit extended float of an AIFF sample rate.
double Extended(const unsigned char* p) {
    int exponent = static_cast<int>(Be(p, 2) & 0x7FFF);
    uint64_t mantissa = (static_cast<uint64_t>(Be(p + 2, 4)) << 32) | Be(p + 6, 4);
    if (exponent == 0 && mantissa == 0) return 0;
    double value = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
    return (p[0] & 0x80) ? -value : value;
}

double Decode(const unsigned char* p, const Format& f) {
    int bytes = f.bits / 8;
    uint32_t raw = f.bigEndian ? Be(p, bytes) : Le(p, bytes);
    if (f.isFloat) {
        if (bytes == 4) {
            float v;
            std::memcpy(&v, &raw, 4);
            return std::isfinite(v) ? v * 32768.0 : 0.0;
        }
        uint64_t raw64 = f.bigEndian ? (static_cast<uint64_t>(Be(p, 4)) << 32) | Be(p + 4, 4)
                                     : (static_cast<uint64_t>(Le(p + 4, 4)) << 32) | Le(p, 4);
        double v;
        std::memcpy(&v, &raw64, 8);
        return std::isfinite(v) ? v * 32768.0 : 0.0;
    }
    if (bytes == 1) {
        // WAV keeps 8-bit samples unsigned, AIFF signed.
        return f.bigEndian ? static_cast<int8_t>(raw) * 256.0 : (static_cast<int>(raw) - 128) * 256.0;
    }
    int shift = 32 - f.bits;
    int32_t value = static_cast<int32_t>(raw << shift) >> shift;
    return value / std::pow(2.0, f.bits - 16);
}

bool Usable(const Format& f) {
    if (f.channels < 1 || f.channels > 64 || !(f.rate >= 1) || !(f.rate <= 1e6)) return false;
    if (f.isFloat) return f.bits == 32 || f.bits == 64;
    return f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32;
}

MonoSound Mix(std::string_view data, const Format& f) {
    MonoSound sound;
    sound.rate = f.rate;
    size_t frame = static_cast<size_t>(f.channels) * (f.bits / 8);
    size_t frames = data.size() / frame;
    sound.samples.resize(frames);
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    for (size_t i = 0; i < frames; ++i) {
        double sum = 0;
        for (int c = 0; c < f.channels; ++c) sum += Decode(p + i * frame + c * (f.bits / 8), f);
        sound.samples[i] = static_cast<float>(sum / f.channels);
    }
    return sound;
}

// Calls visit(id, body) for each chunk after the 12-byte form header, every size cut to what the file holds.
template <typename Visit>
void ForEachChunk(std::string_view file, bool bigEndian, Visit visit) {
    const auto* b = reinterpret_cast<const unsigned char*>(file.data());
    size_t pos = 12;
    while (pos + 8 <= file.size()) {
        uint32_t declared = bigEndian ? Be(b + pos + 4, 4) : Le(b + pos + 4, 4);
        size_t size = std::min<size_t>(declared, file.size() - pos - 8);
        visit(file.substr(pos, 4), file.substr(pos + 8, size));
        pos += 8 + size + (size & 1);
    }
}

std::optional<MonoSound> Finish(bool complete, const Format& f, std::string_view data, const char* kind,
                                std::string& error) {
    if (!complete || !Usable(f)) {
        error = std::string("not a ") + kind + " file this tool can read";
        return std::nullopt;
    }
    return Mix(data, f);
}

std::optional<MonoSound> ReadWav(std::string_view file, std::string& error) {
    Format f;
    bool haveFormat = false;
    std::string_view data;
    bool haveData = false;
    ForEachChunk(file, false, [&](std::string_view id, std::string_view chunk) {
        const auto* body = reinterpret_cast<const unsigned char*>(chunk.data());
        if (id == "fmt " && chunk.size() >= 16) {
            int tag = static_cast<int>(Le(body, 2));
            if (tag == 0xFFFE && chunk.size() >= 26) tag = static_cast<int>(Le(body + 24, 2));
            f.channels = static_cast<int>(Le(body + 2, 2));
            f.rate = Le(body + 4, 4);
            f.bits = static_cast<int>(Le(body + 14, 2));
            f.isFloat = tag == 3;
            haveFormat = tag == 1 || tag == 3;
        } else if (id == "data") {
            data = chunk;
            haveData = true;
        }
    });
    return Finish(haveFormat && haveData, f, data, "WAV", error);
}

std::optional<MonoSound> ReadAiff(std::string_view file, std::string& error) {
    bool compressed = file.substr(8, 4) == "AIFC";
    Format f;
    f.bigEndian = true;
    bool haveFormat = false;
    std::string_view data;
    bool haveData = false;
    ForEachChunk(file, true, [&](std::string_view id, std::string_view chunk) {
        const auto* body = reinterpret_cast<const unsigned char*>(chunk.data());
        if (id == "COMM" && chunk.size() >= 18) {
            f.channels = static_cast<int>(Be(body, 2));
            f.bits = static_cast<int>(Be(body + 6, 2));
            f.rate = Extended(body + 8);
            haveFormat = true;
            if (compressed) {
                std::string_view kind = chunk.size() >= 22 ? chunk.substr(18, 4) : std::string_view("????");
                f.bigEndian = kind != "sowt";
                f.isFloat = kind == "fl32" || kind == "FL32";
                haveFormat = kind == "NONE" || kind == "twos" || kind == "sowt" || f.isFloat;
            }
        } else if (id == "SSND" && chunk.size() >= 8) {
            size_t offset = std::min<size_t>(Be(body, 4), chunk.size() - 8);
            data = chunk.substr(8 + offset);
            haveData = true;
        }
    });
    return Finish(haveFormat && haveData, f, data, "AIFF", error);
}

}  // namespace

std::optional<MonoSound> ReadMono(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return std::nullopt;
    }
    // Read at once into a buffer of the file's size: growing one as the bytes come copies them again
    // and again.
    std::string file;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0) {
        file.resize(static_cast<size_t>(size));
        in.read(file.data(), size);
        file.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    } else {
        // Not a file with a size (a pipe): read what comes.
        in.clear();
        file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (file.size() >= 12 && file.compare(0, 4, "RIFF") == 0 && file.compare(8, 4, "WAVE") == 0) {
        return ReadWav(file, error);
    }
    if (file.size() >= 12 && file.compare(0, 4, "FORM") == 0 &&
        (file.compare(8, 4, "AIFF") == 0 || file.compare(8, 4, "AIFC") == 0)) {
        return ReadAiff(file, error);
    }
    error = path + " is neither WAV nor AIFF";
    return std::nullopt;
}

}  // namespace AudioFile
