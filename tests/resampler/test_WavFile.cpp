// Reading WAV and AIFF samples, fetching windows, and the written note's header.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../support/OutsideTools.h"
#include "TestAudio.h"
#include "WavFile.h"

using namespace testaudio;

namespace {

// Runs one reader over an in-memory copy of bytes with kSamplePad of padding. When messages is not
// null, it hands back what the reader printed to its output stream, so each test can check both
// the sample and the text.
template <typename Reader>
LoadedSample ReadWith(Reader reader, const std::string& bytes, std::string* messages) {
    std::istringstream in(bytes);
    std::ostringstream out;
    LoadedSample s = reader(in, kSamplePad, out);
    if (messages) *messages = out.str();
    return s;
}

// A null messages drops the reader's text; ReadAiff below does the same for AIFF.
LoadedSample ReadWav(const std::string& bytes, std::string* messages = nullptr) {
    return ReadWith(read_wav, bytes, messages);
}

LoadedSample ReadAiff(const std::string& bytes, std::string* messages = nullptr) {
    return ReadWith(read_aiff, bytes, messages);
}

// Six 16-bit samples with alternating signs, 12 bytes of data. As mono they are six frames; as
// stereo they are three frames whose first channel is 100, 300 and 500.
const std::vector<std::int16_t> kRamp = {100, -200, 300, -400, 500, -600};

}  // namespace

TEST(WavFile, LoadsWithOtherChunksAroundFormatAndLongFormatChunks) {
    WavSpec extensible;
    extensible.fmtSize = 40;
    const std::string list = Chunk("LIST", "INFOabc");  // odd size: padded
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"plain", Wav(kRamp)},
        {"LIST before fmt", Riff({list, Chunk("fmt ", FmtBody({})), Chunk("data", PcmBytes(kRamp))})},
        {"LIST between", Riff({Chunk("fmt ", FmtBody({})), list, Chunk("data", PcmBytes(kRamp))})},
        {"40-byte fmt", Riff({Chunk("fmt ", FmtBody(extensible)), Chunk("data", PcmBytes(kRamp))})},
    };
    // Every layout must load the same six samples: other chunks before or between fmt and data,
    // and a 40-byte fmt chunk, change nothing the reader returns.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string messages;
        const LoadedSample s = ReadWav(c.bytes, &messages);
        ASSERT_TRUE(s.Loaded());
        // The WAV reader prints the byte count of its data chunk: 6 samples × 2 bytes = 12.
        EXPECT_EQ(messages, "read=12\n");
        EXPECT_EQ(s.format.sampleRate, 44100u);
        EXPECT_EQ(s.format.bitsPerSample, 16);
        EXPECT_EQ(s.Frames(), 6);
        // samples holds the six frames followed by kSamplePad zeros; the last pad entry, index 6 +
        // kSamplePad − 1, must still be 0.
        ASSERT_GE(s.samples.size(), 6u + kSamplePad);
        EXPECT_EQ(s.samples[2], 300);
        EXPECT_EQ(s.samples[6 + kSamplePad - 1], 0);
    }
}

