// Cross-fade envelopes of a note pair, and the start-point search against cached renders.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <random>

#include "../support/TestFiles.h"
#include "NoteMan.h"
#include "OtoSettings.h"
#include "modCrossFade.h"

namespace {

// Reads the env option of a note record, empty when the record has none.
QString Env(const QString& record) { return NoteMan::GetNoteOption(record, "env"); }

// Note 1's overlap is the number after ':' in its first field. The first note's envelope takes it
// as its third value and the second note's as its second value. Missing values come from 0 5 35 0
// 100 100 0. An overlap under 10 or a rest lyric changes nothing.
TEST(modCrossFade, TheEnvelopesMeetOverTheNextNotesOverlap) {
    const struct {
        const char* name;
        QString first, second;  // records of notes 0 and 1
        QString secondLyric;
        QString firstEnv, secondEnv;
    } cases[] = {
        {"no envelopes", "", "30:12.5\t\t\t\t\t", "i", "0 5 12.5 0 100 100 0", "0 12.5 35 0 100 100 0"},
        {"an overlap of exactly 10", "", "30:10\t\t\t\t\t", "i", "0 5 10 0 100 100 0", "0 10 35 0 100 100 0"},
        {"an overlap under 10", "", "30:9.9\t\t\t\t\t", "i", "", ""},
        {"a rest after", "", "30:12.5\t\t\t\t\t", "R", "", ""},
        {"eleven values keep the rest", "\t\t\t\t\tenv=1 2 3 4 5 6 7 % 8 9 10",
         "30:12.5\t\t\t\t\tenv=1 2 3 4 5 6 7 % 8 9 10", "i", "1 2 12.5 4 5 6 7 % 8 9 10",
         "1 12.5 3 4 5 6 7 % 8 9 10"},
        {"values missing before the one set come from the default", "\t\t\t\t\tenv=1 2",
         "30:12.5\t\t\t\t\tenv=3", "i", "1 2 12.5 0 100 100 0", "3 12.5 35 0 100 100 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList Datas{c.first, c.second};
        modCrossFade::SetCrossFadeEnvelope(0, {"a", c.secondLyric}, {60, 60}, Datas);
        EXPECT_EQ(Env(Datas[0]), c.firstEnv);
        EXPECT_EQ(Env(Datas[1]), c.secondEnv);
        // When no envelope is expected, both records must be unchanged in every field, not just
        // lack env.
        if (c.firstEnv.isEmpty()) {
            EXPECT_EQ(Datas, QStringList({c.first, c.second}));
        }
    }
    // A rest before, and pairs that reach past the song.
    for (qint32 i : {-1, 0, 1}) {
        // i -1 has no note before. At i 0 the first lyric " r " counts as a rest despite its
        // blanks. At i 1 the pair reaches past the two-note song. None of them touch the records.
        QStringList Datas{"", "30:12.5\t\t\t\t\t"};
        modCrossFade::SetCrossFadeEnvelope(i, {i == 0 ? " r " : "a", "i"}, {60, 60}, Datas);
        EXPECT_EQ(Datas, QStringList({"", "30:12.5\t\t\t\t\t"})) << i;
    }
}

// Noise is fixed by the seed and lies within ±12000, so each case is repeatable.
QList<qint16> Noise(int count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(-12000, 12000);
    QList<qint16> out;
    for (int k = 0; k < count; ++k) out << qint16(value(random));
    return out;
}

// B is noise with A's overlap stretch planted at at; the search must find it exactly when at lies in
// the span it covers.
TEST(modCrossFade, TheSearchSpansOnePeriodFromHalfAPeriodBeforeTheStart) {
    // The window is n + 1 = 442 samples of A starting at a0 = 1000. The cases show a span of
    // period + 1 shifts starting half a period before b0. With b0 0 the start is held at 0, giving
    // 0..400. With b0 882 and period 400 the span is 682..1082.
    const qint32 a0 = 1000, n = 441;
    const QList<qint16> A = Noise(3000, 1);
    const struct {
        qint32 b0, period, at;
        bool found;
    } cases[] = {
        {0, 400, 0, true},
        {0, 400, 400, true},
        {0, 400, 401, false},
        {882, 400, 682, true},
        {882, 400, 1082, true},
        {882, 400, 681, false},
        {882, 400, 1083, false},
        // b0 - 200.5 = 681.5 goes to the even 682.
        {882, 401, 682, true},
        {882, 401, 681, false},
        {882, 401, 1083, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.b0 << " " << c.period << " " << c.at);
        QList<qint16> B = Noise(3000, 2);
        // Copies A's window into B at the position under test; B's own noise elsewhere cannot
        // match it.
        for (qint32 m = 0; m <= n; ++m) B[c.at + m] = A[a0 + m];
        const std::optional<qint32> best = modCrossFade::FindBestStart(A, B, a0, c.b0, n, c.period);
        ASSERT_TRUE(best.has_value());
        // Only equality with at is compared, so a case marked false just requires the best start
        // to be somewhere else.
        EXPECT_EQ(*best == c.at, c.found) << *best;
    }
}

TEST(modCrossFade, NoPositiveScoreFindsNothing) {
    const QList<qint16> A = Noise(3000, 3);
    // An all-zero B scores nothing positive anywhere, so no start is returned.
    EXPECT_FALSE(modCrossFade::FindBestStart(A, QList<qint16>(3000, 0), 1000, 0, 441, 400));
    // B ends before any shift reaches it; A ends before the window.
    EXPECT_FALSE(modCrossFade::FindBestStart(A, Noise(100, 4), 1000, 900, 441, 40));
    EXPECT_FALSE(modCrossFade::FindBestStart(A, A, 3000, 0, 441, 40));
}

TEST(modCrossFade, StartPointsKeepOneToThreeDecimals) {
    const std::pair<double, const char*> cases[] = {
        {15.6122, "15.612"}, {20, "20.0"}, {882 / 44.1, "20.0"}, {0, "0.0"}, {17 / 44.1, "0.385"}};
    for (const auto& [ms, text] : cases) EXPECT_EQ(modCrossFade::StartPointText(ms), text) << ms;
}

// Note 0 ("a", 480 ticks at tempo 125: 120 ms) and note 1 ("i", pre-utterance 50, overlap 20), both
// on note 60, whose period is 42 samples; note 1's overlap starts at sample 5292 of note 0's render.
class OptimizeCrossFadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cache.isValid());
        Datas = {"50:0\t\t\t\t\t", "50:20\t\t\t\t\t"};
        OtoSettings::ResetVoiceIndex();
    }
    // Writes a render into the cache under the name index_lyric_C6_480.wav.
    void Render(int i, const QList<qint16>& samples) {
        TestFiles::Write(cache.filePath(QString("%1_%2_C6_480.wav").arg(i).arg(Words[i])),
                         TestFiles::SamplesWav(samples));
    }
    bool Optimize() {
        return modCrossFade::OptimizeCrossFade(cache.path(), 125, 0, Words, Notes, Lengs, Datas);
    }

    QTemporaryDir cache;
    QStringList Words{"a", "i"};
    QList<qint32> Notes{60, 60}, Lengs{480, 480};
    QStringList Datas;
};

