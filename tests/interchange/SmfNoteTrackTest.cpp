// The note-track reader: notes, rests, gaps, tempo changes, items, bends and Mode2, from track bytes.
#include <gtest/gtest.h>

#include "GlobalSettings.h"
#include "RuntimeError.h"
#include "SmfNoteTrack.h"
#include "SmfTestTools.h"

using SmfTestTools::Hex;
using SmfTestTools::Meta;

namespace {

struct TrackRead {
    qint32 result = 0;
    qint32 n = 0;
    QStringList elements;  // "NoteNumber|word|length|record"
    QStringList tempos;
    QStringList messages;
};

QString Element(qint32 note, const QString& word, qint32 length, const QString& data) {
    return QStringLiteral("%1|%2|%3|%4").arg(note).arg(word).arg(length).arg(data);
}

TrackRead ReadTrack(const QByteArray& events, qint16 division = 480,
                    QStringList tempos = {QStringLiteral("0 500000")}) {
    SmfTestTools::MessageCapture capture;
    SmfInput in(SmfTestTools::TrackChunk(events));
    QList<qint32> lengs{0}, notes{0};
    QStringList words, datas{QString()};
    TrackRead r;
    r.result = SmfNoteTrack::ReadNoteTrack(in, division, r.n, tempos, lengs, words, notes, datas);
    for (qsizetype i = 0; i < words.size(); ++i)
        r.elements << Element(notes[i], words[i], lengs[i], datas[i]);
    r.tempos = tempos;
    r.messages = capture.messages;
    return r;
}

// A note's record with the note defaults of a fresh start: intensity 100, modulation 0.
QString Note(const QString& pitch = {}, const QString& options = {}, const QString& pre = {}) {
    return pre + "\t100\t0\t" + pitch + "\t\t" + options;
}

const QByteArray kEnd = Hex("00 FF 2F 00");
const QString kTempo120 = QStringLiteral("tempo=120.00");

class NoteTrackTest : public testing::Test {
protected:
    void SetUp() override { GlobalSettings::ResetToStart(); }
    void TearDown() override { GlobalSettings::ResetToStart(); }
};

struct TrackCase {
    const char* name;
    QByteArray events;
    QStringList elements;
    qint16 division = 480;
    QStringList tempos = {QStringLiteral("0 500000")};  // the conductor's, as the import hands them over
};

// Two notes with a rest of 480 file ticks between them.
const QByteArray kNoteRestNote = Hex("00 90 3C 64 83 60 80 3C 00 83 60 90 3C 64 83 60 80 3C 00");

// Its elements when the tempo becomes 150 where the rest begins.
QStringList RestTakes150() {
    return {Element(36, "あ", 1920, Note({}, kTempo120)), Element(36, "R", 1920, "\t\t\t\t\ttempo=150.00"),
            Element(36, "あ", 1920, Note())};
}

class NoteTrackCaseTest : public NoteTrackTest, public testing::WithParamInterface<TrackCase> {};

TEST_P(NoteTrackCaseTest, GivesTheElements) {
    const TrackRead r = ReadTrack(GetParam().events + kEnd, GetParam().division, GetParam().tempos);
    EXPECT_EQ(r.elements, GetParam().elements);
    EXPECT_EQ(r.result, r.elements.size());
    EXPECT_EQ(r.n, r.result);
    EXPECT_TRUE(r.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Tracks, NoteTrackCaseTest,
    testing::Values(
        // MIDI 60 is "C4" (36); below 24 one octave is taken off, below 12 nothing.
        TrackCase{"NoteNumbers",
                  Hex("00 90 3C 64 83 60 80 3C 00 00 90 17 64 83 60 90 17 00 00 90 05 64 83 60 80 05 40"),
                  {Element(36, "あ", 1920, Note({}, kTempo120)), Element(11, "あ", 1920, Note()),
                   Element(5, "あ", 1920, Note())}},
        // At division 480 a gap of 9 file ticks joins the previous element, one of 10 is a rest.
        TrackCase{"SmallGapsJoinTheElementBefore",
                  Hex("00 90 3C 64 83 60 80 3C 00 09 90 3C 64 83 60 80 3C 00 0A 90 3C 64 83 60 80 3C 00"),
                  {Element(36, "あ", 1956, Note({}, kTempo120)), Element(36, "あ", 1920, Note()),
                   Element(36, "R", 40, "\t\t\t\t\t"), Element(36, "あ", 1920, Note())}},
        TrackCase{"AGapBeforeTheFirstNoteIsARest",
                  Hex("05 90 3E 64 83 60 80 3E 00"),
                  {Element(36, "R", 20, "\t\t\t\t\t" + kTempo120), Element(38, "あ", 1920, Note())}},
        // A second note-on closes the sounding note with the lyric current at that moment.
        TrackCase{"NoteOnClosesTheSoundingNote",
                  Hex("00 FF 05 02 82 A9 00 90 3C 64 83 60 FF 05 02 82 A2 00 90 3E 64 83 60 80 3E 00"),
                  {Element(36, QStringLiteral("い"), 1920, Note({}, kTempo120)),
                   Element(38, QStringLiteral("い"), 1920, Note())}},
        // A note off for another key is ignored; a second one for the key closes another element.
        TrackCase{"RepeatedNoteOff",
                  Hex("00 FF 05 02 82 A9 00 90 3C 64 83 60 80 3E 00 00 80 3C 00 83 60 90 3C 00"),
                  {Element(36, QStringLiteral("か"), 1920, Note({}, kTempo120)),
                   Element(36, QStringLiteral("か"), 1920, Note())}},
        // A tempo event at the tick where a note ended gives no rest of length 0: the next element
        // takes its tempo and every note starts where the file has it.
        TrackCase{"OwnTempoAtTheEndOfANote",
                  Hex("00 90 3C 64 83 60 80 3C 00 00 FF 51 03 06 1A 80 83 60 90 3C 64 83 60 80 3C 00"),
                  {Element(36, "あ", 1920, Note({}, kTempo120)),
                   Element(36, "R", 1920, "\t\t\t\t\ttempo=150.00"), Element(36, "あ", 1920, Note())}},
        // The same between two notes that touch: the second note itself carries the new tempo.
        TrackCase{"OwnTempoBetweenTouchingNotes",
                  Hex("00 90 3C 64 83 60 80 3C 00 00 FF 51 03 06 1A 80 00 90 3E 64 83 60 80 3E 00"),
                  {Element(36, "あ", 1920, Note({}, kTempo120)),
                   Element(38, "あ", 1920, Note({}, "tempo=150.00"))}},
        // The element that begins where the conductor changes the tempo carries it, rest or note, so
        // every later note starts at the file's time.
        TrackCase{"AChangeWhereANoteEndsGoesOnTheRest",
                  kNoteRestNote,
                  RestTakes150(),
                  480,
                  {"0 500000", "480 400000"}},
        TrackCase{"AChangeWhereTheNextNoteBeginsGoesOnTheNote",
                  kNoteRestNote,
                  {Element(36, "あ", 1920, Note({}, kTempo120)), Element(36, "R", 1920, "\t\t\t\t\t"),
                   Element(36, "あ", 1920, Note({}, "tempo=150.00"))},
                  480,
                  {"0 500000", "960 400000"}},
        // A change inside a note goes on the element after it; the note lasts as long as the file has
        // it: 240 file ticks at 120 and 240 at 150 are 1728 ticks at 120.
        TrackCase{"AChangeInsideANoteGoesOnTheElementAfterIt",
                  kNoteRestNote,
                  {Element(36, "あ", 1728, Note({}, kTempo120)),
                   Element(36, "R", 1920, "\t\t\t\t\ttempo=150.00"), Element(36, "あ", 1920, Note())},
                  480,
                  {"0 500000", "240 400000"}},
        // A change inside a gap splits the rest there, also where another event shares its tick.
        TrackCase{"AChangeInsideAGapSplitsTheRestAtAnEventOfItsTick",
                  Hex("00 90 3C 64 83 60 80 3C 00 81 70 B0 07 64 81 70 90 3C 64 83 60 80 3C 00"),
                  {Element(36, "あ", 1920, Note({}, kTempo120)), Element(36, " ", 960, "\t\t\t\t\t"),
                   Element(36, "R", 960, "\t\t\t\t\ttempo=150.00"), Element(36, "あ", 1920, Note())},
                  480,
                  {"0 500000", "720 400000"}},
        // A tempo item between two notes is the next note's: the rest before it keeps its tempo.
        TrackCase{"ATempoItemAfterARestIsTheNotesOwn",
                  Hex("00 90 3C 64 83 60 80 3C 00 83 60") + Meta(1, "0002: tempo=150").mid(1) +
                      Hex("00 90 3C 64 83 60 80 3C 00"),
                  {Element(36, "あ", 1920, Note({}, kTempo120)), Element(36, "R", 1920, "\t\t\t\t\t"),
                   Element(36, "あ", 1920, Note({}, "tempo=150.00"))}},
        // A note on and off at one tick keeps the least length a song script gives an element.
        TrackCase{
            "ANoteOfNoLength", Hex("00 90 3C 64 00 80 3C 00"), {Element(36, "あ", 60, Note({}, kTempo120))}},
        // Half a tick before the first note at a large division is no rest; the note ends where the
        // file has it (76.88 ticks), in whole multiples of 4, as a song script keeps them.
        TrackCase{"NoRestOfLessThanHalfATick",
                  Hex("01 90 3C 64 87 40 80 3C 00"),
                  {Element(36, "あ", 76, Note({}, kTempo120))},
                  24000},
        // Running status goes on across a lyric between the notes, as lenient writers make it.
        TrackCase{
            "RunningStatusAcrossALyric",
            Hex("00 90 3C 64 00 FF 05 02 82 A2 83 60 3C 00 00 3E 64 83 60 3E 00"),
            {Element(36, "あ", 1920, Note({}, kTempo120)), Element(38, QStringLiteral("い"), 1920, Note())}},
        // Items and pitch text become the next note's record; env gives way to the default envelope.
        TrackCase{"ItemsAndPitchText",
                  Meta(1, "0000: offset=12.5 mod=50 flag=g tempo=130 stp=2") +
                      Meta(1, "0000: pitch=0Q120 5 6") + Meta(1, "0000: env=0,5,3") +
                      Hex("00 90 3C 64 83 60 80 3C 00"),
                  {Element(36, "あ", 1920, Note("0Q120 5 6", "tempo=130.00\\nstp=2", "12.5"))}},
        // Tabs and line breaks from the file cannot split a record.
        TrackCase{"TabsBecomeBlanks",
                  Meta(5, "a\tb") + Meta(1, "0: flag=\tx\ry") + Hex("00 90 3C 64 83 60 80 3C 00"),
                  {Element(36, "a b", 1920, Note({}, kTempo120))}},
        // A data entry after parameter 0/0 (or none) is the bend range: 4096 with range 12 is 600 cents.
        TrackCase{"BendRange",
                  Hex("00 B0 65 00 00 B0 64 00 00 B0 06 0C 00 B0 64 01 00 B0 06 02") +
                      Hex("00 90 3C 64 00 E0 00 60 81 70 E0 00 40 81 70 80 3C 00"),
                  {Element(36, "あ", 1920,
                           Note("600Q120.00" + QStringLiteral(" 600").repeated(47) + " 0 0 0", kTempo120))}},
        // At division 96 the points are one file tick apart; lengths scale to 1920 per quarter.
        TrackCase{"Division96",
                  Hex("00 90 3C 64 00 E0 00 60 02 E0 00 20 5E 80 3C 00"),
                  {Element(36, "あ", 1920, Note("100Q120.00 100 -100 -100 -100", kTempo120))},
                  96}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoteTrackTest, RunningStatusRepeatsTheNoteStatus) {
    // The first note's off event, the second note and the second bend reuse the status before them.
    const TrackRead r = ReadTrack(
        Hex("00 90 3C 64 83 60 3C 00 00 3E 64 00 E0 00 60 81 70 00 40 81 70 90 3E 00") + kEnd);
    EXPECT_EQ(r.result, 2);
    EXPECT_EQ(r.elements, (QStringList{Element(36, "あ", 1920, Note({}, kTempo120)),
                                       Element(38, "あ", 1920, Note("100Q120.00" + QStringLiteral(" 100").repeated(47) + " 0 0 0", {}))}));
    EXPECT_TRUE(r.messages.isEmpty());
}

TEST_F(NoteTrackTest, WithoutATrackHeaderNothingIsAppended) {
    SmfInput in(QByteArray("MThd") + Hex("00 00 00 00"));
    QList<qint32> lengs{5}, notes{7};
    QStringList words{"x"}, datas{"d"}, tempos{"0 500000"};
    qint32 n = 1;
    EXPECT_EQ(SmfNoteTrack::ReadNoteTrack(in, 480, n, tempos, lengs, words, notes, datas), -1);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(words, QStringList{"x"});
    EXPECT_FALSE(in.IsOpen());
}

TEST_F(NoteTrackTest, AppendingCutsTheArraysAtTheNewElement) {
    SmfInput in(SmfTestTools::TrackChunk(Hex("00 90 3C 64 83 60 80 3C 00") + kEnd));
    QList<qint32> lengs{1, 2, 3}, notes{4, 5, 6};
    QStringList words{"a", "b", "c"}, datas{"x", "y", "z"}, tempos{"0 500000"};
    qint32 n = 1;
    EXPECT_EQ(SmfNoteTrack::ReadNoteTrack(in, 480, n, tempos, lengs, words, notes, datas), 2);
    EXPECT_EQ(words, (QStringList{"a", "あ"}));
    EXPECT_EQ(lengs, (QList<qint32>{1, 1920}));
    EXPECT_EQ(notes.size(), 2);
    EXPECT_EQ(datas.size(), 2);
}

TEST_F(NoteTrackTest, TheTracksOwnTempoEventsJoinTheList) {
    const TrackRead r = ReadTrack(Hex("00 90 3C 64 83 60 FF 51 03 06 1A 80 00 80 3C 00") + kEnd);
    EXPECT_EQ(r.tempos, (QStringList{"0 500000", "480 400000"}));
}

TEST_F(NoteTrackTest, Mode2GivesTransitionsAndVibratoWithinTheNotes) {
    AppSettings& app = GlobalSettings::App();
    app.Mode2 = true;
    app.Mode2VBR = QStringLiteral("65,180,35,20,20,0,0,0");
    app.Mode2VBRExclude = 480;
    app.DefaultEnv = QStringLiteral("0,5,35,0,100,100,0");
    app.DefaultVolume = 80;
    app.DefaultModulation = 20;
    app.DefaultFlags = QStringLiteral("g-5");
    // 60 and 64 for a quarter each, then 67 for one file tick: a major third widens the defaults by
    // 2^(4/12); on the short note the transition ends within its first half (0.52 ms at 120).
    const TrackRead r = ReadTrack(
        Hex("00 90 3C 64 83 60 80 3C 00 00 90 40 64 83 60 80 40 00 00 90 43 64 01 80 43 00") + kEnd);
    const QString defaults = QStringLiteral("\t80\t20\t\tg-5\t");
    const QString vibrato = QStringLiteral("VBR=65 180 35 20 20 0 0 0");
    const QString env = QStringLiteral("env=0 5 35 0 100 100 0");
    ASSERT_EQ(r.elements.size(), 3);
    EXPECT_EQ(r.elements[0], Element(36, "あ", 1920, defaults + kTempo120 + "\\n" + vibrato + "\\n" + env));
    EXPECT_EQ(r.elements[1],
              Element(40, "あ", 1920, defaults + "PBS=-51\\nPBW=100\\n" + vibrato + "\\n" + env));
    // No vibrato for a note not longer than the exclusion length; the width is cut to the half.
    EXPECT_EQ(r.elements[2], Element(43, "あ", 4, defaults + "PBS=-48\\nPBW=48\\n" + env));
}

TEST_F(NoteTrackTest, ADivisionOfZeroIsADivisionByZero) {
    try {
        ReadTrack(Hex("00 90 3C 64 83 60 80 3C 00") + kEnd, 0);
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), ErrDivZero);
    }
}

// Two bends far apart make a pitch list no longer than the cap, and further closes of the same note
// share it.
TEST_F(NoteTrackTest, FarBendsMakeABoundedPitchList) {
    // The second bend 2^21 - 1 file ticks on: some 420,000 points, in a note a song still keeps.
    QByteArray events = Hex("00 90 3C 64 00 E0 00 60 FF FF 7F E0 00 20 00 80 3C 00");
    for (int i = 0; i < 200; ++i) events += Hex("00 80 3C 00");
    const TrackRead r = ReadTrack(events + kEnd);
    ASSERT_EQ(r.elements.size(), 201);
    const QString pitch = r.elements[0].section('|', 3).section('\t', 3, 3);
    EXPECT_EQ(pitch.count(' ') + 1, SmfNoteTrack::kMaxPitchPoints + 2);
}

struct FindCase {
    const char* text;
    const char* key;
    bool found;
    const char* value;
};

TEST(FindTextItem, TakesTheValueUpToTheNextSpace) {
    const FindCase cases[] = {{"0001: offset=12 mod=5", "offset", true, "12"},
                              {"0001: offset=12 mod=5", "mod", true, "5"},
                              {"a=1 a=2", "a", true, "1"},
                              {"x tempo=", "tempo", true, ""},
                              {"Tempo=5", "tempo", false, "untouched"},
                              {"tempo 5", "tempo", false, "untouched"}};
    for (const FindCase& c : cases) {
        QString value = QStringLiteral("untouched");
        EXPECT_EQ(SmfNoteTrack::FindTextItem(c.text, c.key, value), c.found) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

struct PitchCase {
    const char* name;
    QString bends;
    qint16 division;
    qint16 range;
    float tempo;
    qint32 maxPoints;
    QString list;
};

class PitchListTest : public testing::TestWithParam<PitchCase> {};

TEST_P(PitchListTest, GivesThePoints) {
    const PitchCase& c = GetParam();
    EXPECT_EQ(SmfNoteTrack::BendsToPitchList(c.bends, c.division, c.range, c.tempo, c.maxPoints), c.list);
}

INSTANTIATE_TEST_SUITE_P(
    Bends, PitchListTest,
    testing::Values(PitchCase{"TwoBends", "0 4096,240 -4096", 480, 2, 120, SmfNoteTrack::kMaxPitchPoints,
                              "100Q120.00" + QStringLiteral(" 100").repeated(47) + " -100 -100 -100"},
                    PitchCase{"OneBendAlone", "0 4096", 480, 2, 120, SmfNoteTrack::kMaxPitchPoints, ""},
                    PitchCase{"NoBend", "", 480, 2, 120, SmfNoteTrack::kMaxPitchPoints, ""},
                    // Values are cut down to two decimals.
                    PitchCase{"SmallValues", "0 1,5 -1", 480, 2, 130.5f, SmfNoteTrack::kMaxPitchPoints,
                              "0.02Q130.50 -0.03 -0.03 -0.03"},
                    PitchCase{"Range12", "0 0,10 4096", 480, 12, 120, SmfNoteTrack::kMaxPitchPoints,
                              "0Q120.00 0 600 600 600"},
                    PitchCase{"Capped", "0 0,1000000 8191", 1, 2, 120, 3, "0Q120.00 0 0 0 0"},
                    PitchCase{"FarBeyondTheCap", "0 0,1e300 8191", 1, 2, 120, 3, "0Q120.00 0 0 0 0"},
                    // A bend after a note off belongs to the next close of that key and lies nearer its
                    // start than the bends before the note off: each bend is taken at its own time.
                    PitchCase{"BendsOutOfTimeOrder", "200 4096,10 -4096", 480, 2, 120,
                              SmfNoteTrack::kMaxPitchPoints,
                              "0Q120.00 0" + QStringLiteral(" -100").repeated(38) + " 100 100 100"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
