// Where the envelope's points lie and what a short or marked envelope means.
#include <gtest/gtest.h>

#include "Envelope.h"

namespace {

using Items = std::vector<std::string>;

TEST(EnvelopeTest, LevelsFollowThePolylineThroughItsPoints) {
    struct Case {
        Items items;
        double end, t, level;
    } cases[] = {
        // The default: (0, 0), point 1 (0, 0), point 2 (5, 100), point 3 (end - 35, 100), point 4 (end, 0).
        {{}, 100, 0, 0},
        {{}, 100, 2.5, 0.5},
        {{}, 100, 5, 1},
        {{}, 100, 65, 1},
        {{}, 100, 82.5, 0.5},
        {{}, 100, 100, 0},
        {{"0", "5", "35", "0", "100", "100", "0"}, 200, 182.5, 0.5},
        // With the tail: (10, 50) (30, 100) point 5 (45, 60), point 3 (65, 80), point 4 (95, 40), end (100,
        // 0).
        {{"10", "20", "30", "50", "100", "80", "40", "20", "5", "15", "60"}, 100, 5, 0.25},
        {{"10", "20", "30", "50", "100", "80", "40", "20", "5", "15", "60"}, 100, 37.5, 0.8},
        {{"10", "20", "30", "50", "100", "80", "40", "20", "5", "15", "60"}, 100, 55, 0.7},
        {{"10", "20", "30", "50", "100", "80", "40", "20", "5", "15", "60"}, 100, 80, 0.6},
        {{"10", "20", "30", "50", "100", "80", "40", "20", "5", "15", "60"}, 100, 97.5, 0.2},
        // Only the overlap after the seven items: point 5 stays on point 2.
        {{"0", "10", "10", "0", "100", "50", "0", "20"}, 100, 50, 0.75},
        // Parts that overlap: point 3 moves onto point 2 instead of folding back.
        {{"0", "80", "80", "0", "100", "100", "0"}, 100, 90, 0.5},
        // Two items complete like the editor's short envelopes: 0 0 0 0 100 100 0.
        {{"0", "0"}, 100, 50, 1},
        {{"10", "20"}, 100, 5, 0.5},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Envelope::FromItems(c.items).Gain(c.t, c.end), c.level, 1e-9)
            << ::testing::PrintToString(c.items) << " at " << c.t;
    }
}

TEST(EnvelopeTest, TheEighthItemIsTheOverlap) {
    struct Case {
        Items items;
        double overlap;
    } cases[] = {
        {{}, 0},
        {{"0", "5", "35", "0", "100", "100", "0"}, 0},
        {{"0", "5", "35", "0", "100", "100", "0", "20"}, 20},
        {{"0", "5", "35", "0", "100", "100", "0", "-12.5", "0", "0", "100"}, -12.5},
        {{"0", "5", "35", "0", "100", "100", "0", "%", "5", "5", "100"}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Envelope::FromItems(c.items).OverlapMs(), c.overlap) << ::testing::PrintToString(c.items);
    }
}

// The joining tool walks the envelope sample by sample; every sample must get the level Gain gives at
// its moment, to the last bit, also where points coincide, overlap or fall between two samples.
TEST(EnvelopeTest, AWalkGivesEachSampleTheLevelAtItsMoment) {
    const Items envelopes[] = {
        {},
        {"0", "5", "35", "0", "100", "100", "0", "15"},
        {"10", "20", "30", "50", "100", "80", "40", "20", "5", "15", "60"},
        {"0", "80", "80", "0", "100", "100", "0"},
        {"0.01", "0.0227", "1e-3", "33", "67", "67", "33", "0", "0.0113", "7.7", "67"},
        {"0", "0", "0", "100", "100", "100", "100"},
        {"1e999", "-1e999", "1e999", "1e999", "1e999", "1e999", "1e999"},
    };
    for (const Items& items : envelopes) {
        const Envelope envelope = Envelope::FromItems(items);
        for (double end : {0.0, 0.05, 100.0, 123.456789, 1000.0 / 3}) {
            Envelope::Walk walk(envelope.PointsFor(end), 44.1);
            for (int64_t k = 0; k < static_cast<int64_t>(end * 44.1) + 50; ++k) {
                ASSERT_EQ(walk.At(k), envelope.Gain(k / 44.1, end))
                    << ::testing::PrintToString(items) << " end " << end << " sample " << k;
            }
        }
    }
}

}  // namespace
