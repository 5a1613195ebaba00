// The note-track reader: notes, rests, gaps, tempo changes, items, bends and Mode2, from track bytes.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <tuple>

#include "GlobalSettings.h"
#include "RuntimeError.h"
#include "SmfNoteTrack.h"
#include "SmfTestTools.h"
#include "SongScript.h"

using SmfTestTools::Hex;
using SmfTestTools::Meta;

namespace {

struct TrackRead {
    qint32 result = 0;
    qint32 n = 0;
    QStringList elements;  // "NoteNumber|word|length|record"
    QStringList tempos;
    QStringList messages;
    QList<qint32> lengs, notes;
    QStringList words, datas;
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
    r.lengs = lengs;
    r.notes = notes;
    r.words = words;
    r.datas = datas;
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
        // A note on and off at one tick comes in 4 ticks long, the least a song keeps.
        TrackCase{
            "ANoteOfNoLength", Hex("00 90 3C 64 00 80 3C 00"), {Element(36, "あ", 4, Note({}, kTempo120))}},
        // So does a note of one tick at a large division; the rest after it makes up the difference.
        TrackCase{"ANoteOfOneTick",
                  Hex("00 90 3C 64 01 80 3C 00 89 2F 90 3C 64 89 30 80 3C 00"),
                  {Element(36, "あ", 4, Note({}, kTempo120)), Element(36, "R", 1916, "\t\t\t\t\t"),
                   Element(36, "あ", 1920, Note())},
                  1200},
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

// Files whose notes the song must start where a player starts them: short gaps over tempo changes
// and notes too short for the song. Each row is tried at its own tempo, at the slowest a file holds
// and above what a song keeps, with the tempo events in the conductor's list or in the note track.
using SmfTestTools::FileNote;
using SmfTestTools::FileTempo;  // micros kTried: the tempo the row is tried at
struct TimedCase {
    const char* name;
    qint16 division;
    QList<FileTempo> tempos;  // the first at tick 0
    QList<FileNote> notes;
    qint32 ownMicros;
};

constexpr qint32 kTried = -1;
constexpr qint32 kSlowest = 0xFFFFFF;  // 3.58 bpm
constexpr qint32 kAbove600 = 60000;    // 1000 bpm
constexpr qint32 k30 = 2000000;
constexpr qint32 k120 = 500000;

const TimedCase kTimedCases[] = {
    // The tempo changes 9 ticks before the next note, inside a rest.
    {"AChangeJustBeforeANote", 480, {{0, k120}, {951, kTried}}, {{0, 480}, {960, 1440}, {1920, 2400}}, k30},
    {"AChangeJustBeforeTheFirstNote", 480, {{0, k120}, {471, kTried}}, {{480, 960}, {1440, 1920}}, k30},
    // The next note comes 9 ticks after a note that the tempo changes inside.
    {"AShortGapAfterAChangeInsideANote", 480, {{0, k120}, {240, kTried}}, {{0, 480}, {489, 969}}, k30},
    // A caesura: the shortest rest, slow.
    {"ACaesura", 480, {{0, k120}, {480, kTried}, {489, k120}}, {{0, 480}, {489, 969}, {1449, 1929}}, k30},
    // A note shorter than a song holds: the note after it makes up the difference.
    {"ANoteOfOneTick", 1200, {{0, kTried}}, {{0, 1}, {1, 1201}, {2400, 3600}}, k120},
    {"ANoteOfNoTime", 480, {{0, kTried}}, {{0, 0}, {0, 480}, {960, 1440}}, k120},
    // The gap after it, too short for a rest, joins it: still 4 ticks long.
    {"ANoteOfNoTimeThenOneTickLater", 960, {{0, kTried}}, {{0, 0}, {1, 961}, {1920, 2880}}, k120},
};

void PrintTo(const TimedCase& c, std::ostream* out) { *out << c.name; }

// The row's tempo events, at the tempo it is tried at.
QList<FileTempo> Tempos(const TimedCase& c, qint32 tried) {
    QList<FileTempo> tempos = c.tempos;
    for (FileTempo& t : tempos) t.micros = t.micros == kTried ? tried : t.micros;
    return tempos;
}

// The note track of a row, with the tempo events when it holds them.
QByteArray TimedTrack(const TimedCase& c, qint32 tried, bool ownTempos) {
    return SmfTestTools::TimedEvents(ownTempos ? Tempos(c, tried) : QList<FileTempo>{}, c.notes) + kEnd;
}

class TimedNoteTrackTest : public NoteTrackTest,
                           public testing::WithParamInterface<std::tuple<TimedCase, qint32, bool>> {
protected:
    // The tempo the row is tried at, in microseconds a quarter.
    qint32 Tried() const {
        const qint32 tried = std::get<1>(GetParam());
        return tried ? tried : std::get<0>(GetParam()).ownMicros;
    }

    void ExpectFileTimes(const QList<qint32>& lengs, const QStringList& words, const QStringList& datas,
                         const char* where) {
        const TimedCase& c = std::get<0>(GetParam());
        const QList<SmfTestTools::SungStart> starts =
            SmfTestTools::SungStarts(lengs, words, datas, words.size(), 0);
        // Every element is as long as a song holds one, in whole multiples of 4 ticks.
        for (qsizetype i = 0; i < words.size(); ++i)
            EXPECT_TRUE(lengs[i] >= 4 && lengs[i] % 4 == 0) << where << ": element " << i << ", " << lengs[i];
        ASSERT_EQ(starts.size(), c.notes.size()) << where;
        for (qsizetype i = 0; i < starts.size(); ++i) {
            EXPECT_NEAR(starts[i].seconds,
                        SmfTestTools::FileSeconds(Tempos(c, Tried()), c.division, c.notes[i].on),
                        starts[i].within)
                << where << ": note " << i;
        }
    }
};

TEST_P(TimedNoteTrackTest, NotesStartAtTheFilesTimes) {
    const TimedCase& c = std::get<0>(GetParam());
    const bool ownTempos = std::get<2>(GetParam());
    // The track's own tempo events follow the project's tempo; else the conductor's list holds them.
    QStringList tempos{QStringLiteral("0 500000")};
    if (!ownTempos) {
        tempos.clear();
        for (const FileTempo& t : Tempos(c, Tried()))
            tempos << QStringLiteral("%1 %2").arg(t.tick).arg(t.micros);
    }
    const TrackRead r = ReadTrack(TimedTrack(c, Tried(), ownTempos), c.division, tempos);
    ExpectFileTimes(r.lengs, r.words, r.datas, "imported");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("song.vos"));
    NoteMan::WriteSongScript(path, "song", "", "", "", "", "", "", 120, false, r.lengs, r.words, r.notes,
                             r.datas);
    QList<qint32> lengs, notes;
    QStringList words, datas;
    QString name, voice, out, cache, tool1, tool2, flags;
    float tempo = 120;
    bool mode2 = false;
    qint32 start = 0;
    NoteMan::ReadSongScript(path, name, voice, out, cache, tool1, tool2, flags, tempo, mode2, start, lengs,
                            words, notes, datas);
    ExpectFileTimes(lengs, words, datas, "read back from the song script");
}

std::string TimedName(const testing::TestParamInfo<TimedNoteTrackTest::ParamType>& info) {
    const qint32 tried = std::get<1>(info.param);
    return std::string(std::get<0>(info.param).name) +
           (tried == kSlowest    ? "_Slowest"
            : tried == kAbove600 ? "_Above600"
                                 : "_Own") +
           (std::get<2>(info.param) ? "_InTheTrack" : "_Conducted");
}

INSTANTIATE_TEST_SUITE_P(ShortGapsAndNotes, TimedNoteTrackTest,
                         testing::Combine(testing::ValuesIn(kTimedCases),
                                          testing::Values(0, kSlowest, kAbove600), testing::Bool()),
                         TimedName);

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
