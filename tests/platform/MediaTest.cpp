// Media commands by alias on the silent, clock-driven output.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include "../support/TestFiles.h"
#include "Media.h"
#include "WaveClip.h"

namespace {

// Each test gets a fresh folder holding a one-second tone and a Media on silent output whose clock
// is the lambda reading now, so time passes only when a test calls Advance and positions come out
// exact.
class MediaTest : public ::testing::Test {
protected:
    void SetUp() override { TestFiles::Write(wav, TestFiles::ToneWav(44100)); }  // one second

    // Turns a failed status into "error N", so a test can compare an error code and an answer the
    // same way, as the check after Close does with ErrNotOpen.
    QString Status(const QString& alias, const char* item = "mode") {
        QString answer;
        const int error = media.SendString("status " + alias + " " + item, &answer);
        return error == Media::Done ? answer : "error " + QString::number(error);
    }
    void Advance(double seconds) { now += seconds; }

    QTemporaryDir dir;
    // dir is declared before wav, so it exists when filePath runs; moving these members would
    // build the path from an unmade folder.
    QString wav = dir.filePath("temp.wav");
    // The clock starts at 100, not 0, so positions can only match if Media measures them from when
    // play began: playing at 100 and advancing to 100.25 must give 250.
    double now = 100;
    // Declared after now because the lambda reads now through this on every call; Media keeps no
    // copy of the time.
    Media media{Media::Output::Silent, [this] { return now; }};
};

// Trace: pause at 250 ms, and the 5 s that pass while paused add nothing; resuming and advancing
// 0.5 s gives 750; another 0.5 s reaches the 1000 ms length, so the clip stops with its position
// held at 1000.
TEST_F(MediaTest, PlayPauseResumeAndEndFollowTheClock) {
    ASSERT_EQ(media.SendString("Open \"" + wav + "\" alias temp"), Media::Done);
    EXPECT_TRUE(media.IsSilent());
    EXPECT_EQ(Status("temp"), "stopped");
    EXPECT_EQ(Status("temp", "length"), "1000");
    EXPECT_EQ(media.SendString("Play \"temp\""), Media::Done);
    EXPECT_EQ(Status("temp"), "playing");
    Advance(0.25);
    EXPECT_EQ(Status("temp", "position"), "250");
    EXPECT_EQ(media.SendString("Pause \"temp\""), Media::Done);
    Advance(5);
    EXPECT_EQ(Status("temp"), "paused");
    EXPECT_EQ(Status("temp", "position"), "250");
    EXPECT_EQ(media.SendString("Play \"temp\""), Media::Done);  // resumes where it paused
    Advance(0.5);
    EXPECT_EQ(Status("temp", "position"), "750");
    Advance(0.5);
    EXPECT_EQ(Status("temp"), "stopped");
    EXPECT_EQ(Status("temp", "position"), "1000");
    EXPECT_EQ(media.SendString("Seek \"temp\" to start"), Media::Done);
    EXPECT_EQ(Status("temp", "position"), "0");
    EXPECT_EQ(Status("temp"), "stopped");
    EXPECT_EQ(media.SendString("Close \"temp\""), Media::Done);
    EXPECT_EQ(Status("temp"), "error " + QString::number(Media::ErrNotOpen));
}

// From 200 to 400, 0.1 s gives 300; the next 0.5 s would reach 800 but the clip stops at 400, the
// end of its range.
TEST_F(MediaTest, PlayAfterTheEndStartsOverAndFromToLimitIt) {
    media.SendString("open \"" + wav + "\" alias t");
    media.SendString("play t");
    Advance(2);
    EXPECT_EQ(Status("t"), "stopped");
    media.SendString("play t");
    EXPECT_EQ(Status("t"), "playing");
    EXPECT_EQ(Status("t", "position"), "0");
    EXPECT_EQ(media.SendString("play t from 200 to 400"), Media::Done);
    Advance(0.1);
    EXPECT_EQ(Status("t", "position"), "300");
    Advance(0.5);
    EXPECT_EQ(Status("t"), "stopped");
    EXPECT_EQ(Status("t", "position"), "400");
}

// Temp and TEMP name the same alias, so a second open as temp is refused even for the same file;
// FileOf gives the absolute path, and "" for an alias nothing holds.
TEST_F(MediaTest, AliasesHoldOneFileAndCompareWithoutCase) {
    ASSERT_EQ(media.SendString("open \"" + wav + "\" alias Temp"), Media::Done);
    EXPECT_EQ(media.FileOf("TEMP"), QFileInfo(wav).absoluteFilePath());
    EXPECT_EQ(media.SendString("open \"" + wav + "\" alias temp"), Media::ErrAliasInUse);
    EXPECT_EQ(media.FileOf("other"), "");
}

// The quoted path becomes the alias, so status has to name it with its quotes.
TEST_F(MediaTest, PlayingAFileByNameOpensItUnderThatName) {
    ASSERT_EQ(media.SendString("Play \"" + wav + "\""), Media::Done);
    EXPECT_EQ(Status('"' + wav + '"'), "playing");
    EXPECT_EQ(media.FileOf(wav), QFileInfo(wav).absoluteFilePath());
}

struct CommandError {
    QString command;
    int error;
};

// Every failing command must also empty the answer it was given ("old" here) and have a non-empty
// ErrorString. An existing file that is not a wav is ErrBadFile, while a missing one is
// ErrFileNotFound.
TEST_F(MediaTest, CommandsReportTheirErrors) {
    TestFiles::Write(dir.filePath("text.wav"), "not a wav file");
    const CommandError cases[] = {
        {"status nothing mode", Media::ErrNotOpen},
        {"play nothing", Media::ErrNotOpen},
        {"pause nothing", Media::ErrNotOpen},
        {"close nothing", Media::ErrNotOpen},
        {"open \"" + dir.filePath("missing.wav") + "\" alias m", Media::ErrFileNotFound},
        {"open \"" + dir.filePath("text.wav") + "\" alias m", Media::ErrBadFile},
        {"open \"" + wav + "\" alias", Media::ErrBadArgument},
        {"fly away", Media::ErrUnknownCommand},
        {"", Media::ErrUnknownCommand},
    };
    for (const CommandError& c : cases) {
        SCOPED_TRACE(c.command.toStdString());
        QString answer = "old";
        EXPECT_EQ(media.SendString(c.command, &answer), c.error);
        EXPECT_EQ(answer, "");
        EXPECT_FALSE(Media::ErrorString(c.error).isEmpty());
    }
}

struct ClipCase {
    const char* name;
    QByteArray fmt;  // the fmt chunk's body
    QByteArray data;
    int channels;
    qint64 frames;
    float first;
};

// Writes the fields of a fmt body in little-endian order. Block align is channels * bits / 8 and
// byte rate is rate * align, so 16-bit stereo at 44100 gives align 4 and byte rate 176400.
QByteArray Fmt(int format, int channels, int rate, int bits) {
    QByteArray fmt;
    const int align = channels * bits / 8;
    TestFiles::PutLe(fmt, format, 2);
    TestFiles::PutLe(fmt, channels, 2);
    TestFiles::PutLe(fmt, rate, 4);
    TestFiles::PutLe(fmt, rate * align, 4);
    TestFiles::PutLe(fmt, align, 2);
    TestFiles::PutLe(fmt, bits, 2);
    return fmt;
}

// A dataSize of zero or more is written as the data chunk's length in place of the real one, so a
// test can declare a length that does not match the bytes that follow.
QByteArray Riff(const QByteArray& fmt, const QByteArray& data, qint64 dataSize = -1) {
    QByteArray body = "WAVEfmt ";
    TestFiles::PutLe(body, fmt.size(), 4);
    body += fmt + "data";
    TestFiles::PutLe(body, dataSize < 0 ? data.size() : dataSize, 4);
    body += data;
    QByteArray riff = "RIFF";
    TestFiles::PutLe(riff, body.size(), 4);
    return riff + body;
}

TEST(WaveClip, ReadsTheSampleFormatsOfWavFiles) {
    // Adds an extension of 22 bytes to the 16-byte body: valid bits 16, channel mask 4, then a
    // 16-byte sub-format identifier.
    QByteArray extensible = Fmt(0xFFFE, 1, 22050, 16);
    TestFiles::PutLe(extensible, 22, 2);
    TestFiles::PutLe(extensible, 16, 2);
    TestFiles::PutLe(extensible, 4, 4);
    extensible += QByteArray("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 16);
    // The expected first samples follow from the bytes. 8-bit is unsigned, so 0xc0 gives (192 -
    // 128) / 128 = 0.5. In 16-bit, 0x4000 gives 16384 / 32768 = 0.5. Six bytes of three 16-bit
    // channels make one frame, and the clip keeps two channels.
    const ClipCase cases[] = {
        {"8-bit", Fmt(1, 1, 8000, 8), QByteArray("\xc0\x80", 2), 1, 2, 0.5f},
        {"16-bit stereo", Fmt(1, 2, 44100, 16), QByteArray("\x00\x40\x00\xc0", 4), 2, 1, 0.5f},
        {"24-bit", Fmt(1, 1, 48000, 24), QByteArray("\x00\x00\xc0", 3), 1, 1, -0.5f},
        {"32-bit float", Fmt(3, 1, 44100, 32), QByteArray("\x00\x00\x80\x3e", 4), 1, 1, 0.25f},
        {"extensible", extensible, QByteArray("\x00\x20", 2), 1, 1, 0.25f},
        {"three channels keep two", Fmt(1, 3, 44100, 16), QByteArray("\x00\x40\x00\x00\x00\x00", 6), 2, 1,
         0.5f},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto clip = WaveClip::Parse(Riff(c.fmt, c.data));
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->channels, c.channels);
        EXPECT_EQ(clip->Frames(), c.frames);
        EXPECT_FLOAT_EQ(clip->samples.front(), c.first);
    }
}

// Whether the declared length is 0 or 100000, the 400 bytes actually present are read: 200 frames
// of 16-bit mono.
TEST(WaveClip, TakesADataChunkStillBeingWrittenUpToTheEnd) {
    const QByteArray data(400, '\0');
    for (qint64 declared : {qint64(0), qint64(100000)}) {
        const auto clip = WaveClip::Parse(Riff(Fmt(1, 1, 44100, 16), data, declared));
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->Frames(), 200);
    }
}

