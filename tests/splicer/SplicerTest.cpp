// Joining notes into the .whd/.dat parts: lengths, overlaps, envelopes, inputs and the finished WAV.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../cmdshell/TestFolder.h"
#include "../support/OutsideTools.h"
#include "ChildProcess.h"
#include "Envelope.h"
#include "Splicer.h"

namespace {

using Samples = std::vector<int16_t>;
using Args = std::vector<std::string>;

// Appends the lowest `bytes` bytes of value, least significant first: 1000 with two bytes gives
// 0xE8 then 0x03.
void PutLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
}

// A plain PCM WAV, written here independently of the reader under test.
std::string Wav(const Samples& interleaved, int rate = 44100, int channels = 1) {
    std::string wav = "RIFF";
    // The RIFF size counts everything after its own eight bytes: the 36 header bytes that are left
    // plus the data.
    PutLe(wav, 36 + interleaved.size() * 2, 4);
    wav += "WAVEfmt ";
    PutLe(wav, 16, 4);
    PutLe(wav, 1, 2);
    PutLe(wav, channels, 2);
    PutLe(wav, rate, 4);
    // Byte rate and block align follow from 16-bit samples: two bytes for each channel of each
    // frame.
    PutLe(wav, rate * channels * 2, 4);
    PutLe(wav, channels * 2, 2);
    PutLe(wav, 16, 2);
    wav += "data";
    PutLe(wav, interleaved.size() * 2, 4);
    for (int16_t s : interleaved) PutLe(wav, static_cast<uint16_t>(s), 2);
    return wav;
}

// The default count is one second at 44100 Hz.
Samples Constant(int16_t value, size_t count = 44100) { return Samples(count, value); }