TEST(WavFile, StereoFetchesTheFirstChannelAndPadsWithZeros) {
    WavSpec stereo;
    stereo.channels = 2;
    const LoadedSample s = ReadWav(Wav(kRamp, stereo));
    ASSERT_TRUE(s.Loaded());
    EXPECT_EQ(s.Frames(), 3);  // data size / 4
    // Starting at frame −2 over 7 entries: positions −2 and −1 come before the data and read 0,
    // frames 0 to 2 give the first channel of each pair, and positions 3 and 4 lie past the three
    // frames and read 0.
    double window[7];
    fetch_samples(window, s.samples, -2, 7, 2);
    const double expected[7] = {0, 0, 100, 300, 500, 0, 0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(window[i], expected[i]) << i;
}

TEST(WavFile, FetchOutsideTheBufferReadsZerosInsteadOfStrayMemory) {
    const LoadedSample s = ReadWav(Wav(kRamp));
    // Every entry starts at −1, so any entry fetch_samples left untouched would show; 20000
    // entries reach far past the six samples and their pad.
    std::vector<double> window(20000, -1.0);
    fetch_samples(window.data(), s.samples, 4, static_cast<int>(window.size()), 1);
    // Reading from frame 4 gives the last two samples, 500 and −600, and every entry after them is
    // 0.
    EXPECT_EQ(window[0], 500);
    EXPECT_EQ(window[1], -600);
    for (std::size_t i = 2; i < window.size(); ++i) ASSERT_EQ(window[i], 0.0) << i;
    double three[3] = {7, 7, 7};
    fetch_samples(three, s.samples, 0, 3, 3);  // more than two channels: nothing written
    EXPECT_EQ(three[0], 7);
}

// An 8-bit file still loads with its format reporting 8 bits, leaving the refusal to the program;
// six one-byte data bytes are six frames.
TEST(WavFile, EightBitLoadsSoTheProgramCanRefuseIt) {
    WavSpec eight;
    eight.bits = 8;
    const LoadedSample s = ReadWav(Riff({Chunk("fmt ", FmtBody(eight)), Chunk("data", "abcdef")}));
    ASSERT_TRUE(s.Loaded());
    EXPECT_EQ(s.format.bitsPerSample, 8);
    EXPECT_EQ(s.Frames(), 6);
}

TEST(WavFile, HeadersThatAreNotWaveFilesPrintTheirMessage) {
    std::string messages;
    // This literal passes through const char*, so the string ends at its first NUL and the reader
    // sees only "FORM". The AVI header is built with an explicit length of 12 to keep its zero
    // bytes, and it gets the different message "error(2)".
    EXPECT_FALSE(ReadWav("FORM\0\0\0\0AIFF", &messages).Loaded());
    EXPECT_EQ(messages, "file format error.\n\n");
    EXPECT_FALSE(ReadWav(std::string("RIFF\4\0\0\0AVI ", 12), &messages).Loaded());
    EXPECT_EQ(messages, "file format error(2).\n\n");
    // An empty input gives the same message as a header that is not RIFF.
    EXPECT_FALSE(ReadWav("", &messages).Loaded());
    EXPECT_EQ(messages, "file format error.\n\n");
}

// Formats the program cannot process are refused as not loadable instead of being divided by or indexed.
TEST(WavFile, UnprocessableFormatsAreLoadErrors) {
    // Builds a WAV of kRamp from the default WavSpec after one change, so each case differs from a
    // loadable file in a single field.
    auto with = [](auto change) {
        WavSpec layout;
        change(layout);
        return Wav(kRamp, layout);
    };
    // Dropping the last 3 bytes leaves the data chunk announcing 12 bytes where only 9 remain.
    std::string truncatedData = Wav(kRamp);
    truncatedData.resize(truncatedData.size() - 3);
    const struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"block align 0", with([](WavSpec& s) { s.blockAlign = 0; })},
        {"block align 1 for 16 bits", with([](WavSpec& s) { s.blockAlign = 1; })},
        {"no channels", with([](WavSpec& s) { s.channels = 0; })},
        {"three channels", with([](WavSpec& s) { s.channels = 3; })},
        {"rate 0", with([](WavSpec& s) { s.rate = 0; })},
        {"rate beyond 31 bits", with([](WavSpec& s) { s.rate = 0x80000000u; })},
        {"fmt shorter than 16",
         Riff({Chunk("fmt ", FmtBody({}).substr(0, 14)), Chunk("data", PcmBytes(kRamp))})},
        {"data before fmt", Riff({Chunk("data", PcmBytes(kRamp)), Chunk("fmt ", FmtBody({}))})},
        {"no data chunk", Riff({Chunk("fmt ", FmtBody({}))})},
        {"data size past the end", truncatedData},
        {"chunk size past the end", Riff({Chunk("fmt ", FmtBody({}))}) + "LIST" + Le32(0xFFFFFFF0u) + "xx" +
                                        Chunk("data", PcmBytes(kRamp))},
    };
    // Each case must end as NoData with no samples at all, not with a partly filled buffer.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadedSample s = ReadWav(c.bytes);
        EXPECT_EQ(s.status, LoadedSample::Status::NoData);
        EXPECT_TRUE(s.samples.empty());
    }
}