TEST(WaveClip, RefusesWhatItCannotPlay) {
    // Refused in turn: no bytes, a RIFF form that is not WAVE, 12-bit PCM, format 2 at 4 bits,
    // zero channels, and a file cut at 36 bytes. That cut is 12 bytes of RIFF header, 8 of fmt
    // header and 16 of fmt body, which leaves out the data chunk.
    const QByteArray cases[] = {
        "",
        "RIFF....AVI LIST",
        Riff(Fmt(1, 1, 44100, 12), QByteArray(4, '\0')),
        Riff(Fmt(2, 1, 44100, 4), QByteArray(4, '\0')),
        Riff(Fmt(1, 0, 44100, 16), QByteArray(4, '\0')),
        Riff(Fmt(1, 1, 44100, 16), {}).left(36),  // no data chunk
    };
    for (const QByteArray& bytes : cases) EXPECT_FALSE(WaveClip::Parse(bytes)) << bytes.toHex().toStdString();
}

// An AIFF file as a bank keeps its samples: big-endian PCM, the rate as an 80-bit number.
QByteArray Aiff(int channels, int bits, const QByteArray& rate80, const QByteArray& points, quint32 frames) {
    const auto be32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToBigEndian(v, b.data());
        return b;
    };
    const auto be16 = [](quint16 v) {
        QByteArray b(2, '\0');
        qToBigEndian(v, b.data());
        return b;
    };
    // The size 18 counts channels (2), frames (4), bits (2) and the 10-byte rate.
    const QByteArray comm = "COMM" + be32(18) + be16(channels) + be32(frames) + be16(bits) + rate80;
    // The chunk size 8 counts the offset and block-size words, both 0, that come before the
    // points.
    const QByteArray ssnd = "SSND" + be32(8 + points.size()) + be32(0) + be32(0) + points;
    // The FORM size counts the "AIFF" tag and both chunks, but not the 8 bytes of its own header.
    return "FORM" + be32(4 + comm.size() + ssnd.size()) + "AIFF" + comm + ssnd;
}

