// The import and append commands: each reader appends as one undo step, imports replace the song
// only once the file has been read, and files that add nothing leave the project unmodified.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "../core/FakeWindowHost.h"
#include "../support/TestFiles.h"
#include "Conventions.h"
#include "ErrorTrap.h"
#include "GlobalSettings.h"
#include "NoteConv.h"
#include "OtoSettings.h"
#include "ProjectImport.h"
#include "RuntimeError.h"
#include "SmfExport.h"
#include "SmfTestTools.h"
#include "SongModel.h"
#include "SongScript.h"

namespace {

const QString kBadFormat = QStringLiteral("ファイル形式が正しくありません。");
const QString kNothingAdded = QStringLiteral("追加できるノートがありませんでした。");
const QString kNoNotesInTrack = QStringLiteral("選択したトラックにはノートがありません。");

// Track events at 480 ticks a quarter: tempos of 90, 100 and 120 at tick 0 and of 90 two quarters in,
// two quarter notes two quarters apart, a track without events, and the end of a track.
const char* const kTempo90 = "00 FF 51 03 0A 2C 2A ";
const char* const kTempo100 = "00 FF 51 03 09 27 C0 ";
const char* const kTempo120 = "00 FF 51 03 07 A1 20 ";
const char* const kTempo90Late = "87 40 FF 51 03 0A 2C 2A ";
const char* const kTwoNotes = "00 90 3C 64 83 60 80 3C 00 83 60 90 3E 64 83 60 80 3E 00 ";
const char* const kEnd = "00 FF 2F 00";

struct Note {
    QString lyric;
    qint32 note;
    qint32 length;
    bool operator==(const Note&) const = default;
};

class ProjectImportTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        GlobalSettings::ResetToStart();
        OtoSettings::ResetVoiceIndex();
        ErrorTrap::SetMessageSink([this](const QString& text, const QString&) { errors << text; });
        SetSong({{"a", 30, 480}, {"i", 31, 480}, {"u", 32, 480}, {"e", 33, 480}, {"o", 34, 480}});
        song.ProjectName = "mine";
        song.OutFile = "mine.wav";
        song.Tempo = 100;
        song.SetModified(false);
    }
    void TearDown() override {
        ErrorTrap::SetMessageSink({});
        GlobalSettings::ResetToStart();
    }

    QString Path(const QString& name) const { return dir.filePath(name); }

    void SetSong(const QList<Note>& notes) {
        song.ClearSong();
        for (const Note& n : notes) {
            qint32 at = song.NoteCount;
            song.InsertToneOrRaise(at, n.length, n.lyric, n.note, false);
        }
        song.SelStart = song.SelEnd = 0;
        song.ClearHistory();
    }

    static QList<Note> Notes(const SongModel& s) {
        QList<Note> notes;
        for (qint32 i = 0; i < s.NoteCount; ++i) notes << Note{s.Words[i], s.Notes[i], s.Lengs[i]};
        return notes;
    }

    static SongState Arrays(const QList<Note>& notes) {
        SongState s;
        for (const Note& n : notes) {
            s.Lengs << n.length;
            s.Notes << n.note;
            s.Words << n.lyric;
            s.Datas << QString();
        }
        return s;
    }

    // A song script, an SMF (also read as an old project) and a render batch, each of the notes given.
    QString WriteScript(const QString& name, const QList<Note>& notes) const {
        const SongState s = Arrays(notes);
        NoteMan::WriteSongScript(Path(name), "other", "/nowhere", "x.wav", "x.cache", "t1", "t2", "Z", 90,
                                 true, s.Lengs, s.Words, s.Notes, s.Datas);
        return Path(name);
    }
    QString WriteSmf(const QString& name, const QList<Note>& notes, float tempo) const {
        const SongState s = Arrays(notes);
        SmfExport::WriteSmfFile(tempo, {"@rem project=other"}, s.Lengs, s.Words, s.Notes, s.Datas, Path(name),
                                "");
        return Path(name);
    }
    QString WriteBatch(const QString& name, const QList<Note>& notes) const {
        QString text = "@set tempo=120\r\n";
        for (const Note& n : notes) {
            text += "@set params=100 100 \r\ncall %helper% \"%oto%\\" + n.lyric + ".wav\" " +
                    NoteConv::NoteNumberToName(n.note) + " " + QString::number(n.length / 4) +
                    "@120.00+.0 0 0 0 0 0 0\r\n";
        }
        TestFiles::Write(Path(name), text.toUtf8());
        return Path(name);
    }

    // A VSQ file of one note per event, at the ticks of eventList.
    QString WriteVsq(const QString& name, const QStringList& eventList) const {
        QString text = "[EventList]\n" + eventList.join('\n') + "\n[ID#0000]\nType=Singer\n";
        for (qsizetype k = 1; k + 1 < eventList.size(); ++k)
            text += QStringLiteral("[ID#%1]\nType=Anote\nLength=480\nNote#=60\n").arg(k, 4, 10, QChar('0'));
        TestFiles::Write(Path(name), SmfTestTools::VsqFile({"0 500000"}, text));
        return Path(name);
    }
    // Events near 5 * 10^8 ticks: rests of about 2 * 10^9 editor ticks.
    QString FarApartVsq() const {
        return WriteVsq("apart.vsq", {"0=ID#0000", "1920=ID#0001", "500000000=ID#0002", "1000000000=ID#0003",
                                      "1000000480=EOS"});
    }
    // An SMF of a tempo track and one note track of the given event bytes.
    QString WriteTrack(const QString& name, int division, const char* events) const {
        TestFiles::Write(Path(name), SmfTestTools::SmfFile(
                                         1, division,
                                         {SmfTestTools::Hex("00 FF 51 03 07 A1 20 00 FF 2F 00"),
                                          SmfTestTools::Hex(events) + SmfTestTools::Hex("00 FF 2F 00")}));
        return Path(name);
    }

    // An SMF of the given format whose tracks hold the given event bytes, each ended.
    QString WriteTracks(const QString& name, int format, const QList<QByteArray>& tracks) const {
        QList<QByteArray> chunks;
        for (const QByteArray& events : tracks) chunks << SmfTestTools::Hex(events + kEnd);
        TestFiles::Write(Path(name), SmfTestTools::SmfFile(format, 480, chunks));
        return Path(name);
    }

    // A chooser that records the lists it was shown, and the rows it opened on, and answers with answer.
    ProjectImport::TrackChooser Chooser(qint16 answer) {
        return [this, answer](const QStringList& tracks, int row) {
            shownTracks << tracks;
            shownRows << row;
            return answer;
        };
    }
    // After an append to the song of SetUp, which was state: the song keeps its tempo and its notes' times,
    // the first new element carries firstTempo and the new notes begin at starts (seconds after the song's
    // end); undo gives state back whole, redo the new elements.
    void ExpectAppendedAtTheirOwnTimes(const SongState& state, const QString& firstTempo,
                                       const QList<double>& starts, const char* what) {
        const auto at = [](const SongState& s, qsizetype count, qsizetype from = 0) {
            return SmfTestTools::NoteStarts(s.Lengs, s.Words, s.Datas, count, 100, from);
        };
        const SongState appended = song.Snapshot();
        ASSERT_GT(song.NoteCount, 5) << what;
        EXPECT_EQ(song.Tempo, 100.0f) << what;
        EXPECT_EQ(host.tempoText, "") << what;
        EXPECT_EQ(song.Lengs.mid(0, 5), state.Lengs.mid(0, 5)) << what;
        EXPECT_EQ(song.Datas.mid(0, 5), state.Datas.mid(0, 5)) << what;
        EXPECT_EQ(at(appended, 5), at(state, 5)) << what;
        EXPECT_EQ(NoteMan::GetNoteOption(song.Datas[5], "tempo"), firstTempo) << what;
        const QList<double> added = at(appended, song.NoteCount, 5);
        ASSERT_EQ(added.size(), starts.size()) << what;
        for (qsizetype i = 0; i < added.size(); ++i) EXPECT_NEAR(added[i], starts[i], 0.001) << what;

        song.Undo();
        EXPECT_EQ(song.Snapshot(), state) << what;
        EXPECT_EQ(song.Tempo, 100.0f) << what;
        song.Redo();
        EXPECT_EQ(song.Snapshot(), appended) << what;
    }
    std::function<void()> Reset() {
        return [this] {
            ++resets;
            song.ClearSong();
            song.ProjectName = "新規プロジェクト";
            song.Tempo = 120;
            song.ClearHistory();
        };
    }

    QTemporaryDir dir;
    FakeWindowHost host;
    SongModel song{host};
    QStringList errors;
    QList<QStringList> shownTracks;
    QList<int> shownRows;
    int resets = 0;
};

