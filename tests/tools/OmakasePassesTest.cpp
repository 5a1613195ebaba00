// The one-click tuning passes: choice tables, joining, glides, vibrato, the run and the previews.
#include <gtest/gtest.h>

#include <cmath>

#include "NoteMan.h"
#include "OmakasePasses.h"
#include "OtoSettings.h"
#include "RuntimeError.h"
#include "SharedRandom.h"

namespace {

using namespace OmakasePasses;

QString U(const char16_t* text) { return QString::fromUtf16(text); }

// Combine prepares the join parameters for a strength caption, with あいうえおん as the kana and を
// added. The test on captions shows the result joined as あ,い,う,え,お,ん,を.
CombineParams Combine(const char16_t* strength) {
    CombineParams p;
    PrepareOmakaseCombine(p, KanaText({U(u"あ"), U(u"い"), U(u"う"), U(u"え"), U(u"お"), U(u"ん")}, U(u"を")),
                          QString::fromUtf16(strength));
    return p;
}

// Glide passes one timing caption for both the rising and the falling direction, and one curve
// flag for both.
PortamentoParams Glide(const char16_t* speed, const char16_t* timing, bool curve = false) {
    PortamentoParams p;
    PrepareOmakasePortamento(p, QString::fromUtf16(speed), QString::fromUtf16(timing), QString::fromUtf16(timing),
                             curve, curve);
    return p;
}

class OmakasePassesTest : public ::testing::Test {
protected:
    // ResetVoiceIndex runs before each test, so the passes start with no voice index loaded.
    void SetUp() override { OtoSettings::ResetVoiceIndex(); }
    // Notes of 1920 ticks (500 ms at 120) unless lengths are given.
    void Song(const QStringList& words, const QStringList& datas, QList<qint32> notes = {},
              QList<qint32> lengs = {}) {
        // Notes default to 60 and lengths to 1920 ticks when none are given.
        Words = words;
        Datas = datas;
        Notes = notes.isEmpty() ? QList<qint32>(words.size(), 60) : notes;
        Lengs = lengs.isEmpty() ? QList<qint32>(words.size(), 1920) : lengs;
    }
    // F splits a record into its fields, Points splits field 3 on spaces, and Opt reads one option
    // from the record.
    QStringList F(int i) const { return NoteMan::SplitRecord(Datas[i]); }
    QStringList Points(int i) const { return F(i)[3].split(u' '); }
    QString Opt(int i, const char* key) const { return NoteMan::GetNoteOption(Datas[i], key); }

