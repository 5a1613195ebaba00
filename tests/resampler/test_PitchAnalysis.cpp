// Loading or building a sample's frequency table: which table is used, rebuilt or written.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "FrqTable.h"
#include "FrqText.h"
#include "PitchAnalysis.h"
#include "TestAudio.h"
#include "WavFile.h"

namespace fs = std::filesystem;

namespace {

// Sample rate of every job unless a case passes its own.
constexpr int kRate = 44100;
constexpr double kBuilt = 196.0;  // the sine's pitch
constexpr double kStored = 300.0;

// Each test gets its own temporary directory: frq_ and frt_ are the binary and text table paths
// beside a.wav there, and out_ gathers the progress text that load_or_build_freq_table writes
// through job.out.
class LoadOrBuildTest : public ::testing::Test {
protected:
    // A sine of `count` samples.
    ResampleJob Job(int count, const std::string& flags = "", int rate = kRate, double hz = kBuilt) {
        ResampleJob job;
        job.inputPath = dir_.Path("a.wav");
        job.flags = ResamplerFlags(flags);
        job.rate = rate;
        job.channels = 1;
        job.sampleCount = count;
        // The buffer holds count samples plus kSamplePad trailing zeros; only the first count are
        // filled with the sine.
        job.samples.assign(count + kSamplePad, 0);
        for (int i = 0; i < count; ++i)
            job.samples[i] = static_cast<std::int16_t>(10000 * std::sin(2 * std::numbers::pi * hz * i / rate));
        // The scale is built for the job's own rate with a window cap of 3072, as the cases at
        // other rates need.
        job.scale = build_pitch_scale(rate, 3072);
        job.out = &out_;
        return job;
    }

    // Frame k stores frequency kStored + k and amplitude k, so a value shows which frame it came
    // from: frame 8 reads 308 Hz and amplitude 8.
    static FrqTable Stored(int frames) {
        FrqTable table;
        table.average = kStored;
        for (int k = 0; k < frames; ++k) {
            table.frequencies.push_back(kStored + k);
            table.amplitudes.push_back(k);
        }
        return table;
    }

    // Analysis prints this heading line first, so finding it means the table was analysed rather
    // than read.
    bool Built() const { return out_.str().find("周波数表作成中\n") != std::string::npos; }