TEST_F(OptimizeCrossFadeTest, TheStartPointLandsOnTheShiftOfTheRender) {
    const QList<qint16> A = Noise(7000, 5);
    for (const auto& [shift, stp] : {std::pair{17, "0.385"}, {42, "0.952"}, {0, "0.0"}}) {
        SCOPED_TRACE(shift);
        Datas[1] = "50:20\t\t\t\t\t";
        Render(0, A);
        // Note 1's render begins shift samples before note 0's overlap start. The start point is
        // shift / 44.1 ms: 17 gives 0.385, 42 (one period) gives 0.952, and 0 gives 0.0. Datas[1]
        // is reset each round because a run writes stp into it, while note 0's record stays
        // untouched.
        Render(1, A.mid(5292 - shift));
        EXPECT_TRUE(Optimize());
        EXPECT_EQ(NoteMan::GetNoteOption(Datas[1], "stp"), stp);
        EXPECT_EQ(Datas[0], "50:0\t\t\t\t\t");
    }
}

TEST_F(OptimizeCrossFadeTest, APairThatCannotBeExaminedKeepsItsRecords) {
    const QList<qint16> A = Noise(7000, 6);
    const QStringList before = Datas;
    // Each step in turn lacks one thing the pair needs: both renders, then note 1's render, then
    // an overlap of at least 10, then a note after index 1.
    EXPECT_FALSE(Optimize()) << "no renders";
    Render(0, A);
    EXPECT_FALSE(Optimize()) << "no render of note 1";
    Render(1, A.mid(5000));
    Datas[1] = "50:9.9\t\t\t\t\t";
    EXPECT_FALSE(Optimize()) << "an overlap under 10 ms";
    Datas[1] = before[1];
    EXPECT_FALSE(modCrossFade::OptimizeCrossFade(cache.path(), 125, 1, Words, Notes, Lengs, Datas))
        << "no pair";
    // A silent render of note 1 lets the pair be examined and returns true. No shift scores
    // positive, so no record changes.
    Render(1, QList<qint16>(7000, 0));
    EXPECT_TRUE(Optimize()) << "examined, nothing better";
    EXPECT_EQ(Datas, before);
}

}  // namespace
