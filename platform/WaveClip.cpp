// A WAV file decoded for playback.
#include "WaveClip.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Fs.h"
#include "RuntimeError.h"

namespace {

// Little-endian: bytes 01 02 03 04 give 0x04030201. The top byte is widened to quint32 before its
// shift so it never lands in an int's sign bit.
quint32 U32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<quint32>(b[3]) << 24);
}

quint16 U16(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<quint16>(b[0] | (b[1] << 8));
}

// Scales one point to about -1..1. 8-bit points are unsigned around 128, so byte 0 gives -1, 128
// gives 0 and 255 gives 0.992. A 16-bit 0x8000 gives -1.
float Sample(const char* p, int bits, bool isFloat) {
    if (isFloat) {
        if (bits == 32) {
            float f;
            std::memcpy(&f, p, 4);
            return f;
        }
        double d;
        std::memcpy(&d, p, 8);
        return static_cast<float>(d);
    }
    switch (bits) {
        case 8:
            return (static_cast<unsigned char>(p[0]) - 128) / 128.0f;
        case 16:
            return static_cast<qint16>(U16(p)) / 32768.0f;
        case 24: {
            // The three bytes are moved to the top and shifted back arithmetically, which carries
            // the sign and drops the fourth byte read. So FF FF 7F gives 8388607, close to 1, and
            // 00 00 80 gives -8388608, which is -1.
            const qint32 v = static_cast<qint32>(U32(p) << 8) >> 8;
            return static_cast<float>(v) / 8388608.0f;
        }
        default:
            return static_cast<float>(static_cast<qint32>(U32(p)) / 2147483648.0);
    }
}

quint32 B32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return (static_cast<quint32>(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
}

quint16 B16(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<quint16>((b[0] << 8) | b[1]);
}

// A big-endian signed point of an AIFF file, left-justified in whole bytes.
float BigSample(const char* p, int bytes) {
    qint32 v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(p[i]);
    // Moves the point to the top of 32 bits so every width shares the 2^31 scale: a two-byte
    // 0x7FFF becomes 0x7FFF0000.
    v <<= 8 * (4 - bytes);
    return static_cast<float>(v / 2147483648.0);
}

// The sample rate of an AIFF "COMM" chunk: an 80-bit extended-precision number.
int ExtendedRate(const char* p) {
    // The first 16 bits hold the sign and a 15-bit exponent with bias 16383, followed by the
    // mantissa, of which only the top 32 bits are read. For 40 0E AC 44 00 00…, the exponent is
    // 16398 - 16383 - 31 = -16, and 0xAC440000 × 2^-16 = 44100.
    const int exponent = (B16(p) & 0x7FFF) - 16383 - 31;
    const double mantissa = B32(p + 2);
    const double rate = std::ldexp(mantissa, exponent);
    // A rate outside 1..1e7 comes back as 0, which ParseAiff rejects.
    return rate >= 1 && rate < 1e7 ? static_cast<int>(std::lround(rate)) : 0;
}

// AIFF: big-endian PCM of 8 to 32 bits from its "COMM" and "SSND" chunks.
std::optional<WaveClip> ParseAiff(const QByteArray& bytes) {
    const qint64 size = bytes.size();
    const char* data = bytes.constData();
    int channels = 0, bits = 0, rate = 0;
    qint64 frames = -1, sound = -1, soundLength = 0;
    // Chunks follow the 12-byte FORM header. Each one is an id, a big-endian length and its data,
    // padded to an even size.
    for (qint64 pos = 12; pos + 8 <= size;) {
        const char* id = data + pos;
        const qint64 length = B32(data + pos + 4);
        pos += 8;
        if (std::memcmp(id, "COMM", 4) == 0 && length >= 18 && pos + 18 <= size) {
            channels = static_cast<qint16>(B16(data + pos));
            frames = B32(data + pos + 2);
            bits = static_cast<qint16>(B16(data + pos + 6));
            rate = ExtendedRate(data + pos + 8);
        } else if (std::memcmp(id, "SSND", 4) == 0 && length >= 8 && pos + 8 <= size) {
            // SSND data starts with an offset and a block size. Samples begin offset bytes after
            // those 8 bytes, and soundLength is what the chunk holds past them, cut at the end of
            // the file.
            sound = pos + 8 + B32(data + pos);
            soundLength = std::min(length, size - pos) - 8 - B32(data + pos);
        }
        pos += length + (length & 1);
    }
    if (channels <= 0 || bits < 1 || bits > 32 || rate <= 0 || frames < 0 || sound < 0 || soundLength < 0)
        return std::nullopt;
    // Widths round up to whole bytes: 12-bit points take 2 and 24-bit ones 3. align is one frame
    // over all channels, for example 4 for 16-bit stereo.
    const int width = (bits + 7) / 8;
    const qint64 align = static_cast<qint64>(width) * channels;
    WaveClip clip;
    clip.rate = rate;
    clip.channels = std::min(channels, 2);
    // The frame count from COMM is capped by what SSND actually holds.
    frames = std::min(frames, soundLength / align);
    clip.samples.reserve(frames * clip.channels);
    for (qint64 f = 0; f < frames; ++f)
        for (int c = 0; c < clip.channels; ++c)
            clip.samples.push_back(BigSample(data + sound + f * align + c * width, width));
    return clip;
}

}  // namespace