// The bytes of the .dat part are taken as 16-bit samples in the host's byte order; an odd trailing
// byte is dropped.
Samples ReadSamples(const std::string& file) {
    std::string bytes = TestFolder::Read(file);
    Samples samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// Reads the four bytes at `at` as a little-endian number, building it from the most significant
// byte down.
uint32_t HeaderField(const std::string& header, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(header[at + i]);
    return v;
}

// Flat at full level from the first sample to the last.
const Args kFlat = {"0", "0", "0", "100", "100", "100", "100"};

class SplicerTest : public ::testing::Test {
protected:
    // Arguments go in the order output, input, start point, length, then any envelope items; the
    // error text from Run is dropped.
    Splicer::Result Splice(const std::string& in, const std::string& stp, const std::string& length,
                           const Args& envelope = {}) {
        Args args{out_, in, stp, length};
        args.insert(args.end(), envelope.begin(), envelope.end());
        std::string err;
        return Splicer::Run(args, err);
    }
    // The overlap becomes the eighth item, after the seven envelope items.
    Args With(Args envelope, const std::string& overlap) {
        envelope.push_back(overlap);
        return envelope;
    }
    Samples Data() const { return ReadSamples(out_ + ".dat"); }

    TestFolder folder_;
    // The output name holds a space; Run adds ".whd" and ".dat" to it for the two parts.
    std::string out_ = folder_ / "out put.wav";
};

// Each 100 ms note adds 4410 samples to the .dat part, so two notes give 8820 samples, or 17640
// bytes. The header's fields at offsets 4, 24 and 40 are the RIFF size, the sample rate and the
// data size.
TEST_F(SplicerTest, TwoNotesOf100MsGive8820SamplesUnderACurrentHeader) {
    std::string in = folder_.Write("a.wav", Wav(Constant(1000)));
    // A longer header part left from elsewhere is cut to the header.
    folder_.Write("out put.wav.whd", std::string(100, 'x'));
    EXPECT_EQ(Splice(in, "0", "100"), Splicer::Joined);
    EXPECT_EQ(Splice(in, "0", "100"), Splicer::Joined);
    EXPECT_EQ(Data().size(), 8820u);
    std::string header = TestFolder::Read(out_ + ".whd");
    ASSERT_EQ(header.size(), 44u);
    EXPECT_EQ(header.substr(0, 4), "RIFF");
    EXPECT_EQ(HeaderField(header, 4), 36u + 17640u);
    EXPECT_EQ(header.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(HeaderField(header, 24), 44100u);
    EXPECT_EQ(HeaderField(header, 40), 17640u);
}

// The second note's 20 ms overlap is 882 samples, so it starts at 4410 - 882 = 3528. There the two
// levels add to 3000, up to sample 4409, and the total is 4410 + 4410 - 882 = 7938.
TEST_F(SplicerTest, TheOverlapIsSummedIntoTheTail) {
    EXPECT_EQ(Splice(folder_.Write("a.wav", Wav(Constant(1000))), "0", "100", kFlat), Splicer::Joined);
    EXPECT_EQ(Splice(folder_.Write("b.wav", Wav(Constant(2000))), "0", "100", With(kFlat, "20")),
              Splicer::Joined);
    Samples data = Data();
    ASSERT_EQ(data.size(), 7938u);  // 180 ms
    EXPECT_EQ(data[0], 1000);
    EXPECT_EQ(data[3527], 1000);
    EXPECT_EQ(data[3528], 3000);
    EXPECT_EQ(data[4409], 3000);
    EXPECT_EQ(data[4410], 2000);
    EXPECT_EQ(data[7937], 2000);

    // A sum past 16 bits is clipped, not wrapped.
    EXPECT_EQ(Splice(folder_.Write("c.wav", Wav(Constant(32000))), "0", "50", With(kFlat, "10")),
              Splicer::Joined);
    EXPECT_EQ(Data()[7937], 32767);
}

// At a level of 50 each sample is halved: 1001 gives 500.5, which becomes 501; 3 gives 1.5, which
// becomes 2; and -32768 gives -16384 exactly.
TEST_F(SplicerTest, HalvesRoundAwayFromZero) {
    const struct {
        int16_t in, out;
    } cases[] = {{1001, 501}, {-1001, -501}, {1000, 500}, {3, 2},
                 {-3, -2},    {1, 1},        {-1, -1},    {-32768, -16384}};
    for (const auto& c : cases) {
        // Removing the .dat part makes each case start a new file instead of appending to the last
        // one.
        std::filesystem::remove(out_ + ".dat");
        Splice(folder_.Write("a.wav", Wav(Constant(c.in, 441))), "0", "10",
               {"0", "0", "0", "50", "50", "50", "50"});
        EXPECT_EQ(Data(), Constant(c.out, 441)) << c.in;
    }
}

// An overlap of -10 ms puts 441 zero samples between the two 441-sample notes, so samples 441 to
// 881 are silent.
TEST_F(SplicerTest, ANegativeOverlapLeavesAGap) {
    std::string in = folder_.Write("a.wav", Wav(Constant(1000)));
    Splice(in, "0", "10", kFlat);
    Splice(in, "0", "10", With(kFlat, "-10"));
    Samples data = Data();
    ASSERT_EQ(data.size(), 441u * 3);
    EXPECT_EQ(data[440], 1000);
    EXPECT_EQ(data[441], 0);
    EXPECT_EQ(data[881], 0);
    EXPECT_EQ(data[882], 1000);
}

// With no envelope items the default points apply: full level from 5 ms to 35 ms before the end,
// with ramps on either side. Each check reads the sample nearest its moment, clamped to the last
// sample for 100 ms, within 50.
TEST_F(SplicerTest, TheDefaultEnvelopesPointsSitWhereTheyBelong) {
    EXPECT_EQ(Splice(folder_.Write("a.wav", Wav(Constant(10000))), "0", "100"), Splicer::Joined);
    Samples data = Data();
    ASSERT_EQ(data.size(), 4410u);
    struct Point {
        double ms;
        int level;
    } points[] = {{0, 0}, {2.5, 5000}, {5, 10000}, {30, 10000}, {65, 10000}, {82.5, 5000}, {100, 0}};
    for (const Point& p : points) {
        size_t k = std::min<size_t>(static_cast<size_t>(std::lround(p.ms * 44.1)), data.size() - 1);
        EXPECT_NEAR(data[k], p.level, 50) << p.ms << " ms";
    }
}

// 480 ticks at 120.00 plus 10 is 510 ms, and 510 × 44.1 = 22491 samples; both forms must give the
// same data.
TEST_F(SplicerTest, TicksAtTempoEqualPlainMilliseconds) {
    std::string in = folder_.Write("a.wav", Wav(Constant(5000)));
    Splice(in, "0", "480@120.00+10.0");
    Samples ticks = Data();
    std::filesystem::remove(out_ + ".dat");
    Splice(in, "0", "510");
    EXPECT_EQ(ticks.size(), 22491u);
    EXPECT_EQ(Data(), ticks);
}

TEST_F(SplicerTest, StartPointAndRateReadTheRightSamples) {
    Samples ramp(4410);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i);
    // In the ramp each sample equals its index, so a start point of 10 ms must begin at sample 10
    // × 44.1 = 441.
    Splice(folder_.Write("ramp.wav", Wav(ramp)), "10", "1", kFlat);
    EXPECT_EQ(Data().front(), 441);

    // 22050 Hz stereo: channels averaged, every second output sample between two inputs.
    std::filesystem::remove(out_ + ".dat");
    Samples stereo;
    // Frame i holds 100i on the left and 100i + 200 on the right, which average to 100i + 100.
    // Output 0 is frame 0 (100); output 1 lies halfway between frames 0 and 1 (150); output 3 lies
    // between frames 1 and 2 (250). The 1 ms note is 44 samples.
    for (int i = 0; i < 100; ++i) {
        stereo.push_back(static_cast<int16_t>(100 * i));
        stereo.push_back(static_cast<int16_t>(100 * i + 200));
    }
    Splice(folder_.Write("stereo.wav", Wav(stereo, 22050, 2)), "0", "1", kFlat);
    Samples data = Data();
    ASSERT_EQ(data.size(), 44u);
    EXPECT_EQ(data[0], 100);
    EXPECT_EQ(data[1], 150);
    EXPECT_EQ(data[3], 250);
}

// A note whose read ends exactly on the input's last frame takes that frame as it is: a constant input
// gives the constant to the note's last sample, whether the note is copied (44100 Hz), interpolated
// (22050 Hz) or read from a reader's window that ends on that frame.
TEST_F(SplicerTest, TheLastFrameOfTheInputIsReadAsItIs) {
    struct Case {
        int rate, channels;
        size_t frames, startFrame;
    } cases[] = {{44100, 1, 1, 0},      {44100, 1, 441, 0}, {44100, 1, 2048, 0}, {44100, 1, 2489, 441},
                 {44100, 2, 2048, 0},   {22050, 1, 1, 0},   {22050, 1, 441, 0},  {22050, 1, 2048, 0},
                 {22050, 1, 2489, 441}, {22050, 2, 2048, 0}};
    for (const Case& c : cases) {
        const size_t read = c.frames - c.startFrame;
        // One output sample per input frame, or per half frame: the last falls on the last frame.
        const size_t count = c.rate == 44100 ? read : 2 * read - 1;
        char stp[32], length[32];
        // The start point and the length are written in milliseconds with nine decimals, so they
        // convert back to the intended frame and count.
        std::snprintf(stp, sizeof stp, "%.9f", c.startFrame * 1000.0 / c.rate);
        std::snprintf(length, sizeof length, "%.9f", count / 44.1);
        std::filesystem::remove(out_ + ".dat");
        const std::string in =
            folder_.Write("constant.wav", Wav(Constant(3000, c.frames * c.channels), c.rate, c.channels));
        ASSERT_EQ(Splice(in, stp, length, kFlat), Splicer::Joined);
        EXPECT_EQ(Data(), Constant(3000, count)) << c.rate << " Hz, " << c.channels << " channels, "
                                                 << c.frames << " frames from " << c.startFrame;
    }
}

// Long notes cross the reader's windows; 44100 Hz notes take level parts of the envelope in runs, the
// rest sample by sample: every sample must be the interpolated frame times its level, whichever way.
TEST_F(SplicerTest, ALongNoteReadsEverySampleInOrderAtItsLevel) {
    // Neighbouring frames far apart, so a frame read from the wrong place shows.
    auto level = [](size_t frame) {
        // Values run from -10000 to 9999 and step 37 from one frame to the next, except where they
        // wrap.
        return static_cast<int16_t>(static_cast<int>(frame * 37 % 20000) - 10000);
    };
    // Level and sloped parts, a point between two samples, the sustain across window ends.
    const Args shaped = {"10", "20.01", "30", "50", "100", "80", "40", "0", "5", "15", "100"};
    struct Case {
        int rate, channels;
        Args envelope;
    } cases[] = {{22050, 1, kFlat},  {48000, 1, kFlat},  {48000, 2, kFlat}, {44100, 3, kFlat},
                 {44100, 1, shaped}, {48000, 1, shaped}, {44100, 2, {}}};
    for (const Case& c : cases) {
        Samples interleaved;
        // Each frame repeats its value in every channel, so averaging the channels gives level(i)
        // back.
        for (size_t i = 0; i < 20000; ++i) interleaved.insert(interleaved.end(), c.channels, level(i));
        std::filesystem::remove(out_ + ".dat");
        ASSERT_EQ(
            Splice(folder_.Write("ramp.wav", Wav(interleaved, c.rate, c.channels)), "0", "300", c.envelope),
            Splicer::Joined);
        Samples data = Data();
        // 300 ms is 13230 samples at 44100 Hz; at 22050 Hz this reads 6615 of the 20000 frames.
        ASSERT_EQ(data.size(), 13230u);
        const Envelope envelope = Envelope::FromItems(c.envelope);
        // The expected sample lies at position k × rate / 44100 in the input. A position on a
        // frame takes that frame as it is; one between frames interpolates linearly. The result is
        // multiplied by Gain at the sample's moment and rounded.
        double step = c.rate / 44100.0;
        for (size_t k = 0; k < data.size(); ++k) {
            double pos = k * step;
            size_t i = static_cast<size_t>(pos);
            double frac = pos - i;
            double value = frac > 0 ? level(i) + (level(i + 1) - level(i)) * frac : level(i);
            ASSERT_EQ(data[k], std::round(value * envelope.Gain(k / 44.1, 300)))
                << c.rate << " Hz, " << c.channels << " channels, " << ::testing::PrintToString(c.envelope)
                << ", sample " << k;
        }
    }
}

TEST_F(SplicerTest, EveryFormatABankMayHoldReadsAtItsLevel) {
    // The test needs sox to write the other formats.
    ASSERT_TRUE(OutsideTools::Have("sox"));
    // The note reads the whole input, up to its last frame.
    std::string wav = folder_.Write("a.wav", Wav(Constant(8192, 441)));
    struct Case {
        const char* name;
        const char* soxOptions;
    } cases[] = {{"a.aiff", "-b 16"},
                 {"b.aiff", "-b 24"},
                 {"c.wav", "-b 24"},
                 {"d.wav", "-b 32"},
                 {"e.wav", "-e floating-point -b 32"},
                 {"f.wav", "-b 8"},
                 {"g.aifc", "-e floating-point -b 32"}};
    for (const Case& c : cases) {
        std::string converted = folder_ / c.name;
        // Turning off sox's dithering with -D keeps the converted samples at the same value, so
        // the joined data must equal the input.
        std::string command = "sox -D '" + wav + "' " + c.soxOptions + " '" + converted + "' 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << "sox cannot write " << c.name;
        std::filesystem::remove(out_ + ".dat");
        EXPECT_EQ(Splice(converted, "0", "10", kFlat), Splicer::Joined) << c.name;
        EXPECT_EQ(Data(), Constant(8192, 441)) << c.name;
    }
}

TEST_F(SplicerTest, AMissingOrUnreadableInputJoinsSilenceOfTheNotesLength) {
    // A RIFF header that stops inside its format chunk; with the missing file and a text file,
    // this makes three inputs that cannot be read.
    std::string garbage = folder_.Write("garbage.wav", "RIFF\x10\0\0\0WAVEfmt \xff\xff\xff\x7f");
    for (const std::string& in : {folder_ / "missing.wav", garbage, folder_.Write("text.wav", "hello")}) {
        std::filesystem::remove(out_ + ".dat");
        Splice(folder_.Write("a.wav", Wav(Constant(1000))), "0", "100", kFlat);
        // The 100 ms note is followed by 50 ms of silence whose 10 ms overlap adds zero to its
        // tail, so sample 4409 stays 1000 and the silence follows.
        EXPECT_EQ(Splice(in, "0", "50", With(kFlat, "10")), Splicer::JoinedSilence) << in;
        Samples data = Data();
        ASSERT_EQ(data.size(), 4410u + 2205u - 441u) << in;
        EXPECT_EQ(data[4409], 1000);
        EXPECT_EQ(data[4410], 0);
    }
}

TEST_F(SplicerTest, PathsWithBackslashesFindFilesInAnyCase) {
    folder_.Write("Bank/a.wav", Wav(Constant(1000)));
    std::filesystem::create_directories(folder_ / "Out Dir");
    // The paths use backslashes and a different letter case from the files on disk ("out dir",
    // "BANK\A.WAV"); the parts are named after "Song" with ".dat" and ".whd" added.
    Args args{folder_.Path() + "\\out dir\\Song", folder_.Path() + "\\BANK\\A.WAV", "0", "10"};
    std::string err;
    EXPECT_EQ(Splicer::Run(args, err), Splicer::Joined) << err;
    EXPECT_EQ(ReadSamples(folder_ / "Out Dir/Song.dat").size(), 441u);
    EXPECT_TRUE(TestFolder::Exists(folder_ / "Out Dir/Song.whd"));
}

// A bank unpacked from a Windows archive names its files by their CP932 bytes (ソ is 83 5C, in the UTF-8
// folder あ, E3 81 82): a note is joined from such a file named by its text or by those bytes.
TEST_F(SplicerTest, SamplesNamedInCp932BytesAreJoined) {
    folder_.Write("\xe3\x81\x82/\x83\x5c.wav", Wav(Constant(1000)));
    // Three spellings: the text name with backslashes, the name's raw bytes with backslashes, and
    // forward slashes with an upper-case extension.
    for (const std::string& in : {folder_.Path() + "\\あ\\ソ.wav", folder_.Path() + "\\あ\\\x83\x5c.wav",
                                  folder_ / "\xe3\x81\x82/\x83\x5c.WAV"}) {
        std::filesystem::remove(out_ + ".dat");
        EXPECT_EQ(Splice(in, "0", "10", kFlat), Splicer::Joined) << in;
        EXPECT_EQ(Data(), Constant(1000, 441)) << in;
    }
}

TEST_F(SplicerTest, BadArgumentsAddNothing) {
    std::string in = folder_.Write("a.wav", Wav(Constant(1000)));
    std::string err;
    // Too few arguments, a zero tempo, a 1e12 ms length and a -1e12 ms overlap are each refused,
    // and none of them leaves either part on disk.
    EXPECT_EQ(Splicer::Run({out_, in, "0"}, err), Splicer::NotJoined);
    EXPECT_EQ(Splice(in, "0", "480@0.00+10.0"), Splicer::NotJoined);
    EXPECT_EQ(Splice(in, "0", "1e12"), Splicer::NotJoined);
    EXPECT_EQ(Splice(in, "0", "10", With(kFlat, "-1e12")), Splicer::NotJoined);
    EXPECT_FALSE(TestFolder::Exists(out_ + ".dat"));
    EXPECT_FALSE(TestFolder::Exists(out_ + ".whd"));

    // Numbers past any sense are read, not trusted: the note is still 10 ms.
    EXPECT_EQ(Splice(in, "1e999", "10", {"1e999", "-1e999", "1e999", "1e999", "1e999", "1e999", "1e999"}),
              Splicer::Joined);
    EXPECT_EQ(Data().size(), 441u);
}

// Runs the built splicer program twice on one output, then joins the header and data parts into a
// WAV file and checks it with soxi.
TEST(SplicerProgramTest, TheJoinedPartsReadInSox) {
    ASSERT_TRUE(OutsideTools::Have("soxi"));
    TestFolder folder;
    std::string in = folder.Write("a.wav", Wav(Constant(3000)));
    std::string out = folder / "song.wav";
    for (const Args& args : {Args{out, in, "0", "480@120.00+10.0"},
                             Args{out, in, "5", "100", "0", "5", "35", "0", "100", "100", "0", "20"}}) {
        ChildProcess::Outcome run = ChildProcess::RunAndWait(std::string(VOKO_BIN) + "/splicer", args, "");
        ASSERT_TRUE(run.started) << run.error;
        EXPECT_EQ(run.status, 0);
    }
    folder.Write("song.wav", TestFolder::Read(out + ".whd") + TestFolder::Read(out + ".dat"));
    auto soxi = [&](const char* flag) {
        // Gives soxi's output, or an empty string if the pipe could not open or soxi exited with
        // an error.
        FILE* pipe = popen(("soxi " + std::string(flag) + " '" + out + "' 2>/dev/null").c_str(), "r");
        std::string answer;
        char buffer[256];
        while (pipe && fgets(buffer, sizeof buffer, pipe)) answer += buffer;
        return pipe && pclose(pipe) == 0 ? answer : std::string();
    };
    EXPECT_EQ(soxi("-r"), "44100\n");
    EXPECT_EQ(soxi("-c"), "1\n");
    EXPECT_EQ(soxi("-b"), "16\n");
    // 510 ms (22491 samples) plus 100 ms (4410) minus the 20 ms overlap (882).
    EXPECT_EQ(soxi("-s"), std::to_string(22491 + 4410 - 882) + "\n");
}

}  // namespace