// The AIFF data is big-endian, yet the same kRamp values must come back; unlike the WAV reader,
// the AIFF reader prints nothing on success.
TEST(WavFile, MonoAiffLoadsBigEndianData) {
    std::string messages;
    const LoadedSample s = ReadAiff(Aiff(kRamp, 1, 44100, 6), &messages);
    ASSERT_TRUE(s.Loaded());
    EXPECT_EQ(messages, "");
    EXPECT_EQ(s.format.sampleRate, 44100u);
    EXPECT_EQ(s.format.blockAlign, 2);
    EXPECT_EQ(s.format.bitsPerSample, 16);
    // dataSize counts the bytes of the converted frames: 6 frames × blockAlign 2 = 12.
    EXPECT_EQ(s.dataSize, 12u);
    EXPECT_EQ(s.Frames(), 6);
    double window[4];
    // From frame 4 the window holds 500 and −600, then 0 past the data.
    fetch_samples(window, s.samples, 4, 4, 1);
    EXPECT_EQ(window[0], 500);
    EXPECT_EQ(window[1], -600);
    EXPECT_EQ(window[2], 0);
}

TEST(WavFile, AiffDataSizeNeverExceedsTheConvertedFrames) {
    // COMM announces fewer frames than SSND holds, and more than it holds.
    const LoadedSample fewer = ReadAiff(Aiff(kRamp, 1, 22050, 4));
    ASSERT_TRUE(fewer.Loaded());
    EXPECT_EQ(fewer.Frames(), 4);
    EXPECT_EQ(fewer.format.sampleRate, 22050u);
    const LoadedSample more = ReadAiff(Aiff(kRamp, 1, 44100, 1000));
    ASSERT_TRUE(more.Loaded());
    EXPECT_EQ(more.Frames(), 6);
    // A stereo AIFF reaches the program with 32 bits per sample and is refused there.
    EXPECT_EQ(ReadAiff(Aiff(kRamp, 2, 44100, 3)).format.bitsPerSample, 32);
}

