// The Mode2 dialog's edits of note records, without a window.
#include <gtest/gtest.h>

#include "Mode2Model.h"
#include "NoteMan.h"
#include "RuntimeError.h"

namespace {

QString U(const char16_t* text) { return QString::fromUtf16(text); }

struct Song {
    QList<qint32> Keys;
    QList<qint32> Lengs;
    QStringList Words;
    QStringList Datas;
    // The checks read s.Datas after each apply, so the edits reach these lists through the Notes
    // that this returns.
    Mode2Model::Notes Notes() { return {Keys, Lengs, Words, Datas}; }
    QString Option(int i, const char* key) const { return NoteMan::GetNoteOption(Datas[i], key); }
};

// The options follow five tab-separated fields. Inside the options, "\\n" is a literal backslash
// and n between keys.
Song OneNote(qint32 leng, const QString& options) { return {{60}, {leng}, {U(u"あ")}, {"\t\t\t\t\t" + options}}; }

// The normalizer does nothing, for tests that do not check normalizing.
const auto kNoNormalize = [](qint32&, QString&, float&) {};

TEST(Mode2Model, PresetOnOneNoteFitsTheNote) {
    Song s = OneNote(1920, "PBY=3\\nPBM=s");
    const auto p = Mode2Model::Preset(3);
    EXPECT_EQ(Mode2Model::PresetTexts()[3], U(u"中央 - 100ms"));
    Mode2Model::ApplyPortamento(p.Start, p.Width, 0, 0, s.Notes(), 120);
    // The centred 100 ms preset starts 50 ms before the note. It drops PBY, while PBM is kept.
    EXPECT_EQ(s.Option(0, "PBW"), "100");
    EXPECT_EQ(s.Option(0, "PBS"), "-50");
    EXPECT_EQ(s.Option(0, "PBY"), "");
    EXPECT_EQ(s.Option(0, "PBM"), "s") << "the shapes stay";
    EXPECT_EQ(Mode2Model::Preset(-1).Width, 50) << "no selection counts as the first preset";
}

TEST(Mode2Model, RangePortamentoScalesByTheLeapAndThePreviousNote) {
    // A sung note, one 12 semitones above it, a rest, and a sung note after the rest.
    Song s{{48, 60, 60, 60}, {960, 960, 960, 960}, {U(u"あ"), U(u"い"), "R", U(u"う")},
           {"\t\t\t\t\tPBS=-10;7", "", "", ""}};
    const auto p = Mode2Model::Preset(7);  // early, 200 ms
    Mode2Model::ApplyPortamento(p.Start, p.Width, 0, 3, s.Notes(), 120);
    // In this test the 12-semitone leap doubles the width to 400. The note after the rest is
    // scaled by the rest's length instead of a sung note's.
    EXPECT_EQ(s.Option(0, "PBW"), "200") << "the first note of the song: f = 1 and ks = 1";
    EXPECT_EQ(s.Option(0, "PBS"), "-200;7") << "the height part stays";
    EXPECT_EQ(s.Option(1, "PBW"), "400");
    EXPECT_EQ(s.Option(1, "PBS"), "-250");
    EXPECT_EQ(s.Datas[2], "") << "a rest gets nothing";
    EXPECT_EQ(s.Option(3, "PBW"), "200") << "after a rest f = 1, ks follows the rest's length";
    EXPECT_EQ(s.Option(3, "PBS"), "-125");
}

TEST(Mode2Model, ATempoOptionCountsFromTheNextNoteOn) {
    Song s{{60, 60}, {1920, 1920}, {U(u"あ"), U(u"い")}, {"\t\t\t\t\ttempo=240", ""}};
    // The tempo option on note 0 applies only from note 1 on. Note 0 is measured at 120, and note
    // 1 at 240 gets half the width.
    Mode2Model::ApplyPortamento(0, 500, 0, 1, s.Notes(), 120);
    EXPECT_EQ(s.Option(0, "PBW"), "250") << "at 120 half the note is 250 ms";
    EXPECT_EQ(s.Option(1, "PBW"), "125") << "at 240 it is 125 ms";
}

TEST(Mode2Model, AZeroTempoRaises) {
    Song s = OneNote(1920, "");
    // A tempo of 0 raises RuntimeError from both the portamento and the point count edits.
    EXPECT_THROW(Mode2Model::ApplyPortamento(-50, 100, 0, 0, s.Notes(), 0), RuntimeError);
    EXPECT_THROW(Mode2Model::ApplyPointCount(4, true, 0, 0, s.Notes(), 0, kNoNormalize), RuntimeError);
}

TEST(Mode2Model, PointCountAddsPointsAndNormalizes) {
    Song s = OneNote(1920, "PBS=-40\\nPBW=80");
    int normalized = 0;
    // The normalizer runs once per note and receives the note's length and the tempo.
    Mode2Model::ApplyPointCount(3, false, 0, 0, s.Notes(), 120, [&](qint32& leng, QString&, float& T) {
        ++normalized;
        EXPECT_EQ(leng, 1920);
        EXPECT_EQ(T, 120);
    });
    EXPECT_EQ(s.Option(0, "PBW"), "80 50");
    EXPECT_FALSE(s.Datas[0].contains("PBY")) << "both heights empty";
    EXPECT_EQ(s.Option(0, "PBS"), "-40");
    EXPECT_EQ(normalized, 1);

    Song even = OneNote(1920, "PBS=-40");
    Mode2Model::ApplyPointCount(4, true, 0, 0, even.Notes(), 120, kNoNormalize);
    // With even spacing, the four points get equal widths of 180 and two zero heights.
    EXPECT_EQ(even.Option(0, "PBW"), "180 180 180");
    EXPECT_EQ(even.Option(0, "PBY"), "0 0");

    Song lead = OneNote(1920, "PBS=0\\nPBW=80 50\\nPBY= 5");
    Mode2Model::ApplyPointCount(4, false, 0, 0, lead.Notes(), 120, kNoNormalize);
    EXPECT_EQ(lead.Option(0, "PBY"), " 5") << "an empty first height keeps 5 on point 2";
    // Adding a point appends a width of 50 and keeps the existing heights as they are.
    EXPECT_EQ(lead.Option(0, "PBW"), "80 50 50");
}

TEST(Mode2Model, PointCountBoxReadsItsFirstTwoCharacters) {
    for (auto [text, n] : {std::pair{"9", 9}, {"123", 12}, {"1", 2}, {"", 2}, {"99", 50}}) {
        // Only the first two characters are read: "123" gives 12. The result is held to 2 through
        // 50, so "1" and "" give 2 and "99" gives 50.
        EXPECT_EQ(Mode2Model::PointCount(text), n) << text;
    }
}

TEST(Mode2Model, VibratoExclusionByLength) {
    Song s{{60, 60, 60}, {1920, 1921, 960}, {U(u"あ"), U(u"い"), "R"}, {"\t\t\t\t\tVBR=1 2 3 4 5 6 7 8", "", ""}};
    // The 1920 and 1921 pair shows that notes of E or less lose their VBR and longer notes get the
    // new one. The rest is left untouched.
    const qint32 E = Mode2Model::ExclusionValue(4) * 4;
    EXPECT_EQ(Mode2Model::ExclusionTexts()[4], U(u"4分音符以下"));
    Mode2Model::ApplyVibrato("65 180 35 20 20 0 0 0", E, 0, 2, s.Notes());
    EXPECT_EQ(s.Option(0, "VBR"), "");
    EXPECT_EQ(s.Option(1, "VBR"), "65 180 35 20 20 0 0 0");
    EXPECT_EQ(s.Datas[2], "");
    EXPECT_EQ(Mode2Model::ExclusionIndex(1920), 4);
    EXPECT_EQ(Mode2Model::ExclusionIndex(100), -1);
}

TEST(Mode2Model, CurveShapeOfOneSegment) {
    QString data = "\t\t\t\t\tPBW=1 2 3";
    // The second argument picks the segment, counting from 1, and the third picks the shape. 0
    // leaves the segment empty, 1 writes "s" and 3 writes "j", with the positions in between kept
    // as blanks.
    Mode2Model::SetCurveShape(data, 1, 0);
    EXPECT_FALSE(data.contains("PBM")) << "one empty shape is no key";
    Mode2Model::SetCurveShape(data, 3, 1);
    EXPECT_EQ(NoteMan::GetNoteOption(data, "PBM"), "  s");
    Mode2Model::SetCurveShape(data, 1, 3);
    EXPECT_EQ(NoteMan::GetNoteOption(data, "PBM"), "j  s");
}

}  // namespace