std::optional<WaveClip> WaveClip::Load(const QString& path) {
    try {
        // Only RuntimeError from reading becomes an empty result; any other exception passes on.
        return Parse(Fs::ReadAll(path));
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

std::optional<WaveClip> WaveClip::Parse(const QByteArray& bytes) {
    const qint64 size = bytes.size();
    const char* data = bytes.constData();
    // Only the "AIFF" form type is taken; any other FORM file fails the RIFF check below.
    if (size >= 12 && std::memcmp(data, "FORM", 4) == 0 && std::memcmp(data + 8, "AIFF", 4) == 0)
        return ParseAiff(bytes);
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }
    int format = 0, channels = 0, rate = 0, align = 0, bits = 0;
    qint64 pos = 12;
    while (pos + 8 <= size) {
        const char* id = data + pos;
        qint64 length = U32(data + pos + 4);
        pos += 8;
        if (std::memcmp(id, "fmt ", 4) == 0 && length >= 16 && pos + 16 <= size) {
            format = U16(data + pos);
            channels = U16(data + pos + 2);
            rate = static_cast<int>(U32(data + pos + 4));
            align = U16(data + pos + 12);
            bits = U16(data + pos + 14);
            // For 0xFFFE the real format code is the first two bytes of the subformat at offset 24
            // of the fmt chunk.
            if (format == 0xFFFE && length >= 26 && pos + 26 <= size) format = U16(data + pos + 24);
        } else if (std::memcmp(id, "data", 4) == 0) {
            const bool isFloat = format == 3;
            const bool known = (format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
                               (isFloat && (bits == 32 || bits == 64));
            // The fmt chunk must come before data, or format stays 0 and the clip is refused.
            // align must cover every channel's bytes, so 16-bit stereo needs at least 4.
            if (!known || channels <= 0 || rate <= 0 || align < channels * bits / 8) return std::nullopt;
            // A length of 0, or one that runs past the file, takes the rest of the file.
            if (length == 0 || length > size - pos) length = size - pos;
            WaveClip clip;
            clip.rate = rate;
            clip.channels = std::min(channels, 2);
            const qint64 frames = length / align;
            clip.samples.reserve(frames * clip.channels);
            for (qint64 f = 0; f < frames; ++f) {
                for (int c = 0; c < clip.channels; ++c) {
                    // Only the first two channels are read, but the stride is the whole frame, so
                    // any further channels are skipped.
                    clip.samples.push_back(Sample(data + pos + f * align + c * bits / 8, bits, isFloat));
                }
            }
            return clip;
        }
        // Skips the chunk together with its pad byte when its length is odd.
        pos += length + (length & 1);
    }
    return std::nullopt;
}