// Header errors come back as Fatal with a printed message; a missing SSND, a rate of 0 or three
// channels come back as NoData and print nothing.
TEST(WavFile, AiffErrorsEndTheProgramWithTheirMessages) {
    struct Case {
        const char* name;
        std::string bytes;
        LoadedSample::Status status;
        const char* message;
    } cases[] = {
        {"not FORM", std::string("RIFF\0\0\0\0AIFF", 12), LoadedSample::Status::Fatal,
         "最初のchunkはFROMでなければなりません 46464952 \n"},
        {"not AIFF", std::string("FORM\0\0\0\0WAVE", 12), LoadedSample::Status::Fatal,
         "AIFFファイルではありません 45564157 \n"},
        {"8 bits", Aiff(kRamp, 1, 44100, 6, 8), LoadedSample::Status::Fatal,
         "16ビットフォーマットではありません\n"},
        {"no SSND", Aiff(kRamp, 1, 44100, 6).substr(0, 12 + 26), LoadedSample::Status::NoData, ""},
        {"rate 0", Aiff(kRamp, 1, 0, 6), LoadedSample::Status::NoData, ""},
        {"three channels", Aiff(kRamp, 3, 44100, 2), LoadedSample::Status::NoData, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string messages;
        const LoadedSample s = ReadAiff(c.bytes, &messages);
        EXPECT_EQ(s.status, c.status);
        EXPECT_EQ(messages, c.message);
    }
}

// ext80_to_rate keeps the integer part of an 80-bit extended float. 0.5 truncates to 0, 2^64 is
// out of range and gives 0, and the sign is dropped, so the negative 44100 still gives 44100.
TEST(WavFile, Ext80RateIsTheTruncatedIntegerPart) {
    const unsigned char rate44100[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ext80_to_rate(rate44100), 44100u);
    const unsigned char half[10] = {0x3F, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0};  // 0.5
    EXPECT_EQ(ext80_to_rate(half), 0u);
    const unsigned char huge[10] = {0x40, 0x3F, 0x80, 0, 0, 0, 0, 0, 0, 0};  // 2^64
    EXPECT_EQ(ext80_to_rate(huge), 0u);
    const unsigned char negative[10] = {0xC0, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ext80_to_rate(negative), 44100u);
}

// Only a path ending in lower-case ".aiff" counts; upper case, ".aif" and a bare "aiff" do not.
TEST(WavFile, PathsEndingInLowerCaseAiffAreAiff) {
    EXPECT_TRUE(IsAiffPath("a/voice.aiff"));
    EXPECT_FALSE(IsAiffPath("a/voice.AIFF"));
    EXPECT_FALSE(IsAiffPath("voice.aif"));
    EXPECT_FALSE(IsAiffPath("aiff"));
}

// Short notes, an empty one, and long ones that fill the writer's pieces exactly or end inside one.
TEST(WavFile, WrittenNoteHasTheCanonicalHeader) {
    // The test needs the soxi command-line tool and fails, rather than skips, when it is absent.
    ASSERT_TRUE(OutsideTools::Have("soxi"));
    // A pseudo-random pattern: i times 2654435761, shifted right by 7 and cut to 16 bits.
    std::vector<std::int16_t> long_note(40001);
    for (std::size_t i = 0; i < long_note.size(); ++i) {
        long_note[i] = static_cast<std::int16_t>(i * 2654435761u >> 7);
    }
    // The notes are five samples including 32767 and −32767, an empty note, the first 16384
    // samples of long_note, and all 40001 of them.
    const std::vector<std::vector<std::int16_t>> notes = {
        {1, -1, 32767, -32767, 5},
        {},
        std::vector<std::int16_t>(long_note.begin(), long_note.begin() + 16384),
        long_note,
    };
    TempDir dir;
    for (const auto& note : notes) {
        const std::string path = dir.Path("note.wav");
        ASSERT_EQ(write_wav(path, note, 16, 1, 44100), 0);
        const std::string bytes = ReadFile(path);
        // Each mono 16-bit sample takes 2 bytes. The RIFF size adds 36, byte rate is 44100 × 2 =
        // 88200 and block align is 2; for 5 samples the data size is 10 and the RIFF size 46.
        const auto size = static_cast<std::uint32_t>(2 * note.size());
        const std::string expected = "RIFF" + Le32(36 + size) + "WAVEfmt " + Le32(16) + Le16(1) + Le16(1) +
                                     Le32(44100) + Le32(88200) + Le16(2) + Le16(16) + "data" + Le32(size) +
                                     PcmBytes(note);
        EXPECT_EQ(bytes, expected) << note.size() << " samples";
        // soxi -s prints the sample count, so it must read the header to the same number of
        // samples.
        const RunResult soxi = RunCommand("soxi -s " + Quote(path));
        EXPECT_EQ(soxi.output, std::to_string(note.size()) + "\n") << note.size() << " samples";
    }
}

TEST(WavFile, WriteFailureIsReported) {
    TempDir dir;
    // A file inside a directory that does not exist cannot be created, and write_wav returns −1.
    EXPECT_EQ(write_wav(dir.Path("missing/note.wav"), std::vector<std::int16_t>{1}, 16, 1, 44100), -1);
    // A device that refuses the data after the file was created.
    if (std::ifstream("/dev/full")) {
        EXPECT_EQ(write_wav("/dev/full", std::vector<std::int16_t>(100000, 3), 16, 1, 44100), -1);
    }
}
