// Frequency tables (.frq) and WAV/AIFF sample values as the editor's voice-bank tools read them.
#include "SampleFiles.h"

#include <QtEndian>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

#include "Fs.h"
#include "RuntimeError.h"
#include "ToolTemporaries.h"

namespace SampleFiles {

namespace {

// Byte sizes and limits of the two fixed headers and of the sound data the readers accept; a file
// beyond a limit reads as unreadable or empty.
constexpr int kFrqHeaderBytes = 40;
constexpr int kMaxFrqFrames = 4095;
constexpr int kWaveHeaderBytes = 44;
constexpr qint64 kMaxDataBytes = qint64(1) << 30;

bool EndsWithExact(const QString& text, const QString& ending) {
    return text.endsWith(ending, Qt::CaseSensitive);
}

// Bytes of a file with zeros past its end, so short files read like the fixed-size records they
// should hold.
QByteArray PaddedTo(QByteArray bytes, qsizetype size) {
    // Example: 30 bytes padded to 40 gain ten zero bytes; a longer array is returned as it is.
    if (bytes.size() < size) bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

FrqHeader FrqHeaderFrom(const QByteArray& bytes) {
    const QByteArray b = PaddedTo(bytes.left(kFrqHeaderBytes), kFrqHeaderBytes);
    const char* p = b.constData();
    FrqHeader h;
    std::memcpy(h.magic, p, 8);
    // Offsets follow the header's layout: 8 magic bytes, then a 4-byte count at 8, a double at 12,
    // two 8-byte reserved words at 20 and 28, and a 4-byte frame count at 36.
    h.samplesPerFrame = qFromLittleEndian<qint32>(p + 8);
    h.averageFreq = qFromLittleEndian<double>(p + 12);
    h.reserved[0] = qFromLittleEndian<quint64>(p + 20);
    h.reserved[1] = qFromLittleEndian<quint64>(p + 28);
    h.frameCount = qFromLittleEndian<qint32>(p + 36);
    return h;
}

QByteArray FrqHeaderBytes(const FrqHeader& h) {
    QByteArray b(kFrqHeaderBytes, '\0');
    char* p = b.data();
    std::memcpy(p, h.magic, 8);
    qToLittleEndian<qint32>(h.samplesPerFrame, p + 8);
    qToLittleEndian<double>(h.averageFreq, p + 12);
    qToLittleEndian<quint64>(h.reserved[0], p + 20);
    qToLittleEndian<quint64>(h.reserved[1], p + 28);
    qToLittleEndian<qint32>(h.frameCount, p + 36);
    return b;
}

// Reads the canonical 44-byte WAV layout at fixed offsets; the readers then overwrite the fields
// they find elsewhere in the file.
WaveHeader WaveHeaderFrom(const QByteArray& bytes) {
    const QByteArray b = PaddedTo(bytes.left(kWaveHeaderBytes), kWaveHeaderBytes);
    const char* p = b.constData();
    WaveHeader h;
    std::memcpy(h.riffId, p, 4);
    h.riffSize = qFromLittleEndian<quint32>(p + 4);
    std::memcpy(h.waveId, p + 8, 4);
    std::memcpy(h.fmtId, p + 12, 4);
    h.fmtSize = qFromLittleEndian<quint32>(p + 16);
    h.formatTag = qFromLittleEndian<qint16>(p + 20);
    h.channels = qFromLittleEndian<qint16>(p + 22);
    h.sampleRate = qFromLittleEndian<qint32>(p + 24);
    h.byteRate = qFromLittleEndian<qint32>(p + 28);
    h.blockAlign = qFromLittleEndian<qint16>(p + 32);
    h.bitsPerSample = qFromLittleEndian<qint16>(p + 34);
    std::memcpy(h.dataId, p + 36, 4);
    h.dataSize = qFromLittleEndian<qint32>(p + 40);
    return h;
}

struct Chunk {
    QByteArray id;
    qint64 start = 0;  // first byte after the 8-byte chunk head
    qint64 size = 0;
};

// Walks the chunks after a 12-byte form head; odd-sized chunks carry a pad byte. A chunk that
// claims more bytes than the file holds ends the walk unvisited.
void WalkChunks(const QByteArray& file, bool bigEndian, const std::function<void(const Chunk&)>& visit) {
    qint64 pos = 12;
    const qint64 length = file.size();
    while (pos + 8 <= length) {
        const char* p = file.constData() + pos;
        const qint64 size = bigEndian ? qFromBigEndian<quint32>(p + 4) : qFromLittleEndian<quint32>(p + 4);
        // Checked as a remainder so that a chunk claiming more than is left stops the walk before
        // it is visited. Example: a 3-byte chunk at 12 moves pos to 12+8+3+1 = 24.
        if (size > length - pos - 8) return;
        visit(Chunk{QByteArray(p, 4), pos + 8, size});
        pos += 8 + size + (size & 1);
    }
}

// A failed read leaves a default header and one zero sample, so callers never see an empty list.
qint32 Unreadable(WaveHeader& header, QList<qint16>& samples) {
    header = WaveHeader{};
    samples = QList<qint16>{0};
    return 0;
}

// The sound data is taken from the "data" chunk wherever it lies, and only from 16-bit PCM (plain
// or in the extensible format).
qint32 ReadWav(const QByteArray& file, WaveHeader& header, QList<qint16>& samples) {
    std::optional<Chunk> fmt, data;
    // A broken chunk after both needed ones does not matter; one before them leaves them unfound.
    WalkChunks(file, false, [&](const Chunk& c) {
        // Only the first chunk of each kind counts; later duplicates are ignored.
        if (c.id == "fmt " && !fmt) fmt = c;
        if (c.id == "data" && !data) data = c;
    });
    if (!fmt || !data) return Unreadable(header, samples);
    if (fmt->size < 16) return Unreadable(header, samples);
    const char* f = file.constData() + fmt->start;
    const quint16 tag = qFromLittleEndian<quint16>(f);
    const qint16 bits = qFromLittleEndian<qint16>(f + 14);
    // In the extensible format, the two bytes at 24 begin the sub-format, whose value 1 marks PCM.
    const bool extensiblePcm = tag == 0xFFFE && fmt->size >= 40 && qFromLittleEndian<quint16>(f + 24) == 1;
    if ((tag != 1 && !extensiblePcm) || bits != 16) return Unreadable(header, samples);

    // The fields read from the file's first 44 bytes are kept only where the found chunks do not
    // replace them, so a chunk between the form head and "fmt " does not shift them.
    header = WaveHeaderFrom(file);
    std::memcpy(header.fmtId, "fmt ", 4);
    header.fmtSize = quint32(fmt->size);
    header.formatTag = qint16(tag);
    header.channels = qFromLittleEndian<qint16>(f + 2);
    header.sampleRate = qFromLittleEndian<qint32>(f + 4);
    header.byteRate = qFromLittleEndian<qint32>(f + 8);
    header.blockAlign = qFromLittleEndian<qint16>(f + 12);
    header.bitsPerSample = bits;
    std::memcpy(header.dataId, "data", 4);
    // Clamped, since the chunk size is unsigned 32-bit and the field is signed.
    header.dataSize = qint32(qMin<qint64>(data->size, INT32_MAX));
    // Too little or too much data keeps the filled header but gives one zero sample.
    if (data->size < 2 || data->size >= kMaxDataBytes) {
        samples = QList<qint16>{0};
        return 0;
    }
    // Channels stay interleaved, and n counts values, not frames; an odd last byte is dropped (7
    // data bytes give 3 samples).
    const qint32 n = qint32(data->size / 2);
    samples.resize(n);
    const char* d = file.constData() + data->start;
    for (qint32 k = 0; k < n; ++k) samples[k] = qFromLittleEndian<qint16>(d + 2 * k);
    return n;
}

// 80-bit extended-precision sample rate of an AIFF "COMM" chunk; -1 when it is not a usable rate.
qint64 ExtendedRate(const char* p) {
    // The sign bit is masked off. Example: 44100 Hz is stored with exponent 16398 and mantissa
    // 44100·2^48, and ldexp(44100·2^48, 16398−16383−63) gives back 44100.
    const int exponent = qFromBigEndian<quint16>(p) & 0x7FFF;
    const quint64 mantissa = qFromBigEndian<quint64>(p + 2);
    // A zero mantissa gives rate 0, which ReadAiff accepts.
    if (mantissa == 0) return 0;
    const double rate = std::ldexp(double(mantissa), exponent - 16383 - 63);
    // A rate too large for 32 bits, infinity included, gives -1 so the caller rejects the file.
    return rate < double(INT32_MAX) ? std::llround(rate) : -1;
}

qint32 ReadAiff(const QByteArray& file, WaveHeader& header, QList<qint16>& samples) {
    bool haveComm = false, haveSound = false;
    qint64 channels = 0, frames = 0, bits = 0, rate = 0, soundStart = 0, soundBytes = 0;
    WalkChunks(file, true, [&](const Chunk& c) {
        const char* p = file.constData() + c.start;
        if (c.id == "COMM" && c.size >= 18 && !haveComm) {
            haveComm = true;
            channels = qFromBigEndian<qint16>(p);
            frames = qFromBigEndian<quint32>(p + 2);
            bits = qFromBigEndian<qint16>(p + 6);
            rate = ExtendedRate(p + 8);
        } else if (c.id == "SSND" && c.size >= 8 && !haveSound) {
            const qint64 offset = qFromBigEndian<quint32>(p);
            // An offset running past its chunk leaves haveSound false, so a later "SSND" chunk is
            // still tried. The 8 skipped bytes are the offset and block size fields.
            haveSound = offset <= c.size - 8;
            soundStart = c.start + 8 + offset;
            soundBytes = c.size - 8 - offset;
        }
    });
    if (!haveComm || !haveSound || channels < 1 || bits < 1 || bits > 32 || rate < 0)
        return Unreadable(header, samples);
    // Sample points are stored in whole bytes, left-justified.
    const qint64 bytesPerPoint = (bits + 7) / 8;
    // Example: 24-bit stereo gives 3 bytes per point and 6 per frame.
    const qint64 bytesPerFrame = channels * bytesPerPoint;
    if (frames * bytesPerFrame > soundBytes || frames * bytesPerFrame >= kMaxDataBytes)
        return Unreadable(header, samples);

    // Fields not set below keep what the file's first 44 bytes hold when read as a WAV header.
    header = WaveHeaderFrom(file);
    header.channels = qint16(channels);
    header.sampleRate = qint32(rate);
    header.blockAlign = qint16(bytesPerFrame);
    // Example: 4 bytes per frame at 44100 Hz give 176400.
    header.byteRate = qint32(bytesPerFrame * rate);
    header.bitsPerSample = qint16(bits);
    header.dataSize = qint32(bytesPerFrame * frames);
    if (frames == 0) {
        samples = QList<qint16>{0};
        return 0;
    }
    samples.resize(frames);
    const char* d = file.constData() + soundStart;
    for (qint64 k = 0; k < frames; ++k) {
        const char* point = d + k * bytesPerFrame;
        // Only the first channel of each frame is read, and only its top two bytes, which hold the
        // high 16 bits because points are left-justified. 8-bit points are scaled, so −128 becomes
        // −32768. The count returned is frames, while dataSize covers all channels.
        samples[k] = bytesPerPoint == 1 ? qint16(qint8(point[0]) * 256) : qFromBigEndian<qint16>(point);
    }
    return qint32(frames);
}

}  // namespace

QString FrqTableName(const QString& samplePath) {
    // The match is case-sensitive: "a.wav" gives "a_wav.frq", "a.aiff" gives "a.aiff.frq", and
    // "a.WAV" gives nothing.
    if (EndsWithExact(samplePath, ".wav")) return samplePath.left(samplePath.size() - 4) + "_wav.frq";
    if (EndsWithExact(samplePath, ".aiff")) return samplePath + ".frq";
    return {};
}

bool ReadFrqTable(FrqHeader& header, QList<double>& data, const QString& samplePath) {
    const QString table = FrqTableName(samplePath);
    if (table.isEmpty() || !Fs::IsFile(table) || Fs::Size(table) == 0) return false;
    const QByteArray bytes = Fs::ReadAll(table);
    header = FrqHeaderFrom(bytes);
    // The header is already overwritten when a frame count outside 1..4095 returns false; data is
    // changed only on success.
    if (header.frameCount <= 0 || header.frameCount > kMaxFrqFrames) return false;
    const qsizetype count = qsizetype(header.frameCount) * 2;
    // Two doubles per frame; a short file reads as trailing zeros. Example: 3 frames give 6
    // doubles from bytes 40 to 87.
    const QByteArray frames = PaddedTo(bytes.mid(kFrqHeaderBytes, count * 8), count * 8);
    data.resize(count);
    for (qsizetype i = 0; i < count; ++i) data[i] = qFromLittleEndian<double>(frames.constData() + 8 * i);
    return true;
}

bool WriteFrqTable(const FrqHeader& header, const QList<double>& data, const QString& samplePath) {
    const QString table = FrqTableName(samplePath);
    if (table.isEmpty()) return false;
    QByteArray bytes = FrqHeaderBytes(header);
    bytes.reserve(bytes.size() + data.size() * 8);
    char value[8];
    for (double d : data) {
        qToLittleEndian<double>(d, value);
        bytes.append(value, 8);
    }
    // What a resampler killed while writing a table of this folder left goes with the next table.
    ToolTemporaries::DropStale(Fs::FolderOf(table), QStringLiteral("*.frq"));
    // The old table stays whole and under its name until the new one replaces it.
    Fs::WriteAllAtomic(table, bytes, table.left(table.size() - 4) + ".bak");
    return true;
}

// A missing path returns 0 and leaves header and samples as they were.
qint32 ReadWaveSamples(WaveHeader& header, QList<qint16>& samples, const QString& path) {
    if (path.isEmpty() || !Fs::IsFile(path)) return 0;
    const QByteArray file = Fs::ReadAll(path);
    const QByteArray form = file.left(4), kind = file.mid(8, 4);
    if (form == "RIFF" && kind == "WAVE") return ReadWav(file, header, samples);
    if (form == "FORM" && kind == "AIFF") return ReadAiff(file, header, samples);
    // An unknown form fills the header from the raw bytes and leaves the samples untouched.
    header = WaveHeaderFrom(file);
    return 0;
}

}  // namespace SampleFiles
