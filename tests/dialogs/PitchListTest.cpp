// The pitch editor's point list: form detection, loading with its clamps, saving, the old-data switch.
#include <gtest/gtest.h>

#include "../support/TestFiles.h"
#include "PitchList.h"
#include "RuntimeError.h"

namespace {

// One second of 44.1 kHz mono, a note of a second: 174 old-form points, 194 tempo-spaced ones at 120.
const PitchSampleFormat kSecond{44100, 1, 88200, 2};
// No offset or consonant, and a note needing 1000 ms, as in the timing field order used by the
// stretch test below.
const PitchNoteTiming kNote{0, 0, 0, 1000, 0, 0, 0};

// Opens the list as the dialog would: tempo 120 unless given, and with frqFrames 0 there is no
// frequency table to bound the points.
PitchList Opened(const QString& pitches, float tempo = 120, qint32 frqFrames = 0,
                 const PitchNoteTiming& timing = kNote) {
    PitchList list;
    list.Open(tempo, pitches, kSecond, frqFrames, timing);
    return list;
}

struct SaveCase {
    QString in;
    bool compact;
    QString out;
};

class SaveTest : public testing::TestWithParam<SaveCase> {};

TEST_P(SaveTest, WritesBackWhatItRead) {
    EXPECT_EQ(Opened(GetParam().in).Save(GetParam().compact), GetParam().out);
}

// Worked cases: trailing zeros are trimmed, an all-zero list saves as empty, the tempo mark is
// rewritten with the opening tempo, values are clamped to -2048..2047, compact output rounds half
// up (12.5 becomes 13), the non-compact form keeps two decimals, and "0P" is written back as
// "0Q120".
INSTANTIATE_TEST_SUITE_P(Lists, SaveTest,
                         testing::Values(SaveCase{"", true, ""}, SaveCase{"0 0 5 0 0", true, "0 0 5"},
                                         SaveCase{"0 0 0", true, ""}, SaveCase{"10Q100 20 30", true, "10Q120 20 30"},
                                         SaveCase{"-3000 2500", true, "-2048 2047"}, SaveCase{"12.345", true, "12"},
                                         SaveCase{"12.345", false, "12.34"}, SaveCase{"12.5", true, "13"},
                                         SaveCase{"0P 10", true, "0Q120 10"}));

// A first item carrying a Q mark selects the tempo form, whose points are spaced by ticks at the
// opening tempo; plain numbers select the old form, which uses 256-sample steps. An empty list
// still lays out points.
TEST(PitchList, DecidesTheFormFromTheFirstItem) {
    EXPECT_TRUE(Opened("").PitchPoints.size() > 0);
    const PitchList q = Opened("10Q100 20 30");
    EXPECT_FALSE(q.IsOldData);
    EXPECT_EQ(q.PointStep, 230);  // 5 ticks at 120, not at the 100 written in the list
    EXPECT_EQ(q.LastPoint, 193);
    const PitchList old = Opened("1 2");
    EXPECT_TRUE(old.IsOldData);
    EXPECT_EQ(old.PointStep, 256);
    EXPECT_EQ(old.LastPoint, 173);  // 44100 / 256 + 1 without a table
    EXPECT_TRUE(Opened("0P").IsOldData == false);
}

// Loaded values are clamped, then divided by ten: -3000 becomes -2048, which becomes -204.8.
// PointText writes a sign, two integer digits and one rounded decimal.
TEST(PitchList, ClampsOnLoadAndKeepsTenthsOfASemitone) {
    const PitchList list = Opened("-3000 2500 15");
    EXPECT_FLOAT_EQ(list.PitchPoints[0], -204.8f);
    EXPECT_FLOAT_EQ(list.PitchPoints[1], 204.7f);
    EXPECT_FLOAT_EQ(list.PitchPoints[2], 1.5f);
    EXPECT_EQ(PitchList::PointText(1.5f), "+01.5");
    EXPECT_EQ(PitchList::PointText(-12.25f), "-12.3");
}

TEST(PitchList, DropsItemsBeyondTheLastPoint) {
    // A table of three frames lays out points 0..2.
    const PitchList list = Opened("1 2 3 4 5", 120, 3);
    EXPECT_EQ(list.LastPoint, 2);
    EXPECT_EQ(list.Save(true), "1 2 3");
}

// A table of 4095 frames would allow more points than one second of samples holds, so the sample's
// 173 is the limit.
TEST(PitchList, ATableLongerThanItsSampleIsBoundedByTheSample) {
    EXPECT_EQ(Opened("1 2", 120, 4095).LastPoint, 173);
}

// Switching form keeps each value at its index and only changes how the first item is written.
TEST(PitchList, ClearingOldDataWritesTheTempoFormKeepingValuesByIndex) {
    PitchList list = Opened("10 20 30");
    list.SetOldData(false);
    EXPECT_EQ(list.LastPoint, 173);  // the note length in 300-twip steps, rounded
    EXPECT_EQ(list.Save(true), "10Q120 20 30");
    list.SetOldData(true);
    EXPECT_EQ(list.Save(true), "10 20 30");
}

// A 27000 ms note lays out more than 5000 points. Save writes every item up to the last non-zero
// one (5001 items), and a value of 1 is written as "10".
TEST(PitchList, ALongNoteGetsEveryPoint) {
    PitchNoteTiming longNote = kNote;
    longNote.pLength = 27000;
    PitchList list = Opened("", 120, 0, longNote);
    ASSERT_GT(list.LastPoint, 5000);
    ASSERT_EQ(list.LastElement(), list.LastPoint);
    list.PitchPoints[5000] = 1;
    const QStringList items = list.Save(true).split(' ');
    EXPECT_EQ(items.size(), 5001);
    EXPECT_EQ(items.last(), "10");
}

TEST(PitchList, OldFormStretchesThePartAfterTheConsonant) {
    // Offset 100 ms, consonant 100 ms of a one-second sample, a note that needs 1.5 s.
    PitchNoteTiming timing{100, 100, 0, 1500, 0, 0, 0};
    // Point 1 sits 300 twips in. Any point past offset plus consonant is moved away from that
    // boundary by the ratio s between the required length and the sample's length after the
    // consonant.
    const PitchList list = Opened("1", 120, 0, timing);
    const double b = list.OffsetX + list.ConsonantX;
    EXPECT_DOUBLE_EQ(list.PointT(1), 300);
    const double s = (list.RequiredX - list.ConsonantX) / (44100 * 300.0 / 256 - list.OffsetX - list.ConsonantX);
    EXPECT_NEAR(list.PointT(100), b + (100 * 300 - b) * s, 1e-6);
}

// A zero tempo or a zero sample rate throws, and the list is left with no points.
TEST(PitchList, RefusesAZeroTempoOrSampleRate) {
    PitchList list;
    EXPECT_THROW(list.Open(0, "", kSecond, 0, kNote), RuntimeError);
    EXPECT_THROW(list.Open(120, "", {0, 1, 2, 2}, 0, kNote), RuntimeError);
    EXPECT_TRUE(list.PitchPoints.isEmpty());
}

}  // namespace
