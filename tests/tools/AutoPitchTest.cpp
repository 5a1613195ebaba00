// The auto pitch pass against a fake bank, and its option helpers.
#include <gtest/gtest.h>

#include "../core/TempBank.h"
#include "../support/TestFiles.h"
#include "AutoPitch.h"
#include "NoteMan.h"
#include "OtoSettings.h"
#include "RuntimeError.h"

namespace {

QString U(const char16_t* text) { return QString::fromUtf16(text); }

// か: pre-utterance 49, overlap 20; き: 114 and 80.
class AutoPitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        bank.WriteAnsi("oto.ini", {U(u"ka.wav=か,0,0,0,49,20"), U(u"ki.wav=き,0,0,0,114,80")});
        OtoSettings::LoadOtoIni(bank.Path());
        OtoSettings::LoadPrefixMap(bank.Path());
    }
    void TearDown() override { OtoSettings::ResetVoiceIndex(); }
    // Two notes, the second `up` semitones above the first.
    void Song(int up, const QString& second = U(u"き")) {
        Notes = {60, 60 + up};
        Lengs = {480, 480};
        Words = {U(u"か"), second};
        Datas = {"", ""};
    }
    QString Points(int i) const { return NoteMan::SplitRecord(Datas[i])[3]; }
    QString Option(int i, const char* key) const { return NoteMan::GetNoteOption(Datas[i], key); }
    void Apply(const AutoPitch::Params& params, float tempo = 120) {
        AutoPitch::Run(params, tempo, 1, 1, Notes, Lengs, Words, Datas);
    }

    TempBank bank;
    QList<qint32> Notes, Lengs;
    QStringList Words, Datas;
};

TEST_F(AutoPitchTest, StartAndWidthGrowPerSemitone) {
    const struct {
        int up;
        bool upper;
        QString pbs, pbw;
    } cases[] = {{1, true, "-50", "100"}, {3, true, "-70", "140"}, {-2, true, "-60", "120"}, {1, false, "", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.up);
        Song(c.up);
        AutoPitch::Params params;
        params.upper = c.upper;
        Apply(params);
        EXPECT_EQ(Option(1, "PBS"), c.pbs);
        EXPECT_EQ(Option(1, "PBW"), c.pbw);
        if (c.pbs.isEmpty()) {
            EXPECT_EQ(Datas, QStringList({"", ""}));
        }
    }
}

// The glide computed by hand for tempo 120 (points 5.2154 ms apart), note p 125 ms long, start -100 and
// width 60: note p's list reaches past the glide's end, note i's starts before it.
TEST_F(AutoPitchTest, TheGlideMatchesTheHandComputedPoints) {
    Song(1);
    AutoPitch::Params params;
    params.upStart = -100;
    params.upWidth = 60;
    Apply(params);
    EXPECT_EQ(Points(0), "0Q120 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 6 14 25 37 51 64 77 87 95 99 100 100 100");
    EXPECT_EQ(Points(1), "-100Q120 -100 -100 -100 -97 -90 -81 -69 -56 -42 -29 -18 -9 -3 0");
    EXPECT_EQ(Option(1, "PBS"), "-100");
    EXPECT_EQ(Option(1, "PBW"), "60");
    // A second run reads the marks back instead of piling them up.
    const QStringList once = Datas;
    Apply(params);
    EXPECT_EQ(Datas, once);
}

