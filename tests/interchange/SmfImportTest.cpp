// Opening Standard MIDI Files: the track list, importing a chosen track (files written by MIDIUtil,
// by the export, and by hand) and damaged files.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "GlobalSettings.h"
#include "NoteMan.h"
#include "RuntimeError.h"
#include "SmfExport.h"
#include "SmfImport.h"
#include "SmfTestTools.h"

using SmfTestTools::Hex;
using SmfTestTools::Meta;
using SmfTestTools::SmfFile;

namespace {

const QByteArray kEnd = Hex("00 FF 2F 00");
const QByteArray kTempo120 = Hex("00 FF 51 03 07 A1 20");
const QByteArray kOneNote = Hex("00 90 3C 64 83 60 80 3C 00");

struct Song {
    QList<qint32> Lengs{0}, Notes{0};
    QStringList Words, Datas{QString()};
    qint32 count = 0;

    QStringList Elements() const {
        QStringList out;
        for (qsizetype i = 0; i < Words.size(); ++i) {
            out << QStringLiteral("%1|%2|%3|%4").arg(Notes[i]).arg(Words[i]).arg(Lengs[i]).arg(Datas[i]);
        }
        return out;
    }
};

class SmfImportTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        GlobalSettings::ResetToStart();
    }
    void TearDown() override { GlobalSettings::ResetToStart(); }

    QString Write(const QByteArray& bytes, const QString& name = QStringLiteral("in.mid")) {
        const QString path = dir.filePath(name);
        TestFiles::Write(path, bytes);
        return path;
    }

    qint32 Import(const QString& path, qint16 track, Song& song, float& tempo) {
        return SmfImport::ReadSmfSong(path, track, song.count, tempo, song.Lengs, song.Words, song.Notes,
                                      song.Datas);
    }

    QTemporaryDir dir;
};

struct ListCase {
    const char* name;
    QByteArray file;
    QStringList list;
    int messages;
};

class ListTracksTest : public SmfImportTest, public testing::WithParamInterface<ListCase> {};

TEST_P(ListTracksTest, ListsNumberAndName) {
    SmfTestTools::MessageCapture capture;
    EXPECT_EQ(SmfImport::ListSmfTracks(Write(GetParam().file)), GetParam().list);
    EXPECT_EQ(capture.messages.size(), GetParam().messages);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ListTracksTest,
    testing::Values(
        ListCase{"Named",
                 SmfFile(1, 480, {Meta(3, "Control") + kEnd, Meta(3, QStringLiteral("歌")) + kEnd}),
                 {"1: Control", QStringLiteral("2: 歌")},
                 0},
        ListCase{"Unnamed", SmfFile(1, 480, {kTempo120 + kEnd, kOneNote + kEnd}), {"1: ", "2: "}, 0},
        // Events in running status are walked over like any other.
        ListCase{"RunningStatus",
                 SmfFile(1, 480, {Meta(3, "A") + Hex("00 90 3C 64 00 3E 64") + kEnd, Meta(3, "B") + kEnd}),
                 {"1: A", "2: B"},
                 0},
        ListCase{
            "MissingChunk", SmfFile(1, 480, {kEnd, kEnd}).replace(8 + 2, 2, Hex("00 03")), {"1: ", "2: "}, 0},
        ListCase{"Format0", SmfFile(0, 96, {Meta(3, "x") + kEnd}), {"1: x"}, 0},
        ListCase{"Format2", SmfFile(2, 480, {Meta(3, "x") + kEnd}), {}, 0},
        ListCase{"NotMidi", QByteArray("RIFF\x10\x00\x00\x00WAVEfmt ", 16), {}, 0},
        ListCase{"Empty", QByteArray(), {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SmfImportTest, AnExportedSongListsItsTwoTracks) {
    const QString path = dir.filePath("song.mid");
    SmfExport::WriteSmfFile(120, {}, {480}, {"a"}, {36}, {QString()}, path, {});
    EXPECT_EQ(SmfImport::ListSmfTracks(path), (QStringList{"1: Control", "2: Voice A"}));
}

// A song written by MIDIUtil at several divisions: tempo 120 changing to 150 half way through the
// rest, a bend range of 12 by RPN, CP932 lyrics, and two bends on the second note.
class MidiUtilImportTest : public SmfImportTest, public testing::WithParamInterface<int> {};

TEST_P(MidiUtilImportTest, GivesNotesRestsTemposAndPitchList) {
    SKIP_WITHOUT_PYTHON_MODULE("midiutil");
    const int q = GetParam();
    const QString layout =
        QStringLiteral(R"({"division": %1, "tempos": [[0, 120], [%2, 150]], "tracks": [{"name": "歌",
        "range": [0, 12], "lyrics": [[0, "さ"], [%3, "くら"]], "notes": [[60, 0, %1, 100], [64, %3, %3, 90]],
        "bends": [[%4, 4096], [%5, -2048]]}]})")
            .arg(q)
            .arg(q * 3 / 2)
            .arg(q * 2)
            .arg(q * 2 + q / 4)
            .arg(q * 2 + q / 2);
    const QString path = dir.filePath("util.mid");
    SmfTestTools::MidiUtilWrite(layout.toUtf8(), path);
    EXPECT_EQ(SmfImport::ListSmfTracks(path), (QStringList{"1: ", QStringLiteral("2: 歌")}));

    Song song;
    float tempo = 120;
    EXPECT_EQ(Import(path, 2, song, tempo), 4);
    EXPECT_EQ(song.count, 4);
    EXPECT_EQ(tempo, 120.0f);
    const QString pitch = "0Q150.00" + QStringLiteral(" 0").repeated(23) +
                          QStringLiteral(" 600").repeated(24) + " -300 -300 -300";
    EXPECT_EQ(song.Elements(), (QStringList{QStringLiteral("36|さ|1920|\t100\t0\t\t\ttempo=120.00"),
                                            "36| |960|\t\t\t\t\t", "36|R|960|\t\t\t\t\ttempo=150.00",
                                            QStringLiteral("40|くら|3840|\t100\t0\t") + pitch + "\t\t"}));
}