TEST(WaveClip, ReadsAiffSamplesAsTheBankKeepsThem) {
    const QByteArray rate44100 = QByteArray::fromHex("400EAC44000000000000");
    const QByteArray rate22050 = QByteArray::fromHex("400DAC44000000000000");
    const struct {
        int channels, bits;
        QByteArray rate, points;
        int expectRate;
        std::vector<float> samples;
    } cases[] = {
        {1, 16, rate44100, QByteArray::fromHex("4000C000"), 44100, {0.5f, -0.5f}},
        {2, 16, rate22050, QByteArray::fromHex("40000000C0002000"), 22050, {0.5f, 0, -0.5f, 0.25f}},
        {1, 8, rate44100, QByteArray::fromHex("40C0"), 44100, {0.5f, -0.5f}},
        {1, 24, rate44100, QByteArray::fromHex("400000C00000"), 44100, {0.5f, -0.5f}},
    };
    // The samples are big-endian and signed at every width: 0x4000 gives 0.5 and 0xC000 gives
    // -0.5. Unlike 8-bit wav, 8-bit 0x40 also gives 0.5.
    for (const auto& c : cases) {
        // The stereo case holds 4 samples, which makes 2 frames.
        const quint32 frames = quint32(c.samples.size() / c.channels);
        const auto clip = WaveClip::Parse(Aiff(c.channels, c.bits, c.rate, c.points, frames));
        ASSERT_TRUE(clip) << c.bits;
        EXPECT_EQ(clip->rate, c.expectRate);
        EXPECT_EQ(clip->channels, c.channels);
        EXPECT_EQ(clip->samples, c.samples) << c.bits;
    }
    // A sound chunk shorter than the frames claimed gives what it holds.
    const auto cut = WaveClip::Parse(Aiff(1, 16, rate44100, QByteArray::fromHex("4000"), 100));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->Frames(), 1);
    EXPECT_FALSE(WaveClip::Parse(Aiff(1, 16, QByteArray(10, '\0'), QByteArray(4, '\0'), 2)));  // no rate
}

// 88200 zero bytes are 44100 frames of 16-bit mono; at the 44100 rate the test expects, that makes
// a length of 1000 ms.
TEST_F(MediaTest, AnAiffSampleOpensAndPlaysLikeAWavFile) {
    const QString aiff = dir.filePath("a.aiff");
    TestFiles::Write(
        aiff, Aiff(1, 16, QByteArray::fromHex("400EAC44000000000000"), QByteArray(88200, '\0'), 44100));
    EXPECT_EQ(media.SendString("Play \"" + aiff + "\""), Media::Done);
    EXPECT_EQ(Status("\"" + aiff + "\""), "playing");
    EXPECT_EQ(Status("\"" + aiff + "\"", "length"), "1000");
}

}  // namespace
