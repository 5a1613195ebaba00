// The auto vibrato pass: which notes qualify, the window, the fades, the "VBR" text and the ride.
#include <gtest/gtest.h>

#include "../support/TestFiles.h"
#include "AutoVibrato.h"
#include "Conventions.h"
#include "NoteMan.h"
#include "OtoSettings.h"
#include "RuntimeError.h"

namespace {

// Converts a UTF-16 literal to a QString; the tests write their kana lyrics this way.
QString U(const char16_t* text) { return QString::fromUtf16(text); }

// Notes at tempo 120 whose records give their own pre-utterance and overlap, so no bank is read.
class AutoVibratoTest : public ::testing::Test {
protected:
    // The voice index lives in OtoSettings across tests, so it is cleared before each one.
    void SetUp() override { OtoSettings::ResetVoiceIndex(); }
    // Only lengths and records vary: every note gets note number 60 and the lyric "あ", one per
    // entry of lengs, so lengs and datas must have the same size.
    void Song(QList<qint32> lengs, QStringList datas) {
        Lengs = lengs;
        Datas = datas;
        Notes = QList<qint32>(lengs.size(), 60);
        Words = QStringList(lengs.size(), U(u"あ"));
    }
    // The tempo is fixed at 120; st and en pick the notes to process, and the default 0 to 99
    // reaches past every song built here.
    void Apply(const AutoVibrato::Params& params, qint32 st = 0, qint32 en = 99) {
        AutoVibrato::Run(params, 120, st, en, Notes, Lengs, Words, Datas);
    }
    // Field 3 of the split record is the space-separated list of pitch points that the pass
    // rewrites.
    QStringList Points(int i) const { return NoteMan::SplitRecord(Datas[i])[3].split(' '); }
    QString Vbr(int i) const { return NoteMan::GetNoteOption(Datas[i], "VBR"); }
    // Point k lies at k × 5.2154 ms; the 300 ms window of a 1920-tick note with overlap 72 runs from
    // 200.4 to 500 ms, points 39 to 95.
    static bool Inside(int k) { return k >= 39 && k <= 95; }

    // Parallel lists indexed by note, passed to Run and changed in place.
    QList<qint32> Notes, Lengs;
    QStringList Words, Datas;
};

TEST_F(AutoVibratoTest, TheWindowDecidesTheFadesAndTheVbrText) {
    const struct {
        const char* name;
        qint32 leng;
        QString record;
        double start, length;
        QString vbr;
    } cases[] = {
        {"300 ms window", 1920, "0:72", 70, 150, "70 150 100 50 50 50 0 0"},
        {"1000 ms window", 5760, "0:100", 70, 150, "70 150 100 20 20 50 0 0"},
        {"cycle 0 is 200", 1920, "0:72", 70, 0, "70 200 100 50 50 50 0 0"},
        {"a dotted eighth is too short", 1440, "0:0", 70, 150, ""},
        {"a window of 100 ms", 1920, "0:0", 20, 150, ""},
    };
    // Each case starts a fresh one-note song and sets only start and length, leaving every other
    // parameter at its default.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Song({c.leng}, {c.record});
        AutoVibrato::Params params;
        params.start = c.start;
        params.length = c.length;
        Apply(params);
        EXPECT_EQ(Vbr(0), c.vbr);
        // A note that does not qualify must keep its record byte for byte, not even padded with
        // empty fields.
        if (c.vbr.isEmpty()) {
            EXPECT_EQ(Datas[0], c.record);
        }
    }
}

TEST_F(AutoVibratoTest, TheNextNoteShortensTheSoundAndTheLastNoteTakesZero) {
    Song({1920, 480}, {"0:72", "50:30"});
    // Only note 0 is in range, yet note 1's record "50:30" still shapes note 0's sound: its
    // pre-utterance is subtracted and its overlap added.
    Apply({}, 0, 0);
    // L = 500 - 50 + 30 ms: points 0 to 93.
    EXPECT_EQ(Points(0).size(), 93 + 1);
    EXPECT_EQ(Points(0)[0], "0Q120");
    // With no next note nothing is subtracted or added, and the list runs to index 97, four points
    // further than with note 1 after it.
    Song({1920}, {"0:72"});
    Apply({});
    EXPECT_EQ(Points(0).size(), 97 + 1);
}

TEST_F(AutoVibratoTest, WithoutRideTheWindowIsReplacedAndTheRestKept) {
    // The fourth field starts with 100 points of "5", so anything outside the window that changes
    // shows up.
    Song({1920}, {"0:72\t\t\t" + QStringList(100, "5").join(' ')});
    Apply({});
    const QStringList p = Points(0);
    ASSERT_EQ(p.size(), 100);
    int changed = 0;
    // Point 0 is skipped, since it is the head of the list rather than a window value.
    for (int k = 1; k < p.size(); ++k) {
        if (!Inside(k)) {
            EXPECT_EQ(p[k], "5") << k;
        }
        if (Inside(k) && p[k] != "5") ++changed;
        // With ride off, every point stays within ±100, inside the window or not.
        EXPECT_LE(std::abs(Conventions::Val(p[k])), 100) << k;
    }
    // The window holds 57 points (39 to 95); more than 40 of them must differ from "5", so the
    // window was rewritten and not just kept.
    EXPECT_GT(changed, 40);
    // Empty points outside the window become "0".
    Song({1920}, {"0:72"});
    Apply({});
    // Indices 1 to 38 all lie before the window, so each empty point there is written as "0".
    EXPECT_EQ(Points(0).mid(1, 38), QStringList(38, "0"));
}

TEST_F(AutoVibratoTest, TheSliderBiasesAndRideAdds) {
    const struct {
        qint32 slider;
        bool ride;
        QString old;
        double low, high;
    } cases[] = {{10, false, "", 0, 200}, {-10, false, "", -200, 0}, {0, true, "1000", 900, 1100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slider);
        // With old empty, the record carries 98 empty points.
        Song({1920}, {"0:72\t\t\t" + QStringList(98, c.old).join(' ')});
        AutoVibrato::Params params;
        params.slider = c.slider;
        params.ride = c.ride;
        Apply(params);
        const QStringList p = Points(0);
        for (int k = 39; k <= 95; ++k) {
            const double v = Conventions::Val(p[k]);
            EXPECT_GE(v, c.low) << k;
            EXPECT_LE(v, c.high) << k;
        }
        // The VBR text ends with ten times the slider, then " 0", whatever the slider's sign.
        EXPECT_TRUE(Vbr(0).endsWith(QString::number(c.slider * 10) + " 0"));
    }
}

TEST_F(AutoVibratoTest, OnlyTheSelectionChangesAndAFailureChangesNothing) {
    Song({1920, 1920, 1920}, {"0:72", "0:72", "0:72"});
    // The range 1 to 1 picks note 1 alone; its neighbours must keep their records.
    Apply({}, 1, 1);
    EXPECT_EQ(Datas[0], "0:72");
    EXPECT_FALSE(Vbr(1).isEmpty());
    EXPECT_EQ(Datas[2], "0:72");
    // A pre-utterance that makes the point count overflow, after note 0 was rewritten.
    Song({1920, 1920}, {"0:72", "1e12:0"});
    try {
        Apply({});
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), ErrOverflow);
    }
    // The whole list is compared, so note 0's rewrite must not survive the error that note 1
    // raises.
    EXPECT_EQ(Datas, QStringList({"0:72", "1e12:0"}));
}

}  // namespace