INSTANTIATE_TEST_SUITE_P(Divisions, MidiUtilImportTest, testing::Values(480, 96, 1000, 1920));

struct StartTempoCase {
    const char* name;
    QByteArray file;
    qint16 track;
    float tempo;  // the current tempo handed in
    QString element;
    float sungAt;  // the tempo that comes back: the one the element is sung at
};

class StartTempoTest : public SmfImportTest, public testing::WithParamInterface<StartTempoCase> {};

TEST_P(StartTempoTest, TheCurrentTempoStartsTheTrack) {
    Song song;
    float tempo = GetParam().tempo;
    EXPECT_EQ(Import(Write(GetParam().file), GetParam().track, song, tempo), 1);
    EXPECT_EQ(tempo, GetParam().sungAt);
    EXPECT_EQ(song.Elements(), QStringList{GetParam().element});
}

INSTANTIATE_TEST_SUITE_P(
    Files, StartTempoTest,
    testing::Values(
        // Track 1 of a format-0 file: its own tempo events become tempo options.
        StartTempoCase{"Format0FirstTrack", SmfFile(0, 480, {kTempo120 + kOneNote + kEnd}), 1, 100,
                       "36|あ|1920|\t100\t0\t\t\ttempo=120.00", 120},
        StartTempoCase{"NoTempoEvent", SmfFile(1, 480, {Meta(3, "x") + kEnd, kOneNote + kEnd}), 2, 97.5f,
                       "36|あ|1920|\t100\t0\t\t\ttempo=97.50", 97.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SmfImportTest, ElementsAreAppendedAfterTheCount) {
    const QString path = Write(SmfFile(1, 480, {kTempo120 + kEnd, kOneNote + kEnd}));
    Song song;
    song.Words = {"a", "b"};
    song.Notes = {1, 2};
    song.Lengs = {10, 20};
    song.Datas = {"x", "y"};
    song.count = 2;
    float tempo = 120;
    EXPECT_EQ(Import(path, 2, song, tempo), 3);
    EXPECT_EQ(song.count, 3);
    EXPECT_EQ(song.Words, (QStringList{"a", "b", "あ"}));
}

struct ResultCase {
    const char* name;
    QByteArray file;
    qint16 track;
};

class ImportResultTest : public SmfImportTest, public testing::WithParamInterface<ResultCase> {};

TEST_P(ImportResultTest, IsMinusOneAndAddsNothing) {
    SmfTestTools::MessageCapture capture;
    Song song;
    float tempo = 120;
    EXPECT_EQ(Import(Write(GetParam().file), GetParam().track, song, tempo), -1);
    EXPECT_TRUE(song.Words.isEmpty());
    EXPECT_EQ(song.count, 0);
    EXPECT_TRUE(capture.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, ImportResultTest,
    testing::Values(
        // Format 2 is refused before any track is read (the running status is never seen).
        ResultCase{"Format2", SmfFile(2, 480, {kTempo120 + kEnd, Hex("00 90 3C 64 00 3E 64") + kEnd}), 2},
        ResultCase{"NotMidi", QByteArray("MTrk\0\0\0\0", 8), 1},
        ResultCase{"TrackMissing", SmfFile(1, 480, {kTempo120 + kEnd, kOneNote + kEnd}), 3},
        ResultCase{"TrackBeyondTheCount", SmfFile(1, 480, {kTempo120 + kEnd, kOneNote + kEnd}), 5},
        ResultCase{"SkippedTrackMissing", SmfFile(1, 480, {kTempo120 + kEnd}).append("XXXX"), 3},
        ResultCase{"FirstTrackMissing", SmfFile(1, 480, {}).append("MTrX\0\0\0\0", 8), 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SmfImportTest, RunningStatusIsRead) {
    SmfTestTools::MessageCapture capture;
    const QString path =
        Write(SmfFile(1, 480, {kTempo120 + kEnd, kOneNote + Hex("00 90 3E 64 83 60 3E 00") + kEnd}));
    Song song;
    float tempo = 120;
    EXPECT_EQ(Import(path, 2, song, tempo), 2);
    EXPECT_EQ(song.Elements(),
              (QStringList{"36|あ|1920|\t100\t0\t\t\ttempo=120.00", "38|あ|1920|\t100\t0\t\t\t"}));
    EXPECT_TRUE(capture.messages.isEmpty());
}

TEST_F(SmfImportTest, AnErrorPutsTheSongBack) {
    // A tempo event with two data bytes after the first note.
    const QString path =
        Write(SmfFile(1, 480, {kTempo120 + kEnd, kOneNote + Hex("00 FF 51 02 07 A1") + kEnd}));
    Song song;
    song.Words = {"a"};
    song.Notes = {1};
    song.Lengs = {10};
    song.Datas = {"x"};
    song.count = 1;
    float tempo = 110;
    try {
        Import(path, 2, song, tempo);
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), ErrSubscript);
    }
    EXPECT_EQ(song.count, 1);
    EXPECT_EQ(song.Elements(), QStringList{"1|a|10|x"});
    EXPECT_EQ(tempo, 110.0f);
}

// The editor's own layout reads back: notes, lengths cut to multiples of 4, lyrics without "?",
// pitch lists, the pre-utterance as field 0, and of the options only tempo and stp.
TEST_F(SmfImportTest, AnExportedSongReadsBack) {
    const QString path = dir.filePath("song.mid");
    SmfExport::WriteSmfFile(120, {"@set tempo=120"}, {1922, 1000, 1921}, {"あ", "R", "?か"}, {36, 36, 40},
                            {"30:10\t80\t50\t\tg-5\ttempo=130\\nenv=0 5 35 0 100 100 0\\nstp=20", QString(),
                             "\t\t\t0Q130 10 20\t\t"},
                            path, {});
    Song song;
    float tempo = 120;
    EXPECT_EQ(Import(path, 2, song, tempo), 3);
    EXPECT_NEAR(tempo, 130, 0.001);  // the tempo its first note is sung at
    EXPECT_EQ(song.Elements(),
              (QStringList{QStringLiteral("36|あ|1920|30\t100\t0\t\t\ttempo=130.00\\nstp=20"),
                           "36|R|1000|\t\t\t\t\t", QStringLiteral("40|か|1920|\t100\t0\t0Q130 10 20\t\t")}));
}

// A tempo change in the conductor where a note ends and a rest begins: 120 at 0 and 60 at 1920, notes
// 0-1920 and 2880-3840. The second note starts where the file has it: 2 s, then 2 quarters at 60.
TEST_F(SmfImportTest, ATempoChangeWhereARestBeginsKeepsTheNotesAtTheFilesTimes) {
    const QByteArray conductor = kTempo120 + Hex("8F 00 FF 51 03 0F 42 40") + kEnd;
    const QByteArray voice = Hex("00 90 3C 64 8F 00 80 3C 00 87 40 90 3E 64 87 40 80 3E 00") + kEnd;
    Song song;
    float tempo = 120;
    ASSERT_EQ(Import(Write(SmfFile(1, 480, {conductor, voice})), 2, song, tempo), 3);
    EXPECT_EQ(song.Elements().mid(1),
              (QStringList{"36|R|3840|\t\t\t\t\ttempo=60.00", QStringLiteral("38|あ|3840|\t100\t0\t\t\t")}));
    EXPECT_EQ(SmfTestTools::NoteStarts(song.Lengs, song.Words, song.Datas, song.count, tempo),
              (QList<double>{0.0, 4.0}));
}

// Track events at absolute ticks: {tick, "event bytes"} in order, delta times worked out.
QByteArray Events(const QList<std::pair<qint32, const char*>>& events) {
    QByteArray bytes;
    qint32 last = 0;
    for (const auto& [tick, event] : events) {
        SMF::AppendVarLen(bytes, tick - last);
        bytes += Hex(event);
        last = tick;
    }
    return bytes + kEnd;
}

// Tempo events of 120, 60, 240, 30 and 1000 bpm, and a time and a key signature.
const char* const k120 = "FF 51 03 07 A1 20";
const char* const k60 = "FF 51 03 0F 42 40";
const char* const k240 = "FF 51 03 03 D0 90";
const char* const k30 = "FF 51 03 1E 84 80";
const char* const k1000 = "FF 51 03 00 EA 60";
const char* const kTimeSignature = "FF 58 04 04 02 18 08";
const char* const kKeySignature = "FF 59 02 00 00";

struct TimingCase {
    const char* name;
    QByteArray file;
    qint16 track;
    QList<double> starts;  // each note's start in seconds from the file's first tick, as a player has it
};

class NoteTimingTest : public SmfImportTest, public testing::WithParamInterface<TimingCase> {};

// Every note starts at the file's time, wherever its tempo changes fall.
TEST_P(NoteTimingTest, NotesStartAtTheFilesTimes) {
    Song song;
    float tempo = 120;
    ASSERT_GE(Import(Write(GetParam().file), GetParam().track, song, tempo), 1);
    const QList<double> starts =
        SmfTestTools::NoteStarts(song.Lengs, song.Words, song.Datas, song.count, tempo);
    ASSERT_EQ(starts.size(), GetParam().starts.size()) << song.Elements().join('\n').toStdString();
    for (qsizetype i = 0; i < starts.size(); ++i)
        EXPECT_NEAR(starts[i], GetParam().starts[i], 0.001) << "note " << i;
    // Every length and every tempo is one a song script keeps.
    for (qint32 length : song.Lengs) EXPECT_EQ(length % 4, 0) << length;
    for (const QString& data : song.Datas) {
        const QString t = NoteMan::GetNoteOption(data, QStringLiteral("tempo"));
        if (!t.isEmpty()) {
            EXPECT_TRUE(t.toDouble() >= 4 && t.toDouble() <= 600) << t.toStdString();
        }
    }
}

// Three notes: 0-480, 960-1440, 1440-1920.
const QList<std::pair<qint32, const char*>> kThreeNotes{{0, "90 3C 64"},    {480, "80 3C 00"},
                                                        {960, "90 3E 64"},  {1440, "80 3E 00"},
                                                        {1440, "90 40 64"}, {1920, "80 40 00"}};

INSTANTIATE_TEST_SUITE_P(
    Files, NoteTimingTest,
    testing::Values(
        // A breath pause: slower inside the rest, back to 120 where the next note begins.
        TimingCase{"BreathPause",
                   SmfFile(1, 480, {Events({{0, k120}, {720, k60}, {960, k120}}), Events(kThreeNotes)}),
                   2,
                   {0, 1.25, 1.75}},
        // The same in one track, the tempo events among the notes.
        TimingCase{"BreathPauseFormat0",
                   SmfFile(0, 480,
                           {Events({{0, k120},
                                    {0, "90 3C 64"},
                                    {480, "80 3C 00"},
                                    {720, k60},
                                    {960, k120},
                                    {960, "90 3E 64"},
                                    {1440, "80 3E 00"},
                                    {1440, "90 40 64"},
                                    {1920, "80 40 00"}})}),
                   1,
                   {0, 1.25, 1.75}},
        // Tempo, time and key signature at tick 0, a bar's rest before the first note.
        TimingCase{"SignaturesAtTickZeroFormat0",
                   SmfFile(0, 480,
                           {Events({{0, k60},
                                    {0, kTimeSignature},
                                    {0, kKeySignature},
                                    {1920, "90 3C 64"},
                                    {2400, "80 3C 00"},
                                    {2400, "90 3E 64"},
                                    {2880, "80 3E 00"}})}),
                   1,
                   {4.0, 5.0}},
        TimingCase{"SignaturesAtTickZeroFormat1",
                   SmfFile(1, 480,
                           {Events({{0, k60}, {0, kTimeSignature}, {0, kKeySignature}}),
                            Events({{0, kKeySignature}, {1920, "90 3C 64"}, {2400, "80 3C 00"}})}),
                   2,
                   {4.0}},
        // Three changes inside one rest.
        TimingCase{
            "SeveralChangesInOneRest",
            SmfFile(1, 480, {Events({{0, k120}, {600, k60}, {720, k240}, {840, k30}}), Events(kThreeNotes)}),
            2,
            {0, 1.4375, 3.4375}},
        // A change inside a note: the note lasts as long as the file has it.
        TimingCase{"AChangeInsideANote",
                   SmfFile(1, 480,
                           {Events({{0, k120}, {240, k60}}), Events({{0, "90 3C 64"},
                                                                     {480, "80 3C 00"},
                                                                     {480, "90 3E 64"},
                                                                     {960, "80 3E 00"},
                                                                     {960, "90 40 64"},
                                                                     {1440, "80 40 00"}})}),
                   2,
                   {0, 0.75, 1.75}},
        // Changes where a note ends and where the next one begins, in the note track itself, read
        // after the note on.
        TimingCase{"OwnChangesAfterTheNoteOn",
                   SmfFile(0, 480,
                           {Events({{0, "90 3C 64"},
                                    {0, k60},
                                    {480, "80 3C 00"},
                                    {480, k120},
                                    {960, "90 3E 64"},
                                    {960, k240},
                                    {1440, "80 3E 00"}})}),
                   1,
                   {0, 1.5}},
        // Before the conductor's first tempo event the file plays at 120.
        TimingCase{"FirstTempoEventAfterTheStart",
                   SmfFile(1, 480, {Events({{960, k60}}), Events(kThreeNotes)}),
                   2,
                   {0, 1.0, 2.0}},
        // Lengths of odd file ticks at division 960 (two editor ticks each).
        TimingCase{"OddTicksAtDivision960",
                   SmfFile(1, 960,
                           {Events({{0, k120}}), Events({{0, "90 3C 64"},
                                                         {481, "80 3C 00"},
                                                         {481, "90 3E 64"},
                                                         {963, "80 3E 00"},
                                                         {963, "90 40 64"},
                                                         {1445, "80 40 00"},
                                                         {1927, "90 3C 64"},
                                                         {2409, "80 3C 00"}})}),
                   2,
                   {0, 481 / 1920.0, 963 / 1920.0, 1927 / 1920.0}},
        // A tempo beyond what a song keeps: sung at the file's times all the same.
        TimingCase{"Tempo1000",
                   SmfFile(1, 480, {Events({{0, k1000}, {960, k120}}), Events(kThreeNotes)}),
                   2,
                   {0, 0.12, 0.62}}),
    [](const auto& info) { return std::string(info.param.name); });

// A song whose rests and notes carry tempo options is sung at the same times after export and import.
TEST_F(SmfImportTest, AnExportedSongIsSungAtTheSameTimes) {
    const SmfTestTools::TempoSong made = SmfTestTools::RandomTempoSong(300, 55202612);
    const QString path = dir.filePath("song.mid");
    SmfExport::WriteSmfFile(120, {"@set tempo=120"}, made.Lengs, made.Words, made.Notes, made.Datas, path,
                            {});
    Song song;
    float tempo = 120;
    ASSERT_GT(Import(path, 2, song, tempo), 0);
    SmfTestTools::ExpectSameTimes(
        SmfTestTools::NoteStarts(song.Lengs, song.Words, song.Datas, song.count, tempo),
        SmfTestTools::NoteStarts(made.Lengs, made.Words, made.Datas, made.Lengs.size(), 120));
}

// Tempo changes land where their elements start in the voice track, also after lengths that are no
// multiple of 4: half a file tick lost per note must not carry a rest's change into the next note.
TEST_F(SmfImportTest, ATempoChangeAfterUnevenLengthsStaysOnItsRest) {
    QList<qint32> lengs(100, 1922);
    QStringList words(100, "a"), datas(100);
    lengs << 160 << 1920;
    words << "R"
          << "b";
    datas << "\t\t\t\t\ttempo=60" << QString();
    const QString path = dir.filePath("song.mid");
    SmfExport::WriteSmfFile(120, {}, lengs, words, QList<qint32>(102, 36), datas, path, {});
    Song song;
    float tempo = 120;
    ASSERT_EQ(Import(path, 2, song, tempo), 102);
    EXPECT_EQ(song.Elements().mid(100),
              (QStringList{"36|R|160|\t\t\t\t\ttempo=60.00", "36|b|1920|\t100\t0\t\t\t"}));
}

// mido writes a note-off as a note-on of velocity 0 under the status before it, as most sequencers do.
TEST_F(SmfImportTest, ASongWrittenWithRunningStatusByMidoReadsBack) {
    SKIP_WITHOUT_PYTHON_MODULE("mido");
    const QString path = dir.filePath("mido.mid");
    SmfTestTools::MidoWrite(QStringLiteral(R"({"type": 1, "division": 480, "tracks": [
        [{"type": "set_tempo", "tempo": 600000, "time": 0}],
        [{"type": "track_name", "name": "歌", "time": 0},
         {"type": "lyrics", "text": "さ", "time": 0},
         {"type": "note_on", "note": 60, "velocity": 100, "time": 0},
         {"type": "note_on", "note": 60, "velocity": 0, "time": 480},
         {"type": "lyrics", "text": "くら", "time": 0},
         {"type": "note_on", "note": 62, "velocity": 90, "time": 0},
         {"type": "note_on", "note": 62, "velocity": 0, "time": 240}]]})")
                                .toUtf8(),
                            path);
    ASSERT_TRUE(SmfTestTools::ReadFile(path).contains(Hex("83 60 3C 00"))) << "no running status written";

    SmfTestTools::MessageCapture capture;
    Song song;
    float tempo = 120;
    EXPECT_EQ(Import(path, 2, song, tempo), 2);
    EXPECT_EQ(tempo, 100.0f);
    EXPECT_EQ(song.Elements(), (QStringList{QStringLiteral("36|さ|1920|\t100\t0\t\t\ttempo=100.00"),
                                            QStringLiteral("38|くら|960|\t100\t0\t\t\t")}));
    EXPECT_TRUE(capture.messages.isEmpty());
}

// Every cut of a file and stray bytes in it end in a result or a run-time error, never worse.
TEST_F(SmfImportTest, DamagedFilesEndInAResultOrAnError) {
    const QString source = dir.filePath("song.mid");
    SmfExport::WriteSmfFile(120, {"@set tempo=120"}, {1922, 1000, 1921}, {"あ", "R", "か"}, {36, 36, 40},
                            {"30\t\t\t\t\ttempo=130", QString(), "\t\t\t0Q130 10 20 30 40\t\t"}, source, {});
    const QByteArray whole = SmfTestTools::ReadFile(source);
    SmfTestTools::MessageCapture capture;
    auto tryAll = [&](const QByteArray& bytes) {
        const QString path = Write(bytes, "damaged.mid");
        for (qint16 track : {1, 2}) {
            try {
                SmfImport::ListSmfTracks(path);
                Song song;
                float tempo = 120;
                Import(path, track, song, tempo);
                EXPECT_EQ(song.count, song.Words.size());
            } catch (const RuntimeError&) {
            }
        }
    };
    for (qsizetype n = 0; n < whole.size(); ++n) tryAll(whole.left(n));
    for (qsizetype i = 14; i < whole.size(); i += 3) {
        QByteArray bytes = whole;
        bytes[i] = char(0xFF - quint8(bytes[i]));
        tryAll(bytes);
    }
}

}  // namespace
