// Reading 16-bit WAV and AIFF samples, fetching windows of them, and writing the finished note as WAV.
#include "WavFile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <fstream>
#include <limits>
#include <ostream>

#include "AtomicFile.h"
#include "ScanFormat.h"

namespace {

using Bytes = std::array<unsigned char, 4>;

std::uint32_t Le32(const unsigned char* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}
std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t Be32(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
           std::uint32_t{p[3]};
}
std::uint16_t Be16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

bool Is(const unsigned char* id, const char* name) { return std::memcmp(id, name, 4) == 0; }

// Reads up to n bytes; returns how many arrived.
std::size_t ReadBytes(std::istream& in, void* to, std::size_t n) {
    in.read(static_cast<char*>(to), static_cast<std::streamsize>(n));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got < n) in.clear(in.rdstate() & ~std::ios::failbit);
    return got;
}

// Bytes left in the stream from the current position, so declared sizes can be checked before they
// drive a skip or an allocation.
std::uint64_t Remaining(std::istream& in) {
    const auto here = in.tellg();
    if (here < 0) return 0;
    in.seekg(0, std::ios::end);
    const auto end = in.tellg();
    in.seekg(here);
    return end > here ? static_cast<std::uint64_t>(end - here) : 0;
}

void Skip(std::istream& in, std::uint64_t n) { in.seekg(static_cast<std::streamoff>(n), std::ios::cur); }

// The checks that make the data safe to index by frames: a usable channel count and rate, and a block
// align that is exactly one frame of whole bytes per sample.
bool Processable(const WavFormat& f) {
    if (f.channels < 1 || f.channels > 2) return false;
    if (f.sampleRate < 1 ||
        f.sampleRate > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        return false;
    if (f.bitsPerSample < 1 || f.bitsPerSample > 64) return false;
    return f.blockAlign == f.channels * ((f.bitsPerSample + 7) / 8);
}

// A zeroed buffer of data + tail bytes, rounded up to whole 16-bit values.
std::vector<std::int16_t> MakeBuffer(std::uint64_t dataBytes, std::uint64_t tailBytes) {
    return std::vector<std::int16_t>((dataBytes + tailBytes + 1) / 2, 0);
}

LoadedSample NoData() { return {}; }

LoadedSample Fatal() {
    LoadedSample result;
    result.status = LoadedSample::Status::Fatal;
    return result;
}

}  // namespace

std::int32_t LoadedSample::Frames() const {
    return format.blockAlign ? static_cast<std::int32_t>(dataSize / format.blockAlign) : 0;
}

bool IsAiffPath(const std::string& path) {
    return path.size() >= 5 && path.compare(path.size() - 5, 5, ".aiff") == 0;
}

LoadedSample read_wav(std::istream& in, int pad, std::ostream& out) {
    unsigned char head[12] = {};
    ReadBytes(in, head, sizeof head);
    if (!Is(head, "RIFF")) {
        out << "file format error.\n\n";
        return NoData();
    }
    if (!Is(head + 8, "WAVE")) {
        out << "file format error(2).\n\n";
        return NoData();
    }
    LoadedSample result;
    WavFormat& format = result.format;
    bool haveFormat = false;
    for (;;) {
        unsigned char id[4];
        unsigned char sizeBytes[4];
        if (ReadBytes(in, id, 4) < 4) return NoData();
        if (ReadBytes(in, sizeBytes, 4) < 4) return NoData();
        const std::uint32_t size = Le32(sizeBytes);
        if (size > Remaining(in)) return NoData();
        if (Is(id, "fmt ")) {
            unsigned char body[16];
            if (size < sizeof body) return NoData();
            ReadBytes(in, body, sizeof body);
            std::memcpy(format.chunkId, "fmt ", 4);
            format.chunkSize = size;
            format.formatTag = Le16(body);
            format.channels = Le16(body + 2);
            format.sampleRate = Le32(body + 4);
            format.byteRate = Le32(body + 8);
            format.blockAlign = Le16(body + 12);
            format.bitsPerSample = Le16(body + 14);
            haveFormat = true;
            // Longer format chunks (extensible WAV) carry more fields; the walk goes on after them.
            Skip(in, size - sizeof body + (size & 1));
        } else if (Is(id, "data")) {
            if (!haveFormat || !Processable(format)) return NoData();
            result.dataSize = size;
            result.samples = MakeBuffer(
                size, std::uint64_t{static_cast<std::uint32_t>(std::max(pad, 0))} * format.blockAlign);
            const std::size_t got = ReadBytes(in, result.samples.data(), size);
            out << CFormat("read=%d\n", static_cast<int>(got));
            // The data is little-endian on disk; keep the buffer in native order.
            if constexpr (std::endian::native == std::endian::big) {
                for (auto& s : result.samples)
                    s = static_cast<std::int16_t>(Le16(reinterpret_cast<unsigned char*>(&s)));
            }
            result.status = LoadedSample::Status::Loaded;
            return result;
        } else {
            // RIFF pads odd-sized chunks to an even length.
            Skip(in, std::uint64_t{size} + (size & 1));
        }
    }
}

std::uint32_t ext80_to_rate(const unsigned char* bytes) {
    const int exponent = ((bytes[0] & 0x7F) << 8) | bytes[1];
    const int shift = 31 - (exponent - 16383);
    if (shift < 0 || shift > 31) return 0;
    return Be32(bytes + 2) >> shift;
}

