// Frequency table files: names, binary and text round trips, and tables from outside that do not hold up.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "AtomicFile.h"
#include "FrqTable.h"
#include "FrqText.h"
#include "TestAudio.h"

using testaudio::ReadFile;
using testaudio::WriteFile;

namespace {

// Checks the frequency table files kept beside a sample: how the table name comes from the sample
// path, the exact bytes and lines the binary and text writers produce, that both read back, and
// that damaged or foreign tables read as a table with no frames. It also checks that a read-only
// table survives both the writer and the programs, and that a killed writer's leftover file is
// removed by the next write. The fixture gives each test its own temporary folder and a sample
// path inside it. The writers and readers take that sample path and name the table file
// themselves.
class FrqFileTest : public ::testing::Test {
protected:
    testaudio::TempDir dir_;
    // Members are initialised in declaration order, so dir_ must stay above this line for Path to
    // work.
    const std::string sample_ = dir_.Path("a.wav");
};

FrqTable SmallTable() {
    FrqTable table;
    // The frames cover exact notes (55 Hz is A1, 440 Hz is A4), an off-pitch 450 Hz shown as A4
    // +0.4, and a long fraction and a 1e-7 amplitude that the text format rounds to 261.62557 and
    // 0.00000.
    table.frequencies = {55.0, 440.0, 450.0, 261.6255653005986};
    table.amplitudes = {0.0, 12345.678901, 7.25, 1e-7};
    table.average = 301.123456789;
    return table;
}

// memcpy reads four bytes in host order from any offset without an aligned load; the tests use
// offset 8 for the samples per frame and 36 for the frame count.
std::int32_t Int32At(const std::string& bytes, std::size_t offset) {
    std::int32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

void PutInt32At(std::string& bytes, std::size_t offset, std::int32_t value) {
    std::memcpy(bytes.data() + offset, &value, 4);
}

TEST(FrqTableName, AppendsTheExtensionAndTurnsTheFirstWavEndingIntoUnderscore) {
    struct Case {
        const char* sample;
        const char* extension;
        const char* table;
    } cases[] = {
        {"voice.wav", ".frq", "voice_wav.frq"},
        {"voice.wav", ".frt", "voice_wav.frt"},
        {"voice.aiff", ".frq", "voice.aiff.frq"},
        {"voice.WAV", ".frq", "voice.WAV.frq"},
        {"bank/x.wav.d/voice.wav", ".frq", "bank/x.wav.d/voice_wav.frq"},
        {"voice.wav.frq.wav", ".frq", "voice_wav.frq.wav.frq"},
        {"voice", ".frt", "voice.frt"},
    };
    for (const Case& c : cases) EXPECT_EQ(FrqTableName(c.sample, c.extension), c.table) << c.sample;
}

TEST_F(FrqFileTest, BinaryTableHasItsLayoutAndReadsBackUnchanged) {
    const FrqTable table = SmallTable();
    ASSERT_TRUE(write_frq(sample_, table, table.Frames()));
    const std::string bytes = ReadFile(dir_.Path("a_wav.frq"));
    // A 40-byte header plus 16 bytes for each of the 4 frames gives 104 bytes.
    ASSERT_EQ(bytes.size(), 40u + 16u * 4);
    EXPECT_EQ(bytes.substr(0, 8), "FREQ0003");
    EXPECT_EQ(Int32At(bytes, 8), 256);
    EXPECT_EQ(bytes.substr(20, 16), std::string(16, '\0'));
    EXPECT_EQ(Int32At(bytes, 36), 4);

    // Exact equality here means the binary round trip must keep every bit of each double.
    const FrqTable back = read_frq(sample_);
    EXPECT_EQ(back.frequencies, table.frequencies);
    EXPECT_EQ(back.amplitudes, table.amplitudes);
    EXPECT_EQ(back.average, table.average);
}

TEST_F(FrqFileTest, WritersTakeOnlyTheFramesAskedFor) {
    const FrqTable table = SmallTable();
    // A count below Frames() keeps only the first frames, 2 of the 4 here.
    ASSERT_TRUE(write_frq(sample_, table, 2));
    ASSERT_TRUE(write_frt(sample_, table, 2));
    EXPECT_EQ(read_frq(sample_).Frames(), 2);
    EXPECT_EQ(read_frt(sample_).Frames(), 2);
}

TEST_F(FrqFileTest, TextTableHasItsLinesAndReadsBackToFiveDecimals) {
    const FrqTable table = SmallTable();
    ASSERT_TRUE(write_frt(sample_, table, table.Frames()));
    // Each frame line holds the amplitude, a tab, the frequency in Hz and the note name, with
    // cents only when off-pitch; every line ends in CR LF.
    EXPECT_EQ(ReadFile(dir_.Path("a_wav.frt")),
              "frequencies list Ver0.03\r\n"
              "freq_avg: 301.12346Hz (D4 +0.4)\r\n"
              "step: 256\r\n"
              "length: 4\r\n"
              "\r\n"
              "0.00000\t55.00000Hz\t(A1)\r\n"
              "12345.67890\t440.00000Hz\t(A4)\r\n"
              "7.25000\t450.00000Hz\t(A4 +0.4)\r\n"
              "0.00000\t261.62557Hz\t(C4)\r\n");

    const FrqTable back = read_frt(sample_);
    ASSERT_EQ(back.Frames(), 4);
    for (int k = 0; k < 4; ++k) {
        // 5e-6 covers rounding to five decimals; 261.6255653005986 comes back as 261.62557.
        EXPECT_NEAR(back.frequencies[k], table.frequencies[k], 5e-6);
        EXPECT_NEAR(back.amplitudes[k], table.amplitudes[k], 5e-6);
    }
    EXPECT_NEAR(back.average, table.average, 5e-6);
}

TEST_F(FrqFileTest, BinaryTablesThatDoNotHoldUpReadAsNoTable) {
    const FrqTable table = SmallTable();
    ASSERT_TRUE(write_frq(sample_, table, table.Frames()));
    const std::string path = dir_.Path("a_wav.frq");
    const std::string good = ReadFile(path);
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases;
    // Each case copies the good bytes and changes one thing; every case is then written to the
    // same path and must read as zero frames.
    auto with = [&](const char* what, auto change) {
        std::string bytes = good;
        change(bytes);
        cases.push_back({what, bytes});
    };
    with("other magic", [](std::string& b) { b[7] = '2'; });
    with("512 samples per frame", [](std::string& b) { PutInt32At(b, 8, 512); });
    with("no frames", [](std::string& b) { PutInt32At(b, 36, 0); });
    with("negative count", [](std::string& b) { PutInt32At(b, 36, -4); });
    // Dropping the last byte leaves the fourth frame one byte short.
    with("last frame cut short", [](std::string& b) { b.pop_back(); });
    with("count beyond the file", [](std::string& b) { PutInt32At(b, 36, 5); });
    // 0x7FFFFFFF frames of 16 bytes would be about 32 GiB against a 104-byte file.
    with("huge count", [](std::string& b) { PutInt32At(b, 36, 0x7FFFFFFF); });
    // 39 bytes is one short of the 40-byte header.
    with("header cut short", [](std::string& b) { b.resize(39); });
    with("empty file", [](std::string& b) { b.clear(); });
    for (const Case& c : cases) {
        WriteFile(path, c.bytes);
        EXPECT_EQ(read_frq(sample_).Frames(), 0) << c.what;
    }
    std::filesystem::remove(path);
    EXPECT_EQ(read_frq(sample_).Frames(), 0) << "missing file";

    // Extra bytes after the counted frames do not reject the table.
    WriteFile(path, good + std::string(16, '\x01'));
    EXPECT_EQ(read_frq(sample_).Frames(), 4) << "bytes after the announced frames are left alone";
}

TEST_F(FrqFileTest, TextTablesReadByTheirHeaderAndFrameLines) {
    const std::string path = dir_.Path("a_wav.frt");
    const std::string first = "frequencies list Ver0.03\r\n";
    // The second frame line has spaces around its tab and no note name, and must still parse.
    const std::string frames = "1.5\t220.00000Hz\t(A3)\r\n2.5 \t 230.5Hz\r\n";
    struct Case {
        const char* what;
        std::string text;
        int frames;
        double average;
    } cases[] = {
        {"full header", first + "freq_avg: 225.5Hz (A3)\r\nstep: 256\r\nlength: 2\r\n\r\n" + frames, 2,
         225.5},
        {"no step line", first + "freq_avg: 225.5Hz (A3)\r\nlength: 2\r\n\r\n" + frames, 2, 225.5},
        {"lone line feeds", "frequencies list Ver0.03 extra\nlength: 2\n\n1.5 220\n2.5 230.5\n", 2, 0.0},
        {"first line differs", "frequencies list Ver0.02\r\nlength: 2\r\n\r\n" + frames, 0, 0.0},
        {"step 512", first + "step: 512\r\nlength: 2\r\n\r\n" + frames, 0, 0.0},
        {"length 0", first + "length: 0\r\n\r\n" + frames, 0, 0.0},
        {"no empty line after the header", first + "length: 2\r\n", 0, 0.0},
        {"a frame line missing", first + "length: 3\r\n\r\n" + frames, 0, 0.0},
        {"a frame line unreadable", first + "length: 2\r\n\r\n1.5\t220Hz\r\nnone\r\n", 0, 0.0},
        {"count beyond the file", first + "length: 2147483647\r\n\r\n" + frames, 0, 0.0},
    };
    for (const Case& c : cases) {
        WriteFile(path, c.text);
        const FrqTable table = read_frt(sample_);
        ASSERT_EQ(table.Frames(), c.frames) << c.what;
        // An empty table has no frames to compare.
        if (c.frames == 0) continue;
        EXPECT_EQ(table.frequencies, (std::vector<double>{220.0, 230.5})) << c.what;
        EXPECT_EQ(table.amplitudes, (std::vector<double>{1.5, 2.5})) << c.what;
        EXPECT_EQ(table.average, c.average) << c.what;
    }
}

TEST_F(FrqFileTest, WritersReportAFolderThatIsNotThere) {
    // The folder "missing" is never created, so both writers must return false.
    const std::string sample = dir_.Path("missing/a.wav");
    EXPECT_FALSE(write_frq(sample, SmallTable(), 4));
    EXPECT_FALSE(write_frt(sample, SmallTable(), 4));
}

// A table marked read-only is kept, also for root: the writer says it could not write it, and a run asked
// to make it anew (flag G) fails naming it instead of reporting success.
TEST_F(FrqFileTest, ATableMarkedReadOnlyIsKept) {
    WriteFile(sample_, testaudio::Wav(testaudio::Sine(4410, 220, 44100)));
    const std::string table = FrqTableName(sample_, ".frq");
    WriteFile(table, "kept");
    // 0444 takes away write permission; the later checks expect the old contents to survive both
    // the writer and the programs.
    ASSERT_EQ(::chmod(table.c_str(), 0444), 0);
    EXPECT_FALSE(write_frq(sample_, SmallTable(), 4));
    EXPECT_EQ(ReadFile(table), "kept");

    for (const char* program : {"resampler", "warbler"}) {
        const testaudio::RunResult r = testaudio::RunCommand(
            testaudio::Program(program) + " " + testaudio::Quote(sample_) + " nul 100 100 GN 0 100");
        EXPECT_EQ(r.exitCode, 255) << program;
        EXPECT_NE(r.output.find("frq write error. " + table), std::string::npos) << program << r.output;
        EXPECT_EQ(ReadFile(table), "kept") << program;
    }
}

// A writer killed while it writes a table leaves its new file; the next table written in that folder
// removes it, but never one a writer still holds.
TEST_F(FrqFileTest, TheNextTableRemovesWhatAKilledWriterLeft) {
    // The child starts a write for b.wav, then kills itself with SIGKILL so no destructor runs;
    // _exit is reached only if kill fails.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        AtomicFile file(FrqTableName(dir_.Path("b.wav"), ".frq"));
        file.Write("FREQ0003");
        ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // This confirms the child died by the signal rather than through _exit, so its temporary file
    // is left behind.
    ASSERT_TRUE(WIFSIGNALED(status));
    // running stays open until the test ends, standing in for a writer that still holds its
    // temporary file.
    AtomicFile running(FrqTableName(dir_.Path("c.wav"), ".frq"));
    ASSERT_TRUE(running.Write("FREQ"));
    // Lists the dot-prefixed names in the folder, sorted, where the temporary files of AtomicFile
    // appear.
    const auto hidden = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.Path("")))
            if (entry.path().filename().string().front() == '.') names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    };
    // One leftover is from the killed b.wav writer and one from the open c.wav writer.
    ASSERT_EQ(hidden().size(), 2u);
    EXPECT_TRUE(write_frq(sample_, SmallTable(), 4));
    const std::vector<std::string> left = hidden();
    ASSERT_EQ(left.size(), 1u);
    // Only c.wav's file remains, so write_frq removed b.wav's leftover but not the one still held.
    EXPECT_EQ(left[0].rfind(".c_wav.frq.", 0), 0u);
}

}  // namespace