TEST_F(ProjectImportTest, EachReaderAppendsAsOneUndoStepAndSelectsTheNewNotes) {
    const QList<Note> three{{"ka", 36, 1920}, {"ki", 38, 960}, {"ku", 40, 480}};
    struct Case {
        const char* what;
        QString path;
        int tracksShown;
    } cases[] = {
        {"song script", WriteScript("add.vos", three), 0},
        {"song script, extension in capitals", WriteScript("ADD.VOS", three), 0},
        {"SMF", WriteSmf("add.mid", three, 150), 1},
        {"old project: its note track without asking", WriteSmf("add.wsq", three, 150), 0},
        {"render batch", WriteBatch("add.bat", three), 0},
    };
    for (const Case& c : cases) {
        SetUp();
        shownTracks.clear();
        const QList<Note> before = Notes(song);
        const SongState state = song.Snapshot();

        ProjectImport::AppendFile(song, host, c.path, Chooser(2));
        EXPECT_EQ(Notes(song), before + three) << c.what;
        EXPECT_EQ(song.SelStart, 5) << c.what;
        EXPECT_EQ(song.SelEnd, 7) << c.what;
        EXPECT_EQ(song.Tempo, 100.0f) << c.what;
        EXPECT_EQ(song.ProjectName, "mine") << c.what;
        EXPECT_TRUE(song.Modified) << c.what;
        EXPECT_EQ(shownTracks, QList<QStringList>(c.tracksShown, {"1: Control", "2: Voice A"})) << c.what;
        EXPECT_EQ(host.menus[EditMenuItem::Undo].caption, "追加で読込を元に戻す(&U)") << c.what;
        EXPECT_TRUE(host.messages.isEmpty()) << c.what;

        song.Undo();
        EXPECT_EQ(song.Snapshot(), state) << c.what;
        song.Redo();
        EXPECT_EQ(Notes(song), before + three) << c.what;
    }
    EXPECT_EQ(host.tempoText, "");
}

