// Frequency table reading, writing with backup, and WAV/AIFF sample reading.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QtEndian>
#include <cstring>

#include "RuntimeError.h"
#include "SampleFiles.h"
#include "TempBank.h"

using namespace SampleFiles;

namespace {

// Little-endian bytes of v, keeping the low `bytes` of them; for example Le(44100, 4) gives the
// four bytes of a RIFF size or rate field.
QByteArray Le(quint32 v, int bytes) {
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(v, b.data());
    return b.left(bytes);
}

// Big-endian bytes of v keeping the low-order `bytes`, which stand last: Be(0x7fff, 2) gives 0x7f
// then 0xff.
QByteArray Be(quint32 v, int bytes) {
    QByteArray b(4, '\0');
    qToBigEndian<quint32>(v, b.data());
    return b.right(bytes);
}

// RIFF chunk: id, little-endian size, body, plus one pad byte after an odd body that the size does
// not count. claimedSize lets the size field say more than the body holds, to build overruns.
QByteArray RiffChunk(const char* id, const QByteArray& body, qint64 claimedSize = -1) {
    QByteArray c = QByteArray(id, 4) + Le(claimedSize < 0 ? body.size() : claimedSize, 4) + body;
    return body.size() % 2 ? c + '\0' : c;
}

// The same layout with a big-endian size, as AIFF chunks use.
QByteArray AiffChunk(const char* id, const QByteArray& body) {
    QByteArray c = QByteArray(id, 4) + Be(body.size(), 4) + body;
    return body.size() % 2 ? c + '\0' : c;
}

// Each value as a 16-bit little-endian sample, casting through quint16 so negative values keep
// their bit pattern.
QByteArray Pcm16(const QList<qint16>& values) {
    QByteArray b;
    for (qint16 v : values) b += Le(quint16(v), 2);
    return b;
}

// A "fmt " chunk at 44100 Hz with blockAlign = channels * bits / 8 and byteRate = 44100 *
// blockAlign. For example, 2 channels of 16 bits give 4 and 176400. extension follows the sixteen
// standard bytes for the extensible tag 0xFFFE.
QByteArray Fmt(int tag, int channels, int bits, const QByteArray& extension = {}) {
    const int align = channels * bits / 8;
    return RiffChunk("fmt ", Le(tag, 2) + Le(channels, 2) + Le(44100, 4) + Le(44100 * align, 4) +
                                 Le(align, 2) + Le(bits, 2) + extension);
}

// The RIFF size counts "WAVE" plus all chunks, hence the 4 added.
QByteArray Wav(const QByteArray& chunks) { return "RIFF" + Le(4 + chunks.size(), 4) + "WAVE" + chunks; }

// COMM carries channels, frame count, bits and the rate. SSND starts with zero offset and block
// size before the frames. `before` puts chunks ahead of COMM so the reader must skip them, and the
// FORM size covers "AIFF" and everything after it.
QByteArray Aiff(int channels, int bits, const QByteArray& frames, quint32 frameCount,
                const QByteArray& before = {}) {
    const QByteArray rate44100("\x40\x0e\xac\x44\0\0\0\0\0\0", 10);
    const QByteArray comm = AiffChunk("COMM", Be(channels, 2) + Be(frameCount, 4) + Be(bits, 2) + rate44100);
    const QByteArray ssnd = AiffChunk("SSND", Be(0, 4) + Be(0, 4) + frames);
    const QByteArray body = "AIFF" + before + comm + ssnd;
    return "FORM" + Be(body.size(), 4) + body;
}

// Values i * step - 500, so each ramp has negative samples; 2000 values at step 7 end at 13493,
// inside qint16.
QList<qint16> Ramp(int n, int step = 1) {
    QList<qint16> v;
    for (int i = 0; i < n; ++i) v << qint16(i * step - 500);
    return v;
}

// samples starts as {4, 4, 4} so that a read that leaves it alone or replaces it is told apart.
struct ReadBack {
    qint32 count = 0;
    WaveHeader header;
    QList<qint16> samples{4, 4, 4};
};

// Stores file as a sample and reads it; the reader goes by the content, not the name.
ReadBack Read(const QByteArray& file) {
    TempBank dir;
    dir.WriteBytes("sample", file);
    ReadBack r;
    r.header.sampleRate = 123;
    r.count = ReadWaveSamples(r.header, r.samples, dir.Path("sample"));
    return r;
}

TEST(ReadWaveSamples, ReadsWavDataWhereverItLiesAndAiffFirstChannels) {
    const QList<qint16> stereo = Ramp(2000, 7);  // 1000 frames, L and R interleaved
    // Extensible fmt tail: cbSize 22, 16 valid bits, channel mask 3, then subformat tag 1 (PCM)
    // followed by fourteen filler bytes.
    const QByteArray extensible = Le(22, 2) + Le(16, 2) + Le(3, 4) + Le(1, 2) + QByteArray(14, '\x01');
    QByteArray aiffStereo;
    QList<qint16> left;
    // The AIFF stereo frames hold k * 3 - 1500 on the left and -k on the right. Only the left
    // values are expected back, so AIFF reads keep the first channel while WAV stereo returns both
    // interleaved.
    for (int k = 0; k < 1000; ++k) {
        left << qint16(k * 3 - 1500);
        aiffStereo += Be(quint16(left.last()), 2) + Be(quint16(-k), 2);
    }
    // Two 24-bit big-endian samples. The reader keeps their top 16 bits: 0x7fff12 gives 32767 and
    // 0x800034 gives -32768.
    const QByteArray wide = Be(0x7fff, 2) + QByteArray(1, '\x12') + Be(0x8000, 2) + QByteArray(1, '\x34');
    struct Case {
        const char* name;
        QByteArray file;
        QList<qint16> values;
        int channels, blockAlign, frames;
    };
    // Eight-bit AIFF samples are scaled by 256 as signed bytes: 0x01 gives 256 and 0xff gives
    // -256. blockAlign follows the sample width, so 24-bit mono has 3.
    const Case cases[] = {
        {"mono", Wav(Fmt(1, 1, 16) + RiffChunk("data", Pcm16({1, -2, 32767}))), {1, -2, 32767}, 1, 2, 3},
        {"stereo", Wav(Fmt(1, 2, 16) + RiffChunk("data", Pcm16(stereo))), stereo, 2, 4, 1000},
        // Odd-sized chunks carry a pad byte.
        {"odd chunk before data",
         Wav(Fmt(1, 1, 16) + RiffChunk("LIST", "abc") + RiffChunk("data", Pcm16({5, 6}))),
         {5, 6},
         1,
         2,
         2},
        {"trailing chunk",
         Wav(Fmt(1, 1, 16) + RiffChunk("data", Pcm16({5, 6})) + RiffChunk("id3 ", "xy")),
         {5, 6},
         1,
         2,
         2},
        {"extensible pcm", Wav(Fmt(0xFFFE, 1, 16, extensible) + RiffChunk("data", Pcm16({9}))), {9}, 1, 2, 1},
        {"aiff stereo", Aiff(2, 16, aiffStereo, 1000), left, 2, 4, 1000},
        {"aiff odd chunk first",
         Aiff(1, 16, Be(7, 2) + Be(8, 2), 2, AiffChunk("NAME", "abc")),
         {7, 8},
         1,
         2,
         2},
        {"aiff 24-bit", Aiff(1, 24, wide, 2), {32767, -32768}, 1, 3, 2},
        {"aiff 8-bit", Aiff(1, 8, QByteArray("\x01\xff", 2), 2), {256, -256}, 1, 1, 2},
    };
    for (const Case& c : cases) {
        const ReadBack r = Read(c.file);
        // The returned count is the number of samples delivered, which is 2000 for WAV stereo but
        // 1000 for AIFF stereo.
        EXPECT_EQ(r.count, c.values.size()) << c.name;
        EXPECT_EQ(r.samples, c.values) << c.name;
        EXPECT_EQ(r.header.sampleRate, 44100) << c.name;
        EXPECT_EQ(r.header.channels, c.channels) << c.name;
        EXPECT_EQ(r.header.blockAlign, c.blockAlign) << c.name;
        EXPECT_EQ(r.header.byteRate, c.blockAlign * 44100) << c.name;
        // dataSize is blockAlign times frames, for example 4 * 1000 = 4000 for either stereo file.
        EXPECT_EQ(r.header.dataSize, c.blockAlign * c.frames) << c.name;
    }
}

// WAV is read only as 16-bit PCM, either tag 1 or extensible with subformat 1. A chunk whose size
// runs past the file, a fmt body shorter than its fields, a missing data chunk and an AIFF sound
// shorter than frameCount frames are all refused alike.
TEST(ReadWaveSamples, RefusesWhatIsNotSixteenBitPcmOrOverrunsTheFile) {
    const QByteArray data = RiffChunk("data", QByteArray(12, '\x11'));
    // Extensible with subformat tag 3, so the tag is checked inside the extension and not only in
    // the fmt tag.
    const QByteArray extensibleFloat = Le(22, 2) + Le(16, 2) + Le(4, 4) + Le(3, 2) + QByteArray(14, '\0');
    const std::pair<const char*, QByteArray> cases[] = {
        {"8-bit", Wav(Fmt(1, 1, 8) + data)},
        {"24-bit", Wav(Fmt(1, 1, 24) + data)},
        {"float", Wav(Fmt(3, 1, 32) + data)},
        {"extensible float", Wav(Fmt(0xFFFE, 1, 16, extensibleFloat) + data)},
        {"bits below 4", Wav(Fmt(1, 1, 2) + data)},
        {"data past the end", Wav(Fmt(1, 1, 16) + RiffChunk("data", Pcm16({1, 2}), 1000))},
        {"fmt past the end", Wav(RiffChunk("fmt ", QByteArray(16, 0), 99))},
        {"no data chunk", Wav(Fmt(1, 1, 16))},
        {"short fmt", Wav(RiffChunk("fmt ", Le(1, 2)) + data)},
        {"aiff sound shorter than its frames", Aiff(1, 16, Be(7, 2), 5)},
    };
    for (const auto& [name, file] : cases) {
        const ReadBack r = Read(file);
        EXPECT_EQ(r.count, 0) << name;
        // A refused file replaces the samples with the single element {0} and reports count 0.
        EXPECT_EQ(r.samples, QList<qint16>{0}) << name;
        EXPECT_EQ(r.header.sampleRate, 0) << name;  // callers that check the rate stop here
    }
}

// Empty data gives no samples, the same {0} as a refusal, but unlike a refusal the parsed header
// stays filled.
TEST(ReadWaveSamples, EmptyDataKeepsTheHeader) {
    const ReadBack r = Read(Wav(Fmt(1, 1, 16) + RiffChunk("data", {})));
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(r.samples, QList<qint16>{0});
    EXPECT_EQ(r.header.sampleRate, 44100);
    EXPECT_EQ(std::memcmp(r.header.riffId, "RIFF", 4), 0);
}

// An empty or missing path leaves header and samples untouched. A readable file that is not audio
// copies its first four bytes into riffId, yet still leaves the samples alone.
TEST(ReadWaveSamples, MissingAndForeignFiles) {
    TempBank dir;
    WaveHeader header;
    header.sampleRate = 9;
    QList<qint16> samples{1, 2};
    EXPECT_EQ(ReadWaveSamples(header, samples, ""), 0);
    EXPECT_EQ(ReadWaveSamples(header, samples, dir.Path("none.wav")), 0);
    EXPECT_EQ(header.sampleRate, 9);
    EXPECT_EQ(samples, (QList<qint16>{1, 2}));
    dir.WriteBytes("t.wav", "just some text");
    EXPECT_EQ(ReadWaveSamples(header, samples, dir.Path("t.wav")), 0);
    EXPECT_EQ(std::memcmp(header.riffId, "just", 4), 0);
    EXPECT_EQ(samples, (QList<qint16>{1, 2}));
}

// Only a lower-case ".wav" ending is replaced by "_wav.frq", and only at the end of the path;
// ".aiff" gets ".frq" appended. Any other ending, ".WAV" included, and an empty path give "".
TEST(FrqTable, NamesFollowTheSampleEnding) {
    const std::pair<QString, QString> cases[] = {
        {"voice\\a.wav", "voice\\a_wav.frq"},
        {"x.wav.d\\a.wav", "x.wav.d\\a_wav.frq"},
        {"voice\\a.aiff", "voice\\a.aiff.frq"},
        {"voice\\a.WAV", ""},
        {"voice\\a.wave", ""},
        {"", ""},
    };
    for (const auto& [sample, table] : cases) EXPECT_EQ(FrqTableName(sample), table) << sample.toStdString();
}

// The header as every table here carries it: an eight-byte magic and 256 samples per frame.
FrqHeader HeaderOf(double average, qint32 frames) {
    FrqHeader h;
    std::memcpy(h.magic, "FREQ0003", 8);
    h.samplesPerFrame = 256;
    h.averageFreq = average;
    h.frameCount = frames;
    return h;
}

// Two doubles per frame, base + k and 0.5 * k, so n frames give 2n values.
QList<double> Frames(int n, double base) {
    QList<double> d;
    for (int k = 0; k < n; ++k) d << base + k << 0.5 * k;
    return d;
}

// The table is a 40-byte header plus 16 bytes per frame, with samplesPerFrame at offset 8 and
// frameCount at offset 36, little-endian. The sample path is given with "\" separators.
TEST(FrqTable, WrittenTwiceLeavesTableAndOneBackup) {
    TempBank dir;
    dir.WriteBytes("voice/a.wav", "sample");
    const QString sample = dir.Path() + "\\voice\\a.wav";
    ASSERT_TRUE(WriteFrqTable(HeaderOf(100, 2), Frames(2, 100), sample));
    const QByteArray first = dir.ReadBytes("voice/a_wav.frq");
    ASSERT_EQ(first.size(), 40 + 16 * 2);
    EXPECT_EQ(first.left(8), "FREQ0003");
    EXPECT_EQ(qFromLittleEndian<qint32>(first.constData() + 8), 256);
    EXPECT_EQ(qFromLittleEndian<qint32>(first.constData() + 36), 2);

    // A second write first moves the existing table to the ".bak" name beside it.
    ASSERT_TRUE(WriteFrqTable(HeaderOf(200, 3), Frames(3, 200), sample));
    EXPECT_EQ(dir.ReadBytes("voice/a_wav.bak"), first);
    const QByteArray second = dir.ReadBytes("voice/a_wav.frq");
    ASSERT_TRUE(WriteFrqTable(HeaderOf(300, 1), Frames(1, 300), sample));
    EXPECT_EQ(dir.ReadBytes("voice/a_wav.bak"), second);  // the older backup is replaced
    // However many writes there are, the folder holds just the sample, one table and one backup,
    // and the sample is never touched.
    EXPECT_EQ(QDir(dir.Path("voice")).entryList(QDir::Files),
              (QStringList{"a.wav", "a_wav.bak", "a_wav.frq"}));
    EXPECT_EQ(dir.ReadBytes("voice/a.wav"), "sample");

    FrqHeader header;
    QList<double> data;
    ASSERT_TRUE(ReadFrqTable(header, data, sample));
    EXPECT_EQ(header.averageFreq, 300);
    EXPECT_EQ(data, Frames(1, 300));
}

// A resampler killed while it wrote a table of the folder left its hidden new file, which no writer holds
// any more: the editor's next table there removes it, but not one a running resampler is writing, nor the
// temporary of another kind of file.
TEST(FrqTable, WriterRemovesWhatAKilledResamplerLeft) {
    TempBank dir;
    dir.WriteBytes("a.wav", "sample");
    for (const char* name : {".b_wav.frq.Ab12Cd", ".c_wav.frq.Xy34Zw", ".1_a_C4_250.wav.Qr56St"})
        dir.WriteBytes(name, "FREQ");
    const int held =
        ::open(QFile::encodeName(dir.Path(".c_wav.frq.Xy34Zw")).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // LOCK_NB makes this fail at once instead of waiting, should the lock already be taken.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    ASSERT_TRUE(WriteFrqTable(HeaderOf(1, 1), Frames(1, 1), dir.Path("a.wav")));
    ::close(held);
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{".1_a_C4_250.wav.Qr56St", ".c_wav.frq.Xy34Zw", "a.wav", "a_wav.frq"}));
}