    QList<qint32> Notes, Lengs;
    QStringList Words, Datas;
};

// Each strength caption sets an offset, a width and a factor. The slow speed with the middle
// timing gives upStart -90, with -9 and 18 per semitone. Unknown captions leave the existing
// fields alone, while a known one still applies.
TEST_F(OmakasePassesTest, CaptionsChooseTheTableValues) {
    const struct {
        const char16_t* caption;
        float offset, width, factor;
    } strengths[] = {{u"しっかり", -75, 150, 0.95f}, {u"中くらい", -50, 100, 0.97f}, {u"すこし", -25, 50, 0.99f}};
    for (const auto& s : strengths) {
        const CombineParams p = Combine(s.caption);
        EXPECT_EQ(p.offset, s.offset);
        EXPECT_EQ(p.width, s.width);
        EXPECT_EQ(p.factor, s.factor);
        EXPECT_EQ(p.kana, U(u"あ,い,う,え,お,ん,を"));
    }
    const PortamentoParams slowMiddle = Glide(u"ゆっくり", u"真ん中");
    EXPECT_EQ(slowMiddle.upStart, -90);
    EXPECT_EQ(slowMiddle.downStartPerSemitone, -9);
    EXPECT_EQ(slowMiddle.widthPerSemitone, 18);
    // An unknown caption leaves what was there.
    PortamentoParams kept = slowMiddle;
    // The two ? captions are ignored, so speedWidth and upStart keep their old values. 遅い as the
    // falling timing sets downStart to 0, and upCurve takes the passed true.
    PrepareOmakasePortamento(kept, "?", "?", U(u"遅い"), true, false);
    EXPECT_EQ(kept.speedWidth, 180);
    EXPECT_EQ(kept.upStart, -90);
    EXPECT_EQ(kept.downStart, 0);
    EXPECT_TRUE(kept.upCurve);

    VibratoParams v;
    PrepareOmakaseVibrato(v, U(u"すごくおそい"), U(u"わずか"), U(u"ほとんど"));
    EXPECT_EQ(v.cycle, 291);
    EXPECT_EQ(v.depth, 10);
    EXPECT_EQ(v.length, 95);
    // The unknown depth caption x keeps the depth of 10 from the previous call, while the cycle
    // and length change.
    PrepareOmakaseVibrato(v, U(u"はやい"), "x", U(u"すこし"));
    EXPECT_EQ(v.cycle, 130);
    EXPECT_EQ(v.depth, 10);
    EXPECT_EQ(v.length, 33);
}

// With しっかり, note 1 of two 500 ms notes gets a pre-utterance of 75 and an overlap of 150. Its
// envelope starts at 150, and its intensity is 100 × 0.95 = 95. Note 0 gets an envelope whose
// third value is 150.
TEST_F(OmakasePassesTest, AJoinedVowelTakesTheOverlapAndThePreviousNoteFadesOut) {
    Song({U(u"か"), U(u"あ")}, {"", ""});
    OmakaseCombineVowel(Combine(u"しっかり"), 120, 1, Notes, Lengs, Words, Datas);
    EXPECT_EQ(F(1)[0], "75:150");
    EXPECT_EQ(Opt(1, "env"), "150 0 35 100 100 100 0");
    EXPECT_EQ(F(1)[1], "95");
    // The record is trimmed whole: the four blanks after a seven-value envelope go when it ends the record...
    EXPECT_EQ(Datas[0], "\t\t\t\t\tenv=0 5 150 0 100 100 0");
    // ...and stay when another option follows it.
    Song({U(u"か"), U(u"あ")}, {"\t80\t\t\t\tenv=0 5 200\\nstp=5", ""}, {}, {480, 480});
    // Here note 0 carries an intensity of 80, so the joined note gets 80 × 0.95 = 76.
    OmakaseCombineVowel(Combine(u"しっかり"), 120, 1, Notes, Lengs, Words, Datas);
    EXPECT_EQ(Datas[0], "\t80\t\t\t\tenv=0 5 200        \\nstp=5");
    // 125 ms notes: pre-utterance floor(62.5), overlap floor(62.5) + 75.
    EXPECT_EQ(F(1)[0], "62:137");
    EXPECT_EQ(F(1)[1], "76");
}

// When か, あ and い are joined one after another, the middle note stays at 100 and only the last
// note takes the factor: 95, 97 or 99. In the last case the chain ends at note 1, so it takes 60 ×
// 0.97 = 58.2, written as 58.
TEST_F(OmakasePassesTest, AChainKeepsItsIntensityUntilItsLastNote) {
    const struct {
        const char16_t* strength;
        const char* last;
    } cases[] = {{u"しっかり", "95"}, {u"中くらい", "97"}, {u"すこし", "99"}};
    for (const auto& c : cases) {
        Song({U(u"か"), U(u"あ"), U(u"い")}, {"", "", ""});
        for (int i = 0; i < 3; ++i) OmakaseCombineVowel(Combine(c.strength), 120, i, Notes, Lengs, Words, Datas);
        EXPECT_EQ(F(1)[1], "100");
        EXPECT_EQ(F(2)[1], c.last);
    }
    // An empty lyric after the vowel starts no chain.
    Song({U(u"か"), U(u"あ"), ""}, {"\t60", "\t40", ""});
    OmakaseCombineVowel(Combine(u"中くらい"), 120, 1, Notes, Lengs, Words, Datas);
    EXPECT_EQ(F(1)[1], "58");
}

// No join happens for a vowel at index 0, after R, after a blank lyric, for a kana outside the
// list, or when the lyric is ? alone. Every record then stays empty.
TEST_F(OmakasePassesTest, NothingJoinsAtTheStartAfterARestOrWithoutAJoinableKana) {
    const struct {
        const char* name;
        QStringList words;
    } cases[] = {{"index 0", {U(u"あ")}},
                 {"after R", {"R", U(u"あ")}},
                 {"after blank", {" ", U(u"あ")}},
                 {"not joinable", {U(u"か"), U(u"さ")}},
                 {"empty mora", {U(u"か"), "?"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Song(c.words, QStringList(c.words.size()));
        for (int i = 0; i < c.words.size(); ++i)
            OmakaseCombineVowel(Combine(u"しっかり"), 120, i, Notes, Lengs, Words, Datas);
        EXPECT_EQ(Datas, QStringList(c.words.size()));
    }
}

// Notes 60 to 67 form a fifth. 早い gives a start (PBS) of -96 and a width (PBW) of 96. A 384-tick
// previous note lasts 100 ms and limits the start to -50. 遅い on a 100 ms note keeps the width to
// 70. 真ん中 starts at -48, half of 96.
TEST_F(OmakasePassesTest, TimingAndSpeedSetTheGlideWithinItsLimits) {
    const struct {
        const char* name;
        const char16_t* timing;
        qint32 previousLength, length;
        QString pbs, pbw;
    } cases[] = {
        {"a fifth", u"早い", 1920, 1920, "-96", "96"},
        {"previous note of 100 ms", u"早い", 384, 1920, "-50", "96"},
        {"ends within 70 % of a 100 ms note", u"遅い", 1920, 384, "0", "70"},
        {"a fifth from the middle", u"真ん中", 1920, 1920, "-48", "96"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Song({U(u"か"), U(u"か")}, {"0:0", "0:0"}, {60, 67}, {c.previousLength, c.length});
        OmakasePortamento(Glide(u"はやい", c.timing), 120, 1, Notes, Lengs, Words, Datas);
        EXPECT_EQ(Opt(1, "PBS"), c.pbs);
        EXPECT_EQ(Opt(1, "PBW"), c.pbw);
    }
}

// The rise is two semitones. Note 0's old points 5 5 5 stay at the front, marked Q120, and are
// followed by the glide's tail. Note 1's list starts at -200. The modulation of -30 goes into
// field 2 of both notes.
TEST_F(OmakasePassesTest, AGlideClimbsOverTheTailOfOneNoteAndTheHeadOfTheNext) {
    Song({U(u"か"), U(u"か")}, {"0:0\t\t\t5 5 5", "0:0\t\t\t9 9"}, {60, 62});
    PortamentoParams p = Glide(u"はやい", u"遅い");
    p.modulation = -30;
    OmakasePortamento(p, 120, 1, Notes, Lengs, Words, Datas);
    // Points 5.2154 ms apart: the tail from 500 ms on, 66 ms wide; note i from -200 up to 0.
    const QStringList tail = Points(0), head = Points(1);
    ASSERT_EQ(tail.size(), 98);
    EXPECT_EQ(tail.mid(0, 4), QStringList({"5Q120", "5", "5", "0"}));
    EXPECT_EQ(tail.mid(95), QStringList({"0", "2", "18"}));
    ASSERT_EQ(head.size(), 14);
    EXPECT_EQ(head[0], "-200Q120");
    EXPECT_EQ(head[1], "-184");
    EXPECT_EQ(head[13], "5");
    EXPECT_EQ(F(0)[2], "-30");
    EXPECT_EQ(F(1)[2], "-30");
    EXPECT_EQ(Opt(1, "PBS"), "0");
    EXPECT_EQ(Opt(1, "PBW"), "66");
    // The curve reaches the full height at the same place.
    Song({U(u"か"), U(u"か")}, {"0:0", "0:0"}, {62, 60});
    OmakasePortamento(Glide(u"はやい", u"遅い", true), 120, 1, Notes, Lengs, Words, Datas);
    EXPECT_EQ(Points(0).last(), "-4");
    EXPECT_EQ(Points(1)[0], "200Q120");
    EXPECT_EQ(Points(1)[12], "1");
}

// In each row only note 1's point field is cleared. Its stp option stays, no PBS or PBW is
// written, and note 0 is untouched.
TEST_F(OmakasePassesTest, EqualPitchesRestsAndSwitchedOffDirectionsOnlyClearTheList) {
    PortamentoParams noDown = Glide(u"はやい", u"早い");
    noDown.down = false;
    const struct {
        const char* name;
        QStringList words;
        QList<qint32> notes;
        PortamentoParams params;
    } cases[] = {
        {"equal", {U(u"か"), U(u"か")}, {60, 60}, Glide(u"はやい", u"早い")},
        {"rest before", {"R", U(u"か")}, {60, 62}, Glide(u"はやい", u"早い")},
        {"rest after", {U(u"か"), ""}, {60, 62}, Glide(u"はやい", u"早い")},
        {"falling off", {U(u"か"), U(u"か")}, {62, 60}, noDown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Song(c.words, {"\t50\t50\t1 2", "\t50\t50\t3 4\t\tstp=2"}, c.notes);
        OmakasePortamento(c.params, 120, 1, Notes, Lengs, Words, Datas);
        EXPECT_EQ(Datas, QStringList({"\t50\t50\t1 2", "\t50\t50\t\t\tstp=2"}));
    }
}

// A 4-tick note leaves no room: PBW is 0, the tail ends at 200, and the head is just 0Q120. No
// value may come out as nan or inf.
TEST_F(OmakasePassesTest, AGlideWithoutRoomNeverFails) {
    // "遅い" on a 1 ms note: the glide has no room left.
    Song({U(u"か"), U(u"か")}, {"0:0", "0:0"}, {60, 62}, {1920, 4});
    OmakasePortamento(Glide(u"はやい", u"遅い"), 120, 1, Notes, Lengs, Words, Datas);
    EXPECT_EQ(Opt(1, "PBW"), "0");
    EXPECT_EQ(Points(0).last(), "200");
    EXPECT_EQ(Points(1), QStringList({"0Q120"}));
    for (const QString& record : Datas) {
        EXPECT_FALSE(record.contains("nan", Qt::CaseInsensitive));
        EXPECT_FALSE(record.contains("inf", Qt::CaseInsensitive));
    }
    // The next note's sound starts before this one's: its tail has no points to climb on.
    Song({U(u"か"), U(u"か")}, {"0:0\t\t\t5", "300:0"}, {60, 62}, {384, 1920});
    OmakasePortamento(Glide(u"はやい", u"遅い"), 120, 1, Notes, Lengs, Words, Datas);
    EXPECT_EQ(Points(0), QStringList({"5Q120"}));
    EXPECT_EQ(Opt(1, "PBW"), "66");
}

// Each note visited takes one value from the shared sequence, including the 125 ms note that is
// left unchanged. After two notes, one of the three scripted values remains.
TEST_F(OmakasePassesTest, VibratoPhaseComesFromTheSharedSequenceForEveryNoteVisited) {
    QList<double> draws{0.5, 0.0, 0.0};
    SharedRandom::ScopedSource script([&] { return draws.takeFirst(); });
    VibratoParams v;
    PrepareOmakaseVibrato(v, U(u"ふつう"), U(u"ふつう"), U(u"はんぶん"));
    // A note too short for one cycle, then one of 1000 ms that is the song's last.
    Song({U(u"か"), U(u"か")}, {"0:0\t\t\t7", "0:0"}, {}, {480, 3840});
    OmakaseVibrato(v, 120, 0, Notes, Lengs, Words, Datas);
    EXPECT_EQ(Datas[0], "0:0\t\t\t7");
    OmakaseVibrato(v, 120, 1, Notes, Lengs, Words, Datas);
    EXPECT_EQ(Opt(1, "VBR"), "50 170 50 40 40 0 0 0");
    const QStringList points = Points(1);
    ASSERT_EQ(points.size(), 194);
    EXPECT_EQ(points[0], "0Q120");
    double peak = 0;
    for (int j = 1; j < points.size(); ++j) {
        // Points in the first 500 ms of the 1000 ms note stay 0. The largest swing over the whole
        // list is exactly 50.
        if (j * 5.2154 < 500) {
            EXPECT_EQ(points[j], "0") << j;
        }
        peak = std::max(peak, std::abs(points[j].toDouble()));
    }
    EXPECT_EQ(peak, 50);
    EXPECT_TRUE(draws.size() == 1);
    // With a next note its overlap ends the steady part earlier.
    Song({U(u"か"), U(u"か")}, {"0:0", "30:20"}, {}, {3840, 3840});
    OmakaseVibrato(v, 120, 0, Notes, Lengs, Words, Datas);
    EXPECT_EQ(Opt(0, "VBR"), "50 170 50 41 41 0 0 0");
}

// A phase draw of 0.25 makes the sixth VBR value close to 25. The value is not the exact text 25.
TEST_F(OmakasePassesTest, ThePhaseIsWrittenInPercentOfACycle) {
    SharedRandom::ScopedSource script([] { return 0.25; });
    VibratoParams v;
    PrepareOmakaseVibrato(v, U(u"ふつう"), U(u"ふつう"), U(u"はんぶん"));
    Song({U(u"か")}, {"0:0"}, {}, {3840});
    OmakaseVibrato(v, 120, 0, Notes, Lengs, Words, Datas);
    const QStringList vbr = Opt(0, "VBR").split(u' ');
    ASSERT_EQ(vbr.size(), 8);
    EXPECT_NEAR(vbr[5].toDouble(), 25, 1e-5);
    EXPECT_NE(vbr[5], "25");  // the single-precision phase times the double factor
}

// A run over note 0 alone gives note 0 a vibrato and leaves note 1 empty. A run over 0 to 5 on two
// notes still works. Note 1 gets 50:100 from 中くらい and PBS -39, and every point list is marked Q120
// whatever tempo options the notes hold.
TEST_F(OmakasePassesTest, ARunTunesTheRangeAndAFailureChangesNothing) {
    SharedRandom::ScopedSource script([] { return 0.0; });
    RunParams params;
    params.combineParams = Combine(u"中くらい");
    params.portamento = Glide(u"はやい", u"真ん中");
    PrepareOmakaseVibrato(params.vibratoParams, U(u"ふつう"), U(u"ふつう"), U(u"はんぶん"));
    // Only note 0: no joining, no glide, a vibrato.
    Song({U(u"か"), U(u"あ")}, {"0:0", ""}, {60, 64});
    OmakasePasses::Run(params, 120, 0, 0, Notes, Lengs, Words, Datas);
    EXPECT_FALSE(Opt(0, "VBR").isEmpty());
    EXPECT_EQ(Datas[1], "");
    // Every point list carries the run's tempo, whatever the notes say.
    Song({U(u"か"), U(u"あ")}, {"0:0\t\t\t\t\ttempo=200", "\t\t\t\t\ttempo=90"}, {60, 64});
    OmakasePasses::Run(params, 120, 0, 5, Notes, Lengs, Words, Datas);
    EXPECT_EQ(F(1)[0], "50:100");
    EXPECT_EQ(Opt(1, "PBS"), "-39");  // four semitones from the middle
    EXPECT_TRUE(Points(0)[0].endsWith("Q120"));
    EXPECT_TRUE(Points(1)[0].endsWith("Q120"));
    EXPECT_FALSE(Opt(1, "VBR").isEmpty());

    // An intensity of 1e20 and a tempo=0 option make the run throw, and all three records stay as
    // they were. A run tempo of 0 or -1 also throws.
    Song({U(u"か"), U(u"あ"), U(u"か")}, {"\t1e20", "", "\t\t\t\t\ttempo=0"});
    EXPECT_THROW(OmakasePasses::Run(params, 120, 0, 2, Notes, Lengs, Words, Datas), RuntimeError);
    EXPECT_EQ(Datas, QStringList({"\t1e20", "", "\t\t\t\t\ttempo=0"}));
    for (float tempo : {0.0f, -1.0f}) {
        Song({U(u"か")}, {""});
        EXPECT_THROW(OmakasePasses::Run(params, tempo, 0, 0, Notes, Lengs, Words, Datas), RuntimeError);
    }
}

TEST_F(OmakasePassesTest, APreviewDrawsOneSemitoneFromTheStartInFourMillisecondUnits) {
    const double W = 1875, H = 915;
    // Speed 100 ms and start -50 ms: 25 segments from a = round(-12.5) = -12.
    const PortamentoParams p = Glide(u"中くらい", u"真ん中");
    const QList<QPointF> up = CurvePreview(p, true, W, H);
    ASSERT_EQ(up.size(), 28);
    EXPECT_EQ(up[0], QPointF(0, 0.875 * H));
    EXPECT_EQ(up[1], QPointF(W / 2 - 12 * 15, 0.875 * H));
    EXPECT_NEAR(up[26].x(), W / 2 + 13 * 15, 1e-9);
    EXPECT_NEAR(up[26].y(), 0.125 * H, 1e-9);
    EXPECT_EQ(up[27], QPointF(W, up[26].y()));
    const QList<QPointF> down = CurvePreview(Glide(u"中くらい", u"真ん中", true), false, W, H);
    EXPECT_EQ(down[0], QPointF(0, 0.125 * H));
    for (int k = 1; k < 26; ++k) EXPECT_GT(down[k + 1].y(), down[k].y()) << k;
    EXPECT_NEAR(down[26].y(), 0.875 * H, 1e-9);
}

}  // namespace