// A song script written as UTF-8 (a lyric CP932 cannot hold) appends its notes as they were saved.
TEST_F(ProjectImportTest, AUtf8SongScriptAppendsItsLyricsUnchanged) {
    const QList<Note> two{{"é", 36, 1920}, {"😀", 38, 960}};
    const QString path = WriteScript("add.vos", two);
    ASSERT_TRUE(TestFiles::Read(path).startsWith("\xEF\xBB\xBF"));
    const QList<Note> before = Notes(song);
    ProjectImport::AppendFile(song, host, path, Chooser(2));
    EXPECT_EQ(Notes(song), before + two);
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_F(ProjectImportTest, AFileThatAddsNothingLeavesTheProjectUnmodified) {
    TestFiles::Write(Path("song.vsq"), "MThd");
    TestFiles::Write(Path("stray.mid"), SmfTestTools::SmfFile(1, 480,
                                                              {SmfTestTools::Hex("00 3C 64 00 FF 2F 00"),
                                                               SmfTestTools::Hex("00 FF 2F 00")}));
    TestFiles::Write(Path("bad.mid"), "not a MIDI file");
    TestFiles::Write(Path("early.bat"),
                     "@set params=100 100 \r\ncall %helper% \"%oto%\\a.wav\" C4 500 0 0 0 0 0 0\r\n");
    struct Case {
        const char* what;
        QString path;
        qint16 track;
        QStringList messages;
        int errors;
    } cases[] = {
        {"a VSQ file goes to the render batch reader", Path("song.vsq"), 1, {kNothingAdded}, 0},
        {"a song script without notes", WriteScript("empty.vos", {}), 1, {kNothingAdded}, 0},
        {"a file that is no SMF", Path("bad.mid"), 1, {kBadFormat}, 0},
        {"a track the reader refuses", Path("stray.mid"), 1, {kBadFormat}, 0},
        {"the track choice cancelled", WriteSmf("x.mid", {{"ka", 36, 480}}, 120), -1, {}, 0},
        {"no track chosen", WriteSmf("y.mid", {{"ka", 36, 480}}, 120), 0, {}, 0},
        {"a batch whose reading fails", Path("early.bat"), 1, {}, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        host.messages.clear();
        errors.clear();
        const SongState state = song.Snapshot();
        ProjectImport::AppendFile(song, host, c.path, Chooser(c.track));
        EXPECT_EQ(host.messages, c.messages) << c.what;
        EXPECT_EQ(errors.size(), c.errors) << c.what;
        EXPECT_EQ(song.Snapshot(), state) << c.what;
        EXPECT_FALSE(song.Modified) << c.what;
        EXPECT_EQ(song.History.Count(), 0) << c.what;
    }
}

TEST_F(ProjectImportTest, ASongScriptErrorLeavesTheSongAsItWas) {
    // A settings section after a note makes its line without "=" an error once the note is stored.
    TestFiles::Write(Path("broken.vos"),
                     "[#SETTING]\r\n[#0000]\r\nLength=480\r\nLyric=ka\r\n[#0001]\r\n[#SETTING]\r\nTempo\r\n[#"
                     "TRACKEND]\r\n");
    const SongState state = song.Snapshot();
    EXPECT_THROW(ProjectImport::AppendFile(song, host, Path("broken.vos"), Chooser(1)), RuntimeError);
    EXPECT_EQ(song.Snapshot(), state);
    EXPECT_EQ(song.History.Count(), 0);
}

// A song script that would take the song past the roll's 32,735 beats is refused whole with the format
// message; one that reaches them exactly is appended.
TEST_F(ProjectImportTest, ASongScriptTakingTheSongPastTheRollIsRefused) {
    // Four notes of the longest length a song script keeps, and the rest of the roll after the song's
    // five notes of 480 ticks.
    const auto script = [&](const QString& name, qint32 last) {
        const qint32 longest = 3455999 * 4;
        return WriteScript(name, QList<Note>(4, Note{"ka", 36, longest}) << Note{"ki", 36, last});
    };
    const qint32 rest = 32735 * 1920 - 5 * 480 - 4 * 3455999 * 4;
    const QString fits = script("fits.vos", rest), past = script("past.vos", rest + 4);
    const SongState state = song.Snapshot();
    ProjectImport::AppendFile(song, host, past, Chooser(1));
    EXPECT_EQ(host.messages, QStringList{kBadFormat});
    EXPECT_EQ(song.Snapshot(), state);
    EXPECT_EQ(song.History.Count(), 0);
    EXPECT_FALSE(song.Modified);

    host.messages.clear();
    ProjectImport::AppendFile(song, host, fits, Chooser(1));
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_EQ(song.NoteCount, 10);
}

TEST_F(ProjectImportTest, ImportReplacesTheProjectOnlyOnceTheFileIsRead) {
    const QList<Note> two{{"ka", 36, 1920}, {"ki", 38, 960}};
    TestFiles::Write(Path("bad.mid"), "not a MIDI file");
    TestFiles::Write(Path("song.vsq"), "MThd");
    TestFiles::Write(Path("stray.mid"), SmfTestTools::SmfFile(1, 480,
                                                              {SmfTestTools::Hex("00 3C 64 00 FF 2F 00"),
                                                               SmfTestTools::Hex("00 FF 2F 00")}));
    struct Case {
        const char* what;
        QString path;
        qint16 track;
        QStringList messages;
        QList<Note> notes;  // empty with resets 0: the song as it was
        int resets;
        QString name;
        float tempo;
    } cases[] = {
        {"an SMF named after its file", WriteSmf("My Song.mid", two, 150), 2, {}, two, 1, "My Song", 150},
        // A typed "x.midi" is none of the three: the user is told and keeps the song.
        {"an unknown extension", WriteSmf("x.midi", two, 150), 2, {kBadFormat}, {}, 0, "mine", 100},
        {"no extension", Path("notes"), 2, {kBadFormat}, {}, 0, "mine", 100},
        {"the track choice cancelled", WriteSmf("c.mid", two, 150), -1, {}, {}, 0, "mine", 100},
        {"a file that is no SMF", Path("bad.mid"), 2, {kBadFormat}, {}, 0, "mine", 100},
        {"a VSQ file that is no SMF", Path("song.vsq"), 2, {kBadFormat}, {}, 0, "mine", 100},
        // A data byte where a status belongs, with none to repeat: one message, not one per reading.
        {"a track the reader refuses", Path("stray.mid"), 2, {kBadFormat}, {}, 0, "mine", 100},
        // Lengths and ticks beyond what a song holds are refused before anything is reset.
        {"VSQ events far apart", FarApartVsq(), 2, {kBadFormat}, {}, 0, "mine", 100},
        {"a VSQ event tick of 10^11",
         WriteVsq("far.vsq", {"0=ID#0000", "100000000000=ID#0001", "100000000480=EOS"}),
         2,
         {kBadFormat},
         {},
         0,
         "mine",
         100},
        {"an SMF rest longer than a song keeps",
         WriteTrack("long.mid", 480, "00 90 3C 64 83 60 80 3C 00 FF FF FF 7F 90 3C 64 83 60 80 3C 00"),
         2,
         {kBadFormat},
         {},
         0,
         "mine",
         100},
        // Five rests of 13.6 million ticks: each one a song script keeps, together longer than the
        // roll can show.
        {"SMF rests that fit one by one but not together",
         WriteTrack("apart.mid", 480,
                    "81 CF C2 40 90 3C 64 83 60 80 3C 00 81 CF C2 40 90 3C 64 83 60 80 3C 00 "
                    "81 CF C2 40 90 3C 64 83 60 80 3C 00 81 CF C2 40 90 3C 64 83 60 80 3C 00 "
                    "81 CF C2 40 90 3C 64 83 60 80 3C 00"),
         2,
         {kBadFormat},
         {},
         0,
         "mine",
         100},
        {"SMF ticks past 32 bits",
         WriteTrack("ticks.mid", 480, "87 FF FF FF 7F 90 3C 64 87 FF FF FF 7F 80 3C 00"),
         2,
         {kBadFormat},
         {},
         0,
         "mine",
         100},
    };
    for (const Case& c : cases) {
        SetUp();
        resets = 0;
        host.messages.clear();
        host.tempoText.clear();
        const SongState state = song.Snapshot();
        ProjectImport::ImportSequence(song, host, c.path, Chooser(c.track), Reset());
        EXPECT_EQ(resets, c.resets) << c.what;
        EXPECT_EQ(host.messages, c.messages) << c.what;
        EXPECT_EQ(song.ProjectName, c.name) << c.what;
        EXPECT_EQ(song.Tempo, c.tempo) << c.what;
        if (c.resets == 0) {
            EXPECT_EQ(song.Snapshot(), state) << c.what;
            EXPECT_FALSE(song.Modified) << c.what;
            continue;
        }
        EXPECT_EQ(Notes(song), c.notes) << c.what;
        EXPECT_EQ(song.OutFile, c.notes.isEmpty() ? "mine.wav" : c.name) << c.what;
        EXPECT_EQ(host.tempoText, Conventions::Format(c.tempo, "0.00")) << c.what;
        EXPECT_TRUE(song.Modified) << c.what;
        EXPECT_EQ(song.History.Count(), 0) << c.what;
    }
}

// A tempo of 1,000 comes in as one a song script keeps: the imported song is sung at the file's times,
// and at the same times once saved and opened again.
TEST_F(ProjectImportTest, AFastImportIsSungAtTheSameTimesOnceSavedAndReopened) {
    const QByteArray notes = SmfTestTools::Hex(
        "00 90 3C 64 83 60 80 3C 00 83 60 90 3E 64 83 60 80 3E 00 00 90 40 64 83 60 80 40 00 00 FF 2F 00");
    TestFiles::Write(
        Path("fast.mid"),
        SmfTestTools::SmfFile(1, 480, {SmfTestTools::Hex("00 FF 51 03 00 EA 60 00 FF 2F 00"), notes}));
    QString vsq =
        "[EventList]\n0=ID#0000\n1920=ID#0001\n2880=ID#0002\n3360=ID#0003\n3840=EOS\n"
        "[ID#0000]\nType=Singer\n";
    for (int k = 1; k <= 3; ++k) {
        vsq += QStringLiteral("[ID#%1]\nType=Anote\nLength=480\nNote#=60\nLyricHandle=h#%1\n")
                   .arg(k, 4, 10, QChar('0'));
    }
    for (int k = 1; k <= 3; ++k)
        vsq += QStringLiteral("[h#%1]\nL0=\"a\",\"a\",0,64,0,0\n").arg(k, 4, 10, QChar('0'));
    TestFiles::Write(Path("fast.vsq"), SmfTestTools::VsqFile({"0 60000"}, vsq));
    const struct {
        const char* name;
        QList<double> starts;  // the file's times: 16 ticks a second
    } cases[] = {{"fast.mid", {0, 0.12, 0.18}}, {"fast.vsq", {0.24, 0.36, 0.42}}};
    for (const auto& c : cases) {
        SetUp();
        ProjectImport::ImportSequence(song, host, Path(c.name), Chooser(2), Reset());
        ASSERT_GT(song.NoteCount, 0) << c.name;
        EXPECT_EQ(song.Tempo, 600.0f) << c.name;
        const auto starts = [](const SongModel& s) {
            return SmfTestTools::NoteStarts(s.Lengs, s.Words, s.Datas, s.NoteCount, s.Tempo);
        };
        const QList<double> imported = starts(song);
        ASSERT_EQ(imported.size(), c.starts.size()) << c.name;
        for (qsizetype i = 0; i < imported.size(); ++i)
            EXPECT_NEAR(imported[i], c.starts[i], 0.001) << c.name;

        NoteMan::WriteSongScript(Path("fast.vos"), song.ProjectName, "", "", "", "", "", "", song.Tempo,
                                 false, song.Lengs, song.Words, song.Notes, song.Datas);
        SongModel reopened{host};
        QString name, voice, out, cache, tool1, tool2, flags;
        bool mode2 = false;
        qint32 start = 0;
        reopened.NoteCount = NoteMan::ReadSongScript(Path("fast.vos"), name, voice, out, cache, tool1, tool2,
                                                     flags, reopened.Tempo, mode2, start, reopened.Lengs,
                                                     reopened.Words, reopened.Notes, reopened.Datas);
        EXPECT_EQ(starts(reopened), imported) << c.name;
    }
}

TEST_F(ProjectImportTest, AMissingFileIsAnErrorBeforeAnythingChanges) {
    const SongState state = song.Snapshot();
    EXPECT_THROW(ProjectImport::ImportSequence(song, host, Path("gone.mid"), Chooser(2), Reset()),
                 RuntimeError);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(song.Snapshot(), state);
}

// The track list opens on the first track that holds a note, so Return alone imports the voice of a
// file whose first track is its conductor.
TEST_F(ProjectImportTest, TheTrackListOpensOnTheFirstTrackThatHoldsANote) {
    const struct {
        const char* what;
        int format;
        QList<QByteArray> tracks;
        int row;
    } cases[] = {
        {"a conductor, then the voice", 1, {kTempo90, kTwoNotes}, 1},
        {"one track", 0, {QByteArray(kTempo90) + kTwoNotes}, 0},
        {"a conductor, a track without events, then the voice", 1, {kTempo90, "", kTwoNotes}, 2},
        {"no track with a note", 1, {kTempo90, "00 FF 01 01 61 "}, 0},
        {"note-ons of velocity 0 and note-offs are no notes", 1, {"00 90 3C 00 00 80 3E 40 ", kTwoNotes}, 1},
        {"a conductor, then two voices", 1, {kTempo90, kTwoNotes, kTwoNotes}, 1},
    };
    for (const auto& c : cases) {
        shownRows.clear();
        ProjectImport::ImportSequence(song, host, WriteTracks("layout.mid", c.format, c.tracks), Chooser(-1),
                                      Reset());
        EXPECT_EQ(shownRows, QList<int>{c.row}) << c.what;
        shownRows.clear();
        ProjectImport::AppendFile(song, host, Path("layout.mid"), Chooser(-1));
        EXPECT_EQ(shownRows, QList<int>{c.row}) << c.what;
    }
    // A VSQ of three tracks opens on its first voice, whose notes are text.
    QByteArray vsq = SmfTestTools::VsqFile({"0 500000"}, "[EventList]\n0=ID#0000\n");
    const QByteArray voice = vsq.mid(vsq.lastIndexOf("MTrk"));
    vsq[11] = 3;
    TestFiles::Write(Path("three.vsq"), vsq + voice);
    shownRows.clear();
    ProjectImport::ImportSequence(song, host, Path("three.vsq"), Chooser(-1), Reset());
    EXPECT_EQ(shownRows, QList<int>{1});
}

// A track without a note says so and leaves the song, its title, tempo, modified mark and undo: also
// one of rests alone, an SMF track of a note-off with no note-on, or a VSQ voice holding only its singer.
TEST_F(ProjectImportTest, ImportingATrackWithoutANoteLeavesTheSong) {
    const QString conductor = WriteTracks("conductor.mid", 1, {kTempo90, "", kTwoNotes});
    const QString rests = WriteTracks("rests.mid", 1, {kTempo90, "83 60 80 3C 00 "});
    // A voice with a note, then one holding its singer alone, a measure before the end of its list.
    const auto voice = [](const QString& text) {
        return SmfTestTools::TrackBodies(SmfTestTools::VsqFile({"0 500000"}, text)).value(1);
    };
    const QList<QByteArray> tracks{
        SmfTestTools::TrackBodies(SmfTestTools::VsqFile({"0 500000"}, {})).value(0),
        voice("[EventList]\n0=ID#0000\n1920=ID#0001\n2400=EOS\n[ID#0000]\nType=Singer\n"
              "[ID#0001]\nType=Anote\nLength=480\nNote#=60\nLyricHandle=h#0001\n"
              "[h#0001]\nL0=\"a\",\"a\",0,64,0,0\n"),
        voice("[EventList]\n0=ID#0000\n1920=EOS\n[ID#0000]\nType=Singer\nIconHandle=h#0000\n"
              "[h#0000]\nIconID=$07010000\n")};
    TestFiles::Write(Path("three.vsq"), SmfTestTools::SmfFile(1, 480, tracks));
    const struct {
        const char* what;
        QString path;
        qint16 track;
    } cases[] = {
        {"the conductor", conductor, 1},
        {"a track without events", conductor, 2},
        {"an SMF track of a rest alone", rests, 2},
        {"a VSQ voice holding only its singer", Path("three.vsq"), 3},
    };
    for (const auto& c : cases) {
        SetUp();
        song.PushHistory("DEL\t0\t0", "\r\n" + song.NoteHistoryLine("INS", 0), "edit");
        song.SetModified(true);
        host.messages.clear();
        host.tempoText.clear();
        resets = 0;
        const SongState state = song.Snapshot();
        ProjectImport::ImportSequence(song, host, c.path, Chooser(c.track), Reset());
        EXPECT_EQ(host.messages, QStringList{kNoNotesInTrack}) << c.what;
        EXPECT_EQ(resets, 0) << c.what;
        EXPECT_EQ(song.Snapshot(), state) << c.what;
        EXPECT_EQ(song.ProjectName, "mine") << c.what;
        EXPECT_EQ(song.Tempo, 100.0f) << c.what;
        EXPECT_EQ(host.tempoText, "") << c.what;
        EXPECT_TRUE(song.Modified) << c.what;
        EXPECT_EQ(song.History.Count(), 1) << c.what;
    }
    // The voice with the note, chosen in the same file, is read.
    ProjectImport::ImportSequence(song, host, Path("three.vsq"), Chooser(2), Reset());
    EXPECT_EQ(song.ProjectName, "three");
    EXPECT_EQ(Notes(song).value(1), (Note{"a", 36, 1920}));
}

// An appended file leaves the song's tempo and the times of the notes there; its own notes carry the
// tempo they are sung at from the first one on and come at the file's times after the song's end (at
// 120 before the file's first tempo event). Undo gives the song back whole.
TEST_F(ProjectImportTest, AnAppendedSmfKeepsTheSongsTempoAndTimes) {
    const struct {
        const char* what;
        int format;
        QList<QByteArray> tracks;
        QString lastOption;    // the tempo option of the song's last note
        QString firstTempo;    // the tempo option of the first appended element
        QList<double> starts;  // seconds after the song's end
    } cases[] = {
        {"format 0 at 90", 0, {QByteArray(kTempo90) + kTwoNotes}, "", "90.00", {0, 4 / 3.0}},
        {"format 1 at 90", 1, {kTempo90, kTwoNotes}, "", "90.00", {0, 4 / 3.0}},
        {"format 1 at the song's tempo after a note at another",
         1,
         {kTempo100, kTwoNotes},
         "150",
         "100.00",
         {0, 1.2}},
        {"format 1 at 120 into a song at 150", 1, {kTempo120, kTwoNotes}, "150", "120.00", {0, 1.0}},
        {"format 1, its first tempo event after a note",
         1,
         {kTempo90Late, kTwoNotes},
         "",
         "120.00",
         {0, 1.0}},
        {"format 0, its first tempo event after a note",
         0,
         {QByteArray(kTwoNotes).replace("83 60 90", "83 60 FF 51 03 0A 2C 2A 00 90")},
         "",
         "120.00",
         {0, 1.0}},
        // Too short for a rest, the gap goes onto the first appended note, not onto the song's last.
        {"a first note five ticks in",
         1,
         {kTempo90, QByteArray(kTwoNotes).replace(0, 2, "05")},
         "",
         "90.00",
         {0, 965 / 720.0}},
    };
    for (const auto& c : cases) {
        SetUp();
        if (!c.lastOption.isEmpty()) NoteMan::SetNoteOption(song.Datas[4], "tempo", c.lastOption);
        const SongState state = song.Snapshot();
        ProjectImport::AppendFile(song, host, WriteTracks("add.mid", c.format, c.tracks),
                                  Chooser(qint16(c.format + 1)));
        ExpectAppendedAtTheirOwnTimes(state, c.firstTempo, c.starts, c.what);
    }
}

// An appended song script leaves the song's tempo and the times of its notes; the script's notes come at
// the script's own times after the song's end, whatever tempo the song ends at: the first of them carries
// the script's tempo (120 where it names none, held within the 4 to 600 a song reads back) unless it has
// its own. Undo gives the song back whole.
TEST_F(ProjectImportTest, AnAppendedSongScriptIsSungAtItsOwnTempo) {
    const struct {
        const char* what;
        QString setting;       // the script's tempo line
        QString ownTempo;      // the tempo line of the script's first note
        QString lastOption;    // the tempo option of the song's last note
        QString firstTempo;    // the tempo option of the first appended note
        QList<double> starts;  // seconds after the song's end
    } cases[] = {
        {"at 90 into a song at 100", "Tempo=90.00", "", "", "90", {0, 2 / 3.0, 1}},
        {"at 90 into a song ending at 150", "Tempo=90.00", "", "150", "90", {0, 2 / 3.0, 1}},
        {"at the tempo the song ends at", "Tempo=100.00", "", "", "100", {0, 0.6, 0.9}},
        {"without a tempo of its own", "", "", "150", "120", {0, 0.5, 0.75}},
        {"its first note at a tempo of its own", "Tempo=90.00", "Tempo=60", "150", "60", {0, 1, 1.5}},
        {"faster than a song keeps", "Tempo=1000", "", "", "600", {0, 0.1, 0.15}},
        {"slower than a song keeps", "Tempo=2", "", "", "4", {0, 15, 22.5}},
    };
    for (const auto& c : cases) {
        SetUp();
        if (!c.lastOption.isEmpty()) NoteMan::SetNoteOption(song.Datas[4], "tempo", c.lastOption);
        QString text = "[#SETTING]\r\n" + c.setting + "\r\n";
        const qint32 lengths[] = {480, 240, 120};  // 1920, 960 and 480 ticks in the song
        for (int k = 0; k < 3; ++k) {
            text += QStringLiteral("[#%1]\r\nLength=%2\r\nLyric=ka\r\nNoteNum=60\r\n")
                        .arg(k, 4, 10, QChar('0'))
                        .arg(lengths[k]);
            if (k == 0 && !c.ownTempo.isEmpty()) text += c.ownTempo + "\r\n";
        }
        TestFiles::Write(Path("add.vos"), (text + "[#TRACKEND]\r\n").toUtf8());
        const SongState state = song.Snapshot();
        ProjectImport::AppendFile(song, host, Path("add.vos"), Chooser(1));
        EXPECT_EQ(song.NoteCount, 8) << c.what;
        EXPECT_EQ(NoteMan::GetNoteOption(song.Datas.value(6), "tempo"), "") << c.what;
        ExpectAppendedAtTheirOwnTimes(state, c.firstTempo, c.starts, c.what);
    }
}

// Every appended note is sung at the file's time after the song's end, whatever the file's tempo over a
// gap too short for a rest before its first note: that note takes the gap, starting at the song's end,
// and is sung at its own tempo: it carries that tempo and lasts the gap and its own time at it, not
// at the gap's. Rows: format-0 files at 480 ticks a quarter, notes from tick 9.
TEST_F(ProjectImportTest, AnAppendSingsItsNotesAtTheFilesTimesAfterTheSongsEnd) {
    using SmfTestTools::FileTempo;
    const QList<SmfTestTools::FileNote> notes{{9, 489}, {489, 969}, {969, 1449}};
    const struct {
        const char* what;
        QList<FileTempo> tempos;
        qint32 firstFrom;    // the file's tick where the song starts the first note
        QString firstTempo;  // the tempo option of the first appended note
        qint32 firstLength;  // its seconds from firstFrom at that tempo, to a multiple of 4 ticks
    } cases[] = {
        // 2.0047 s: 1924.5 ticks at 30.
        {"240 bpm over the gap, 30 at the note", {{0, 250000}, {9, 2000000}}, 0, "30.00", 1924},
        // 16.778 s: 2147.6 ticks at 4, the slowest a song keeps.
        {"2,000 bpm over the gap, the slowest a file holds at the note",
         {{0, 30000}, {9, 0xFFFFFF}},
         0,
         "4.00",
         2148},
        {"the same tempo throughout", {{0, 600000}}, 0, "100.00", 1956},
        // The gap is split where its tempo changes: the note follows a rest.
        {"a change inside the gap", {{0, 250000}, {4, 2000000}}, 9, "30.00", 1920},
    };
    for (const auto& c : cases) {
        SetUp();
        const SongState state = song.Snapshot();
        TestFiles::Write(Path("add.mid"),
                         SmfTestTools::SmfFile(
                             0, 480, {SmfTestTools::TimedEvents(c.tempos, notes) + SmfTestTools::Hex(kEnd)}));
        ProjectImport::AppendFile(song, host, Path("add.mid"), Chooser(1));
        EXPECT_EQ(song.Tempo, 100.0f) << c.what;
        EXPECT_EQ(host.tempoText, "") << c.what;
        EXPECT_EQ(song.Lengs.mid(0, 5), state.Lengs.mid(0, 5)) << c.what;
        EXPECT_EQ(song.Words.mid(0, 5), state.Words.mid(0, 5)) << c.what;
        EXPECT_EQ(song.Notes.mid(0, 5), state.Notes.mid(0, 5)) << c.what;
        EXPECT_EQ(song.Datas.mid(0, 5), state.Datas.mid(0, 5)) << c.what;
        const QList<SmfTestTools::SungStart> starts =
            SmfTestTools::SungStarts(song.Lengs, song.Words, song.Datas, song.NoteCount, song.Tempo, 5);
        ASSERT_EQ(starts.size(), notes.size()) << c.what;
        for (qsizetype i = 0; i < starts.size(); ++i) {
            const qint32 from = i == 0 ? c.firstFrom : notes[i].on;
            EXPECT_NEAR(starts[i].seconds, SmfTestTools::FileSeconds(c.tempos, 480, from), starts[i].within)
                << c.what << ": note " << i;
        }
        qint32 first = 5;
        while (first < song.NoteCount && NoteMan::IsRest(song.Words[first])) ++first;
        ASSERT_LT(first, song.NoteCount) << c.what;
        EXPECT_EQ(NoteMan::GetNoteOption(song.Datas[first], "tempo"), c.firstTempo) << c.what;
        EXPECT_EQ(song.Lengs[first], c.firstLength) << c.what;
        song.Undo();
        EXPECT_EQ(song.Snapshot(), state) << c.what;
        EXPECT_EQ(song.Tempo, 100.0f) << c.what;
    }
}

// An import takes the tempo its first element is sung at, in either format.
TEST_F(ProjectImportTest, AnImportTakesTheTempoItsFirstElementIsSungAt) {
    const struct {
        const char* what;
        int format;
        QList<QByteArray> tracks;
        QString tempo;
    } cases[] = {
        {"format 0 at 90", 0, {QByteArray(kTempo90) + kTwoNotes}, "90.00"},
        {"format 1 at 90", 1, {kTempo90, kTwoNotes}, "90.00"},
        {"format 0, its first tempo event after a note",
         0,
         {QByteArray(kTwoNotes).replace("83 60 90", "83 60 FF 51 03 0A 2C 2A 00 90")},
         "120.00"},
    };
    for (const auto& c : cases) {
        SetUp();
        ProjectImport::ImportSequence(song, host, WriteTracks("in.mid", c.format, c.tracks),
                                      Chooser(qint16(c.format + 1)), Reset());
        ASSERT_GT(song.NoteCount, 0) << c.what;
        EXPECT_EQ(host.tempoText, c.tempo) << c.what;
        EXPECT_EQ(Conventions::Format(song.Tempo, "0.00"), c.tempo) << c.what;
        EXPECT_EQ(NoteMan::GetNoteOption(song.Datas[0], "tempo"), c.tempo) << c.what;
    }
}

}  // namespace