TEST(FrqTable, WriterRefusesOtherEndings) {
    TempBank dir;
    dir.WriteBytes("a.WAV", "sample");
    // A refused ending or empty path returns false before anything is written or moved.
    EXPECT_FALSE(WriteFrqTable(HeaderOf(1, 1), Frames(1, 1), dir.Path("a.WAV")));
    EXPECT_FALSE(WriteFrqTable(HeaderOf(1, 1), Frames(1, 1), ""));
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files), QStringList{"a.WAV"});
    EXPECT_EQ(dir.ReadBytes("a.WAV"), "sample");
}

// A folder where the table would go is neither moved aside as a backup nor removed. The write
// throws RuntimeError instead, and no ".bak" appears.
TEST(FrqTable, WriterMovesAsideOnlyATable) {
    TempBank dir;
    dir.WriteBytes("a.wav", "sample");
    dir.WriteBytes("a_wav.frq/keep", "x");  // a folder where the table would go
    EXPECT_THROW(WriteFrqTable(HeaderOf(1, 1), Frames(1, 1), dir.Path("a.wav")), RuntimeError);
    EXPECT_EQ(dir.ReadBytes("a_wav.frq/keep"), "x");
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"a.wav", "a_wav.frq"}));
}

// Counts from 1 to 4095 are read and others refused. A file shorter than its count is still read,
// with missing frames as 0. The header is filled even when refused, but data stays as it was.
TEST(FrqTable, ReaderChecksTheFrameCount) {
    struct Case {
        const char* name;
        qint32 count;
        int framesInFile;
        bool read;
    };
    const Case cases[] = {
        {"largest", 4095, 4095, true}, {"too many", 4096, 1, false}, {"none", 0, 0, false},
        {"negative", -3, 0, false},    {"short file", 3, 1, true},
    };
    for (const Case& c : cases) {
        TempBank dir;
        QByteArray file;
        {
            // Written by hand so that counts the writer would never produce can be tried.
            FrqHeader h = HeaderOf(220, c.count);
            // Bytes 20 to 35 stay zero. The magic, samplesPerFrame at 8, averageFreq at 12 and
            // frameCount at 36 are filled in as the writer lays them out.
            char raw[40] = {};
            std::memcpy(raw, h.magic, 8);
            qToLittleEndian<qint32>(h.samplesPerFrame, raw + 8);
            qToLittleEndian<double>(h.averageFreq, raw + 12);
            qToLittleEndian<qint32>(h.frameCount, raw + 36);
            file = QByteArray(raw, 40);
            for (double d : Frames(c.framesInFile, 55)) {
                char v[8];
                qToLittleEndian<double>(d, v);
                file += QByteArray(v, 8);
            }
        }
        dir.WriteBytes("a_wav.frq", file);
        FrqHeader header;
        QList<double> data{-1};
        EXPECT_EQ(ReadFrqTable(header, data, dir.Path("a.wav")), c.read) << c.name;
        // The frame count is reported as read even when it is refused.
        EXPECT_EQ(header.frameCount, c.count) << c.name;
        EXPECT_EQ(header.averageFreq, 220) << c.name;
        if (!c.read) {
            EXPECT_EQ(data, QList<double>{-1}) << c.name;
            continue;
        }
        QList<double> expected = Frames(c.framesInFile, 55);
        expected.resize(2 * c.count, 0.0);  // frames the file lacks read as 0
        EXPECT_EQ(data, expected) << c.name;
    }
}