TEST_F(AutoPitchTest, RestsAndEqualPitchesLeaveTheListsAlone) {
    const struct {
        const char* name;
        int up;
        QString second;
        bool reset;
        bool changed;
        QString after;  // note i's list
    } cases[] = {
        {"equal", 0, U(u"き"), false, false, "4 5"},
        {"rest", 1, " R ", false, false, "4 5"},
        {"empty", 1, "  ", false, false, "4 5"},
        // Not in the bank, so without pre-utterance: the list starts half way up the glide.
        {"lower-case r is sung", 1, "r", false, true, "-50Q120 -42 -34 -26 -20 -13 -8 -4 -2 0 0"},
        {"reset still empties", 0, U(u"き"), true, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Song(c.up, c.second);
        Datas = {"\t\t\t1 2 3\t\t", "\t\t\t4 5\t\t"};
        AutoPitch::Params params;
        params.reset = c.reset;
        Apply(params);
        EXPECT_EQ(Points(0) != "1 2 3", c.changed);
        EXPECT_EQ(Points(1), c.after);
    }
}

TEST_F(AutoPitchTest, AListWithoutAMarkGetsOneAndItsOtherPointsStay) {
    Song(1);
    QStringList points;
    for (int k = 0; k < 35; ++k) points << QString::number(k + 3);
    Datas = {"\t\t\t7 8\t\t", "\t\t\t" + points.join(' ') + "\t\t"};
    Apply({});
    EXPECT_TRUE(Points(0).startsWith("7Q120 8 0 0"));
    const QStringList c = Points(1).split(' ');
    // Note i's glide ends at point 31; a longer list keeps the rest.
    EXPECT_EQ(c.size(), 35);
    EXPECT_EQ(c.mid(31), QStringList({"0", "35", "36", "37"}));
}

TEST_F(AutoPitchTest, StoredParametersWinAndAreStoredAgain) {
    const struct {
        QString options;
        QString pbs, pbw;
    } cases[] = {{"PBS=-30\\nPBW=60", "-30", "60"}, {"PBS=-40;5", "-40", "100"}};
    for (const auto& c : cases) {
        Song(1);
        Datas[1] = "\t\t\t\t\t" + c.options;
        Apply({});
        EXPECT_EQ(Option(1, "PBS"), c.pbs);
        EXPECT_EQ(Option(1, "PBW"), c.pbw);
    }
    Song(1);
    Datas[1] = "\t\t\t\t\tPBS=-30";
    AutoPitch::Params params;
    params.useParams = false;
    Apply(params);
    EXPECT_EQ(Option(1, "PBS"), "-50");
}

TEST_F(AutoPitchTest, AZeroWidthStepsAtTheAnchorAndANegativeCountKeepsNoteP) {
    Song(1);
    AutoPitch::Params params;
    params.upStart = -100;
    params.upWidth = 0;
    Apply(params);
    // T0 = 74 ms into note p: points from 15 on are the whole interval; T1 = 14 ms into note i.
    EXPECT_EQ(Points(0), "0Q120 0 0 0 0 0 0 0 0 0 0 0 0 0 0 100 100 100 100 100 100 100 100 100 100 100 100 100 100");
    EXPECT_EQ(Points(1), "-100Q120 -100 -100 0");
    // Note p ends before note i's pre-utterance reaches back to it: its list stays as it was.
    Song(1);
    Lengs[0] = 4;
    Datas[0] = "\t\t\t5 6\t\tstp=-30";
    Apply({});
    EXPECT_EQ(Points(0), "5 6");
    EXPECT_TRUE(Points(1).startsWith("-100Q120"));
}

TEST_F(AutoPitchTest, ARunFromNoteZeroStartsAtNoteOneAndAFailureChangesNothing) {
    Notes = {60, 61, 62};
    Lengs = {480, 480, 480};
    Words = {U(u"か"), U(u"き"), U(u"か")};
    Datas = {"", "", "\t\t\t\t\ttempo=1"};
    AutoPitch::Run({}, 120, 0, 1, Notes, Lengs, Words, Datas);
    EXPECT_EQ(Option(1, "PBS"), "-50");
    EXPECT_EQ(Datas[2], "\t\t\t\t\ttempo=1");
    for (float tempo : {0.0f, -1.0f}) {
        const QStringList before = Datas;
        EXPECT_THROW(AutoPitch::Run({}, tempo, 1, 2, Notes, Lengs, Words, Datas), RuntimeError);
        EXPECT_EQ(Datas, before);
    }
    // An interval beyond 16 bits of cents overflows after the first boundary was rewritten.
    Notes = {60, 61, 1000};
    Datas = {"", "", ""};
    try {
        AutoPitch::Run({}, 120, 1, 2, Notes, Lengs, Words, Datas);
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), ErrOverflow);
    }
    EXPECT_EQ(Datas, QStringList({"", "", ""}));
}

TEST(AutoPitchOptions, WholeNumberOptionsReadAndWrite) {
    qint32 v = 7;
    AutoPitch::GetNoteOptionInt("\t\t\t\t\tPBSX=1\\nPBS=2.5;x\\nPBS=9", "PBS", v);
    EXPECT_EQ(v, 2);
    AutoPitch::GetNoteOptionInt("a", "PBS", v);
    EXPECT_EQ(v, 2);
    QString data = "1:2";
    AutoPitch::SetNoteOptionInt(data, "PBW", 60);
    EXPECT_EQ(data, "1:2\t\t\t\t\tPBW=60");
    AutoPitch::SetNoteOptionInt(data, "PBW", -4);
    AutoPitch::SetNoteOptionInt(data, "PBS", 3);
    EXPECT_EQ(data, "1:2\t\t\t\t\tPBW=-4\\nPBS=3");
}

}  // namespace