    testaudio::TempDir dir_;
    // Both paths are built from dir_, so dir_ must stay declared before them; members are
    // initialised in declaration order.
    const std::string frq_ = dir_.Path("a_wav.frq");
    const std::string frt_ = dir_.Path("a_wav.frt");
    std::ostringstream out_;
};

TEST_F(LoadOrBuildTest, AValidTableIsUsedAsItIs) {
    // Job(0) is used only for its input path; the table is written with 9 frames.
    ASSERT_TRUE(write_frq(Job(0).inputPath, Stored(9), 9));
    const std::string before = testaudio::ReadFile(frq_);
    // A sample has count / 256 + 1 frames: 2148 samples give 8 + 1 = 9, matching the stored table,
    // and the job gets one more entry, a spare that repeats the last frame.
    ResampleJob job = Job(8 * 256 + 100);
    load_or_build_freq_table(job);
    EXPECT_FALSE(Built());
    // The table file is compared byte for byte, so using a valid table never rewrites it.
    EXPECT_EQ(testaudio::ReadFile(frq_), before);
    EXPECT_FALSE(fs::exists(frt_));
    EXPECT_EQ(job.avg, kStored);
    ASSERT_EQ(job.frameFrequencies.size(), 10u);
    EXPECT_EQ(job.frameFrequencies[8], kStored + 8);
    // Index 9 is the spare and copies frame 8's frequency and amplitude.
    EXPECT_EQ(job.frameFrequencies[9], kStored + 8);
    EXPECT_EQ(job.frameAmplitudes[9], 8);
}

TEST_F(LoadOrBuildTest, FlagsRebuildOrAlsoWriteTheText) {
    struct Case {
        const char* flags;
        bool built;
    } cases[] = {{"T", false}, {"GT", true}, {"B40G", true}};
    for (const Case& c : cases) {
        out_.str("");
        ASSERT_TRUE(write_frq(Job(0).inputPath, Stored(9), 9));
        // Removing the text table makes any text table read below one that this case wrote.
        fs::remove(frt_);
        ResampleJob job = Job(8 * 256, c.flags);
        load_or_build_freq_table(job);
        EXPECT_EQ(Built(), c.built) << c.flags;
        EXPECT_EQ(job.avg == kStored, !c.built) << c.flags;
        const FrqTable file = read_frq(job.inputPath);
        ASSERT_EQ(file.Frames(), 9) << c.flags;
        // Whether read or rebuilt, the binary file holds the same frames the job uses.
        EXPECT_EQ(file.frequencies[3], job.frameFrequencies[3]) << c.flags;
        const FrqTable text = read_frt(job.inputPath);
        if (std::string(c.flags).find('T') == std::string::npos) {
            EXPECT_EQ(text.Frames(), 0) << c.flags;
            continue;
        }
        ASSERT_EQ(text.Frames(), 9) << c.flags;
        // The text copy is only compared to within 1e-5, not bit for bit.
        EXPECT_NEAR(text.frequencies[8], job.frameFrequencies[8], 1e-5) << c.flags;
    }
}

TEST_F(LoadOrBuildTest, AnAnalysedTableIsStoredForTheNextRun) {
    // 2303 samples still give 2303 / 256 + 1 = 9 frames; the extra 255 samples do not complete a
    // tenth.
    ResampleJob job = Job(8 * 256 + 255);
    load_or_build_freq_table(job);
    EXPECT_TRUE(Built());
    ASSERT_EQ(job.frameFrequencies.size(), 10u);
    // The analysed average and a middle frame both fall within 1% of the sine's 196 Hz.
    EXPECT_NEAR(job.avg, kBuilt, kBuilt * 0.01);
    EXPECT_NEAR(job.frameFrequencies[4], kBuilt, kBuilt * 0.01);
    EXPECT_EQ(job.frameFrequencies[9], job.frameFrequencies[8]);
    const FrqTable file = read_frq(job.inputPath);
    ASSERT_EQ(file.Frames(), 9);
    EXPECT_EQ(file.frequencies[8], job.frameFrequencies[8]);
    EXPECT_EQ(file.average, job.avg);
}

// A steady voice between two steps of the pitch scale (10 cents apart) gets its average to within a cent
// at any input rate, not the step a frame's search fell on: the note is tuned by it.
TEST_F(LoadOrBuildTest, TheAverageIsNotRoundedToThePitchScale) {
    constexpr double kBetween = 189.66;  // 3 cents above one step, 7 below the next
    for (const int rate : {11025, 22050, 32000, 44100, 48000, 96000}) {
        // Each job is one second long at its own rate, and G forces analysis.
        ResampleJob job = Job(rate, "G", rate, kBetween);
        load_or_build_freq_table(job);
        // The error is measured in cents, 1200 · log2(avg / kBetween), and must stay within one.
        EXPECT_NEAR(1200 * std::log2(job.avg / kBetween), 0.0, 1.0) << rate << " Hz: " << job.avg;
    }
}

TEST_F(LoadOrBuildTest, OnlyWarblerNamesThePassesInItsProgress) {
    for (const ResamplerBuild* build : {&ResamplerBuild::Resampler(), &ResamplerBuild::Warbler()}) {
        out_.str("");
        // Removing the binary table forces analysis, so each build prints its progress.
        fs::remove(frq_);
        ResampleJob job = Job(8 * 256);
        job.build = build;
        load_or_build_freq_table(job);
        const std::string out = out_.str();
        // The resampler's progress starts right after the heading with bare counts "0/8", "1/8";
        // the warbler's counts carry a pass label such as "(1/3)" instead.
        EXPECT_EQ(out.rfind("周波数表作成中\n0/8 \r1/8 \r", 0) == 0, !build->IsWarbler()) << out;
        EXPECT_EQ(out.find("(1/3) 8/8 \r(2/3) 0/8 \r") != std::string::npos, build->IsWarbler()) << out;
        // Both builds end with the third pass at 8/8.
        EXPECT_NE(out.find("(3/3) 8/8\r"), std::string::npos) << out;
    }
}

TEST_F(LoadOrBuildTest, ASampleShorterThanAFrameHasOneFrameAndItsSpare) {
    // 200 samples are fewer than 256, so 200 / 256 + 1 gives one frame, and the job holds it plus
    // its spare.
    ResampleJob job = Job(200);
    load_or_build_freq_table(job);
    EXPECT_EQ(job.frameFrequencies.size(), 2u);
    EXPECT_EQ(job.frameAmplitudes.size(), 2u);
    EXPECT_EQ(read_frq(job.inputPath).Frames(), 1);
}

TEST_F(LoadOrBuildTest, AnOnlyTextTableIsStoredAsBinaryAndUsed) {
    // Only a text table exists, so it is read and then also stored in binary form.
    ASSERT_TRUE(write_frt(Job(0).inputPath, Stored(9), 9));
    ResampleJob job = Job(8 * 256);
    load_or_build_freq_table(job);
    EXPECT_FALSE(Built());
    EXPECT_EQ(job.avg, kStored);
    EXPECT_EQ(job.frameFrequencies[5], kStored + 5);
    EXPECT_EQ(read_frq(job.inputPath).Frames(), 9);
}

// An edited sample may have outgrown its table; a table that lacks more than the sample's last frame
// describes another recording and is analysed afresh.
TEST_F(LoadOrBuildTest, ATableShorterThanTheSampleIsPaddedOrRebuilt) {
    struct Case {
        const char* what;
        int stored;
        bool built;
    } cases[] = {
        {"only the last frame missing", 8, false},
        {"two frames missing", 7, true},
        {"half the frames missing", 4, true},
        {"longer than needed", 30, false},
    };
    for (const Case& c : cases) {
        out_.str("");
        ASSERT_TRUE(write_frq(Job(0).inputPath, Stored(c.stored), c.stored));
        // 2058 samples need 9 frames, so stored tables of 8, 7, 4 and 30 frames lack one, two,
        // five and none.
        ResampleJob job = Job(8 * 256 + 10);
        load_or_build_freq_table(job);
        EXPECT_EQ(Built(), c.built) << c.what;
        ASSERT_EQ(job.frameFrequencies.size(), 10u) << c.what;
        ASSERT_EQ(job.frameAmplitudes.size(), 10u) << c.what;
        // A rebuilt table is written with the sample's 9 frames; a padded or longer table is left
        // in the file as it was stored.
        EXPECT_EQ(read_frq(job.inputPath).Frames(), c.built ? 9 : c.stored) << c.what;
        if (c.built) continue;
        EXPECT_EQ(job.frameFrequencies[7], kStored + 7) << c.what;
        // The spare at index 9 repeats index 8, as for a table of full length.
        EXPECT_EQ(job.frameFrequencies[9], job.frameFrequencies[8]) << c.what;
    }
}

TEST_F(LoadOrBuildTest, ATableAnnouncingMoreFramesThanItHoldsIsRebuilt) {
    ASSERT_TRUE(write_frq(Job(0).inputPath, Stored(9), 9));
    std::string bytes = testaudio::ReadFile(frq_);
    // Cutting 16 bytes off the end leaves the file holding fewer frames than the 9 it announces.
    bytes.resize(bytes.size() - 16);
    testaudio::WriteFile(frq_, bytes);
    ResampleJob job = Job(8 * 256);
    load_or_build_freq_table(job);
    EXPECT_TRUE(Built());
    EXPECT_EQ(read_frq(job.inputPath).Frames(), 9);
    // The rebuilt average comes from the sine, not from kStored.
    EXPECT_NEAR(job.avg, kBuilt, kBuilt * 0.01);
}

}  // namespace