// The table is found through a different letter case in both folder and file name, but the
// sample's ".WAV" ending is still refused. An empty table file or a missing one reads as false.
TEST(FrqTable, ReaderFindsTablesWhateverTheirLetterCase) {
    TempBank dir;
    dir.WriteBytes("Voice/A.wav", "sample");
    dir.WriteBytes("Voice/B.aiff", "sample");
    dir.WriteBytes("Voice/empty_wav.frq", {});
    ASSERT_TRUE(WriteFrqTable(HeaderOf(1, 1), Frames(1, 8), dir.Path("Voice/A.wav")));
    ASSERT_TRUE(WriteFrqTable(HeaderOf(2, 1), Frames(1, 9), dir.Path("Voice/B.aiff")));
    // "\" as the folder separator and another letter case, as banks made on Windows name them.
    const std::tuple<QString, bool, double> cases[] = {
        {"\\voice\\a.wav", true, 8},      {"\\VOICE\\b.aiff", true, 9},    {"\\voice\\a.WAV", false, 0},
        {"\\voice\\empty.wav", false, 0}, {"\\voice\\none.wav", false, 0},
    };
    for (const auto& [sample, read, first] : cases) {
        FrqHeader header;
        QList<double> data;
        EXPECT_EQ(ReadFrqTable(header, data, dir.Path() + sample), read) << sample.toStdString();
        if (read) {
            EXPECT_EQ(data.value(0), first) << sample.toStdString();
        }
    }
}

}  // namespace