LoadedSample read_aiff(std::istream& in, int pad, std::ostream& out) {
    unsigned char head[12] = {};
    ReadBytes(in, head, sizeof head);
    if (!Is(head, "FORM")) {
        out << CFormat("最初のchunkはFROMでなければなりません %x \n", Le32(head));
        return Fatal();
    }
    if (!Is(head + 8, "AIFF")) {
        out << CFormat("AIFFファイルではありません %x \n", Le32(head + 8));
        return Fatal();
    }
    std::uint16_t channels = 1;
    std::uint16_t sampleBits = 16;
    std::uint32_t rate = 44100;
    std::uint32_t frames = 0;
    bool haveSound = false;
    std::uint32_t soundBytes = 0;
    std::streamoff soundAt = 0;
    // The common chunk is taken wherever it stands, and the sound chunk is read once all chunks are
    // known, so their order does not matter.
    for (bool haveCommon = false;;) {
        unsigned char id[4];
        unsigned char sizeBytes[4];
        if (ReadBytes(in, id, 4) < 4 || ReadBytes(in, sizeBytes, 4) < 4) break;
        const std::uint32_t size = Be32(sizeBytes);
        if (size > Remaining(in)) return NoData();
        if (Is(id, "COMM") && !haveCommon) {
            unsigned char body[18];
            if (size < sizeof body) return NoData();
            ReadBytes(in, body, sizeof body);
            channels = Be16(body);
            frames = Be32(body + 2);
            sampleBits = Be16(body + 6);
            rate = ext80_to_rate(body + 8);
            haveCommon = true;
            Skip(in, size - sizeof body + (size & 1));
        } else if (Is(id, "SSND") && !haveSound) {
            if (size < 8) return NoData();
            haveSound = true;
            soundBytes = size - 8;
            soundAt = static_cast<std::streamoff>(in.tellg()) + 8;  // the offset field is not applied
            Skip(in, std::uint64_t{size} + (size & 1));
        } else {
            Skip(in, std::uint64_t{size} + (size & 1));
        }
    }
    if (sampleBits != 16) {
        out << "16ビットフォーマットではありません\n";
        return Fatal();
    }
    if (!haveSound) return NoData();

    LoadedSample result;
    WavFormat& format = result.format;
    std::memcpy(format.chunkId, "fmt ", 4);
    format.chunkSize = 16;
    format.formatTag = 1;
    format.channels = channels;
    format.sampleRate = rate;
    format.blockAlign = static_cast<std::uint16_t>(channels * 2);
    format.byteRate = rate * format.blockAlign;
    // Bits per sample counts all channels: a stereo AIFF file is refused by the 16-bit check.
    format.bitsPerSample = static_cast<std::uint16_t>(channels * sampleBits);
    if (channels < 1 || channels > 2 || rate < 1 ||
        rate > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        return NoData();

    // The data never exceeds what the common chunk announces nor what the sound chunk holds.
    const std::uint64_t values = std::min<std::uint64_t>(std::uint64_t{frames} * channels, soundBytes / 2);
    result.dataSize = static_cast<std::uint32_t>(values / channels * format.blockAlign);
    result.samples = MakeBuffer(
        result.dataSize, std::uint64_t{static_cast<std::uint32_t>(std::max(pad, 0))} * format.blockAlign);
    in.clear();
    in.seekg(soundAt);
    std::vector<unsigned char> raw(values * 2);
    const std::size_t got = ReadBytes(in, raw.data(), raw.size());
    for (std::size_t i = 0; i < got / 2; ++i)
        result.samples[i] = static_cast<std::int16_t>(Be16(raw.data() + 2 * i));
    result.status = LoadedSample::Status::Loaded;
    return result;
}

LoadedSample load_wav(const std::string& path, int pad, std::ostream& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return NoData();
    return read_wav(in, pad, out);
}

LoadedSample load_aiff(const std::string& path, int pad, std::ostream& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        out << "ファイルが開けません\n";
        return Fatal();
    }
    return read_aiff(in, pad, out);
}

void fetch_samples(double* destination, const std::vector<std::int16_t>& samples, std::int64_t start,
                   int count, int channels) {
    if (channels != 1 && channels != 2) return;
    const auto frames = static_cast<std::int64_t>(samples.size()) / channels;
    for (int i = 0; i < count; ++i) {
        const std::int64_t frame = start + i;
        destination[i] = frame >= 0 && frame < frames ? samples[frame * channels] : 0.0;
    }
}

int write_wav(const std::string& path, std::span<const std::int16_t> samples, int bits, int channels,
              std::uint32_t rate) {
    const auto size = static_cast<std::uint32_t>(samples.size() * 2);
    const auto blockAlign = static_cast<std::uint32_t>(channels * bits / 8);
    std::string header;
    auto put32 = [&header](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) header.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
    };
    auto put16 = [&header](std::uint32_t v) {
        header.push_back(static_cast<char>(v & 0xFF));
        header.push_back(static_cast<char>(v >> 8 & 0xFF));
    };
    header += "RIFF";
    put32(size + 36);
    header += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(static_cast<std::uint32_t>(channels));
    put32(rate);
    put32(blockAlign * rate);
    put16(blockAlign);
    put16(static_cast<std::uint32_t>(bits));
    header += "data";
    put32(size);
    // A note cut short (a full disk, a killed run) must never stand under the name: a render cache
    // takes any file there as the finished note.
    AtomicFile file(path);
    if (!file.Write(header)) return -1;
    // The samples go out little-endian in pieces, through one small buffer.
    std::string data;
    constexpr std::size_t kPiece = 16384;
    for (std::size_t at = 0; at < samples.size(); at += kPiece) {
        data.clear();
        for (const std::int16_t s : samples.subspan(at, std::min(kPiece, samples.size() - at))) {
            data.push_back(static_cast<char>(static_cast<std::uint16_t>(s) & 0xFF));
            data.push_back(static_cast<char>(static_cast<std::uint16_t>(s) >> 8));
        }
        if (!file.Write(data)) return -1;
    }
    std::string error;
    return file.Commit(error) ? 0 : -1;
}
