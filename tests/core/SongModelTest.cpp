// The song model: insertion, deletion, clipboard, lyrics, transposition, undo history and recovery file.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <map>

#include "ErrorTrap.h"
#include "FakeWindowHost.h"
#include "Fs.h"
#include "GlobalSettings.h"
#include "NoteMan.h"
#include "RuntimeError.h"
#include "SongModel.h"
#include "SongScript.h"

// Readable failure messages for whole-song comparisons.
void PrintTo(const SongState& s, std::ostream* os) {
    *os << "count " << s.NoteCount;
    // Uses value() on the other arrays so that arrays of different sizes print instead of
    // crashing. Tabs in records print as "~".
    for (qsizetype i = 0; i < s.Words.size(); ++i) {
        *os << " | " << s.Lengs.value(i) << " " << s.Words[i].toStdString() << " " << s.Notes.value(i) << " ["
            << QString(s.Datas.value(i)).replace(u'\t', u'~').toStdString() << "]";
    }
    *os << " | sizes " << s.Notes.size() << "," << s.Lengs.size() << "," << s.Datas.size();
}

namespace {

// Joins the options at the end of a note record.
const QString S = NoteMan::kItemSeparator;

// ApplyPrefixMap appends `suffix` to the lyric, FindOtoEntry looks the key up in `entries`, and
// DeleteNoteCache records the note index it was asked about.
class FakeServices : public SongServices {
public:
    QString ApplyPrefixMap(qint32, const QString& lyric) override { return lyric + suffix; }
    QStringList FindOtoEntry(const QString& key) override {
        const auto it = entries.find(key);
        // An unknown key gets seven empty fields, the same count as Entry builds.
        return it == entries.end() ? QStringList(7) : it->second;
    }
    void DeleteNoteCache(const QString&, qint32 index) override { cacheDeleted.append(index); }

    QString suffix;
    std::map<QString, QStringList> entries;
    QList<qint32> cacheDeleted;
};

// Fields 5 and 6 are the values SetLyric copies into the record's first field as "pre:overlap".
QStringList Entry(const QString& file, const QString& pre, const QString& overlap) {
    return {file, QString(), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), pre, overlap};
}

class SongModelTest : public ::testing::Test {
protected:
    // Settings are reset, and error messages go to `errors` and `errorTitles` instead of a dialog
    // so that each case can count them.
    void SetUp() override {
        GlobalSettings::ResetToStart();
        ErrorTrap::SetMessageSink([this](const QString& text, const QString& title) {
            errors.append(text);
            errorTitles.append(title);
        });
        song.ProjectName = QStringLiteral("テスト");
    }
    void TearDown() override {
        // Drops the sink and resets settings, so nothing carries over to the next test.
        ErrorTrap::SetMessageSink({});
        GlobalSettings::ResetToStart();
    }

    // Appends notes as a fresh, unmodified song with an empty history.
    void Build(const QList<std::tuple<QString, qint32, qint32>>& notes) {
        for (const auto& [lyric, note, length] : notes) {
            qint32 i = song.NoteCount;
            // i is a copy because the insert may move the index it is given.
            song.InsertToneOrRaise(i, length, lyric, note, false);
        }
        song.ClearHistory();
        song.SetModified(false);
    }
    void BuildNumbered(int count) {
        for (int i = 0; i < count; ++i) Build({{QString::number(i), 36 + i, 480}});
    }
    // Values are stored as given; a reversed pair such as (4, 0) is a valid selection.
    void Select(qint32 a, qint32 b) {
        song.SelStart = a;
        song.SelEnd = b;
    }
    // Only the tests that look at the recovery file write it (each write is flushed to disk).
    void KeepRecovery() { song.TempFolder = work.path(); }
    QByteArray Recovery() const { return Fs::ReadAll(song.RecoveryFilePath()); }
    // The song script of the song in memory, written by the song script writer itself.
    QByteArray SongAsScript() const {
        const QString path = work.path() + QStringLiteral("/expected.vos");
        NoteMan::WriteSongScript(path, song.ProjectName, song.VoiceDir, song.OutFile, song.CacheDir,
                                 song.Tool1, song.Tool2, song.Flags, song.Tempo, host.mode2, song.Lengs,
                                 song.Words, song.Notes, song.Datas);
        return Fs::ReadAll(path);
    }

    QTemporaryDir work;
    FakeWindowHost host;
    FakeServices services;
    // Declared after host and services, so both exist before the model is built with them.
    SongModel song{host, &services};
    QStringList errors, errorTitles;
};

// ---- Song arrays ----

TEST_F(SongModelTest, EmptySongKeepsOneSpareElement) {
    EXPECT_EQ(song.Words.size(), 0);
    EXPECT_EQ(song.Notes, QList<qint32>{0});
    EXPECT_EQ(song.Lengs, QList<qint32>{0});
    EXPECT_EQ(song.Datas, QStringList{QString()});
    Build({{QStringLiteral("あ"), 36, 480}});
    EXPECT_EQ(song.Notes.size(), 1);
    EXPECT_EQ(song.Words.size(), 1);
    song.ClearSong();
    EXPECT_EQ(song.NoteCount, 0);
    EXPECT_EQ(song.Notes, QList<qint32>{0});
    EXPECT_TRUE(song.Words.isEmpty());
}

// A "tempo" option applies from its note onward, and "$xtempo" is not a tempo. Indexes below 0 or
// at and past NoteCount give the song tempo, so note 6 gets 90 but index 7 gets 120.
TEST_F(SongModelTest, GetTempoFollowsTempoOptionsUpToTheNote) {
    BuildNumbered(7);
    song.Tempo = 120;
    NoteMan::SetNoteOption(song.Datas[2], QStringLiteral("tempo"), QStringLiteral("140.00"));
    NoteMan::SetNoteOption(song.Datas[5], QStringLiteral("tempo"), QStringLiteral("90.00"));
    NoteMan::SetNoteOption(song.Datas[3], QStringLiteral("$xtempo"), QStringLiteral("300"));
    const std::pair<int, float> cases[] = {{-1, 120}, {0, 120}, {1, 120}, {2, 140}, {3, 140},
                                           {4, 140},  {5, 90},  {6, 90},  {7, 120}, {100, 120}};
    for (const auto& [index, tempo] : cases) EXPECT_EQ(song.GetTempo(index), tempo) << index;
}

// ---- Insertion ----

TEST_F(SongModelTest, InsertToneBeyondTheSongAppends) {
    BuildNumbered(3);
    qint32 index = 10;
    EXPECT_TRUE(song.InsertTone(index, 480, QStringLiteral("か"), 40, true));
    EXPECT_EQ(index, 3);
    EXPECT_EQ(song.NoteCount, 4);
    EXPECT_EQ(song.Words[3], QStringLiteral("か"));
    EXPECT_EQ(song.Notes[3], 40);
    EXPECT_TRUE(song.Modified);
    EXPECT_EQ(host.redraws, 1);
    EXPECT_EQ(song.SelStart, 0);  // the selection is the caller's
}

// Each record is empty pre:overlap, then the default volume, modulation and flags, then options.
// PBS/PBW come only after a sung note, not after "R" or at the start. VBR comes for the 960-tick
// notes but not the 480-tick one, and a rest lyric " r " gets all-empty fields.
TEST_F(SongModelTest, NewNotesTakeTheDefaultsOfTheSettings) {
    AppSettings& s = GlobalSettings::App();
    s.Mode2 = true;
    s.Mode2VBR = QStringLiteral("65 180 35 20 20 0 0");
    s.Mode2VBRExclude = 480;
    s.DefaultVolume = 90;
    s.DefaultModulation = 10;
    s.DefaultFlags = QStringLiteral("g-3");
    s.DefaultEnv = QStringLiteral("0 5 35 0 100 100 0");
    struct Case {
        QString before;  // lyric of the note before, empty for none
        qint32 beforeNote, note, length;
        QString lyric, record;
    };
    const QString params = QStringLiteral("\t90\t10\t\tg-3\t");
    const QString env = QStringLiteral("env=0 5 35 0 100 100 0");
    const QString vbr = QStringLiteral("VBR=65 180 35 20 20 0 0");
    const Case cases[] = {
        {QStringLiteral("あ"), 36, 38, 960, QStringLiteral("か"),
         params + QStringLiteral("PBS=-45") + S + QStringLiteral("PBW=89") + S + vbr + S + env},
        {QStringLiteral("あ"), 48, 36, 480, QStringLiteral("か"),
         params + QStringLiteral("PBS=-80") + S + QStringLiteral("PBW=160") + S + env},
        {QStringLiteral("R"), 36, 38, 960, QStringLiteral("か"), params + vbr + S + env},
        {QString(), 0, 38, 960, QStringLiteral("か"), params + vbr + S + env},
        {QStringLiteral("あ"), 36, 38, 960, QStringLiteral(" r "), QStringLiteral("\t\t\t\t\t")},
    };
    for (const Case& c : cases) {
        song.ClearSong();
        if (!c.before.isEmpty()) Build({{c.before, c.beforeNote, 480}});
        qint32 index = song.NoteCount;
        ASSERT_TRUE(song.InsertTone(index, c.length, c.lyric, c.note, false));
        EXPECT_EQ(song.Datas[index], c.record) << c.before.toStdString() << " " << c.lyric.toStdString();
    }
}

// A PBS default too large to use makes the insert report one error and leave the song and its flag
// untouched. A default that is no number at all is taken as 0.
TEST_F(SongModelTest, FailedInsertLeavesTheSongAsItWas) {
    Build({{QStringLiteral("あ"), 36, 480}});
    GlobalSettings::App().Mode2 = true;
    GlobalSettings::App().Mode2PBS = QStringLiteral("1e300");
    const SongState before = song.Snapshot();
    qint32 index = 1;
    EXPECT_FALSE(song.InsertTone(index, 480, QStringLiteral("か"), 40, false));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(song.Snapshot(), before);
    EXPECT_FALSE(song.Modified);

    GlobalSettings::App().Mode2PBS = QStringLiteral("abc");
    ASSERT_TRUE(song.InsertTone(index, 480, QStringLiteral("か"), 40, false));
    EXPECT_EQ(NoteMan::GetNoteOption(song.Datas[1], QStringLiteral("PBS")), QStringLiteral("0"));
}

// Each tab, CR or LF becomes one blank, so CR LF becomes two: "き\r\nく\tけ" turns into "き  く け". The
// same holds for oto values, flags and a quoted lyric taken from the lyric line.
TEST_F(SongModelTest, TextEnteringTheSongLosesLineBreaksAndTabs) {
    GlobalSettings::App().DefaultFlags = QStringLiteral("B\t50\r\n");
    services.entries[QStringLiteral("か")] =
        Entry(QStringLiteral("ka.wav"), QStringLiteral("3\t0"), QStringLiteral("1\n5"));
    Build({{QStringLiteral("あ"), 36, 480}});
    qint32 index = 1;
    song.InsertToneOrRaise(index, 480, QStringLiteral("か"), 36, false);
    song.SetLyric(0, QStringLiteral("き\r\nく\tけ"));
    host.lyricLine = QStringLiteral("\"さ\tし\"す");
    QString word;
    Select(2, 2);
    song.InsertTonePub(word, 36, 480, false);
    // Each becomes a blank, so what it separated stays apart.
    EXPECT_EQ(song.Words,
              (QStringList{QStringLiteral("き  く け"), QStringLiteral("か"), QStringLiteral("さ し")}));
    EXPECT_EQ(song.Datas[1], QStringLiteral("3 0:1 5\t100\t0\t\tB 50  \t"));
    // Each history line still reads as the fields it was written with.
    for (const QString& text : {song.History.UndoText(0), song.History.RedoText(0)}) {
        for (const QString& line : text.split(QStringLiteral("\r\n"))) {
            EXPECT_FALSE(line.contains(u'\r') || line.contains(u'\n')) << line.toStdString();
            // At most 11 fields means no carried tab added a field to a history line.
            EXPECT_LE(line.split(u'\t').size(), 11) << line.toStdString();
        }
    }
}

// Lengths round to the nearest 120 ticks with halves up: 540 gives 600 and 659 gives 600. Anything
// from 1 to 60 gives 120, and 0 or below takes DefaultLength.
TEST_F(SongModelTest, InsertTonePubRoundsLengthsToSteps) {
    song.DefaultLength = 960;
    const std::pair<qint32, qint32> cases[] = {
        {479, 480}, {540, 600}, {659, 600}, {1, 120}, {59, 120}, {60, 120}, {0, 960}, {-5, 960},
    };
    for (const auto& [leng, length] : cases) {
        song.ClearSong();
        QString word = QStringLiteral("あ");
        song.InsertTonePub(word, 36, leng, false);
        ASSERT_EQ(song.NoteCount, 1);
        EXPECT_EQ(song.Lengs[0], length) << leng;
    }
}

// The note goes in at the caret and the caret moves past it. Undo is "DEL index count" and redo an
// INS line carrying the whole note.
TEST_F(SongModelTest, InsertTonePubInsertsAtTheCaretAndMovesOn) {
    BuildNumbered(3);
    Select(1, 1);
    QString word = QStringLiteral("か");
    song.InsertTonePub(word, 40, 480, false);
    EXPECT_EQ(song.Words[1], QStringLiteral("か"));
    EXPECT_EQ(song.SelStart, 2);
    EXPECT_EQ(song.SelEnd, 2);
    ASSERT_EQ(song.History.Count(), 1);
    EXPECT_EQ(song.History.Label(0), QStringLiteral("挿入"));
    EXPECT_EQ(song.History.UndoText(0), QStringLiteral("DEL\t1\t1\r\n"));
    EXPECT_EQ(song.History.RedoText(0), QStringLiteral("INS\t1\t480\tか\t40\t\t100\t0\t\t\t\r\n"));

    word = QStringLiteral("さ");
    // With replace set, the note at the caret only gets the new lyric: the count stays 4 and the
    // step is labelled as a lyric change.
    song.InsertTonePub(word, 0, 0, true);
    EXPECT_EQ(song.Words[2], QStringLiteral("さ"));
    EXPECT_EQ(song.History.Label(1), QStringLiteral("歌詞"));
    EXPECT_EQ(song.NoteCount, 4);
}

// With the caret after the last note there is nothing to replace. One error appears under an empty
// title, and the lyric line, history and caret stay as they were.
TEST_F(SongModelTest, ReplacingWithoutANoteAtTheCaretKeepsTheLyricLine) {
    BuildNumbered(2);
    Select(2, 2);
    host.lyricLine = QStringLiteral("かき");
    QString word;
    song.InsertTonePub(word, 36, 480, true);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errorTitles[0], QString());  // the program's own title
    EXPECT_EQ(host.lyricLine, QStringLiteral("かき"));
    EXPECT_EQ(song.History.Count(), 0);
    EXPECT_EQ(song.SelStart, 2);
}

// ---- Deletion ----

// A selection that begins or ends on the note right after the removed ones stays on its notes.
TEST_F(SongModelTest, DeleteNotesRepairsTheSelection) {
    struct Case {
        qint32 from, to, selStart, selEnd, newStart, newEnd;
    };
    const Case cases[] = {
        {2, 4, 6, 8, 3, 5}, {2, 4, 3, 3, 7, 7},   {2, 4, 0, 1, 0, 1}, {2, 4, 1, 3, 1, 1}, {2, 4, 2, 4, 7, 7},
        {2, 4, 8, 6, 7, 7}, {7, 100, 0, 9, 0, 6}, {0, 9, 3, 4, 0, 0}, {2, 4, 5, 5, 2, 2}, {2, 4, 5, 7, 2, 4},
        {2, 4, 5, 6, 2, 3}, {2, 4, 3, 5, 2, 2},   {2, 4, 1, 5, 1, 2}, {0, 0, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        song.ClearSong();
        BuildNumbered(10);
        Select(c.selStart, c.selEnd);
        song.DeleteNotes(c.from, c.to, false);
        EXPECT_EQ(song.SelStart, c.newStart)
            << c.from << ".." << c.to << " " << c.selStart << ".." << c.selEnd;
        EXPECT_EQ(song.SelEnd, c.newEnd) << c.from << ".." << c.to << " " << c.selStart << ".." << c.selEnd;
    }
}

// The songs in these cases are 5, then 1, then 2 notes long.
TEST_F(SongModelTest, DeleteNotesShiftsAndEmptiesTheArrays) {
    BuildNumbered(5);
    // Later notes move down into the freed places in all four arrays.
    song.DeleteNotes(1, 2, true);
    EXPECT_EQ(song.Words, (QStringList{QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("4")}));
    EXPECT_EQ(song.Notes, (QList<qint32>{36, 39, 40}));
    EXPECT_EQ(song.Datas.size(), 3);
    EXPECT_EQ(host.noteRects, 3);
    EXPECT_EQ(host.redraws, 1);
    EXPECT_TRUE(song.Modified);

    song.ClearSong();
    Build({{QStringLiteral("あ"), 36, 480}});
    // Deleting the only note leaves the spare elements and a selection of 0..0.
    song.DeleteNotes(0, 0, false);
    EXPECT_EQ(song.NoteCount, 0);
    EXPECT_TRUE(song.Words.isEmpty());
    EXPECT_EQ(song.Notes, QList<qint32>{0});
    EXPECT_EQ(song.Datas, QStringList{QString()});
    EXPECT_EQ(song.SelStart, 0);
    EXPECT_EQ(song.SelEnd, 0);
    EXPECT_EQ(host.noteRects, 1);

    // Only the caret after the last note: nothing at all happens.
    BuildNumbered(2);
    host.redraws = 0;
    song.DeleteNotes(2, 2, true);
    EXPECT_EQ(song.NoteCount, 2);
    EXPECT_FALSE(song.Modified);
    EXPECT_EQ(host.redraws, 0);

    // A start below 0 or past the end is refused with an error and deletes nothing.
    EXPECT_FALSE(song.DeleteNotes(-1, 0, false));
    EXPECT_FALSE(song.DeleteNotes(5, 5, false));
    EXPECT_EQ(errors.size(), 2);
    EXPECT_EQ(song.NoteCount, 2);
}

// Only the caret after the last note still records a step. Its undo text is empty and the song is
// unchanged.
TEST_F(SongModelTest, DeleteWithOnlyTheCaretRecordsAStepAndChangesNothing) {
    BuildNumbered(3);
    Select(3, 3);
    const SongState before = song.Snapshot();
    song.DeleteSelection();
    EXPECT_EQ(song.Snapshot(), before);
    ASSERT_EQ(song.History.Count(), 1);
    EXPECT_EQ(song.History.Label(0), QStringLiteral("ノートの削除"));
    EXPECT_EQ(song.History.UndoText(0), QString());
    EXPECT_EQ(song.History.RedoText(0), QStringLiteral("DEL\t3\t2"));
}

// ---- Clipboard ----

TEST_F(SongModelTest, CopyFillsTheClipboardAndQuotesLongLyrics) {
    Build({{QStringLiteral("あ"), 36, 480},
           {QStringLiteral("R"), 36, 240},
           {QStringLiteral("きゃ"), 38, 480},
           {QStringLiteral("ア"), 40, 480},
           {QStringLiteral("かな"), 41, 960}});
    Select(4, 0);
    QString text;
    ASSERT_TRUE(song.CopySelection(text));
    EXPECT_EQ(text, QStringLiteral("あ きゃア\"かな\""));
    EXPECT_EQ(song.Clipboard.Count, 5);
    EXPECT_EQ(song.Clipboard.Lengs, (QList<qint32>{480, 240, 480, 480, 960}));
    EXPECT_EQ(song.Clipboard.Datas, song.Datas);

    // A range reaching past the last note copies up to the last note.
    Select(3, 5);
    ASSERT_TRUE(song.CopySelection(text));
    EXPECT_EQ(song.Clipboard.Count, 2);
    EXPECT_EQ(text, QStringLiteral("ア\"かな\""));

    text = QStringLiteral("kept");
    Select(5, 5);
    // Nothing to copy returns false and empties the clipboard, but leaves the text argument as it
    // was.
    EXPECT_FALSE(song.CopySelection(text));
    EXPECT_EQ(song.Clipboard.Count, 0);
    EXPECT_TRUE(song.Clipboard.Words.isEmpty());
    EXPECT_EQ(text, QStringLiteral("kept"));

    // A character beyond the basic plane is one mora too: no quotes.
    Build(
        {{QStringLiteral("😀"), 36, 480}, {QStringLiteral("𠮷ゃ"), 36, 480}, {QStringLiteral("😀😀"), 36, 480}});
    // The notes appended just above sit at indexes 5 to 7.
    Select(5, 7);
    ASSERT_TRUE(song.CopySelection(text));
    EXPECT_EQ(text, QStringLiteral("😀𠮷ゃ\"😀😀\""));
}

// ---- Lyrics ----

TEST_F(SongModelTest, SetLyricCopiesVoiceBankValuesByTheSettings) {
    services.entries[QStringLiteral("か")] =
        Entry(QStringLiteral("ka.wav"), QStringLiteral("30"), QStringLiteral("10"));
    services.entries[QStringLiteral("あ")] =
        Entry(QStringLiteral("a.wav"), QStringLiteral("50"), QStringLiteral("20"));
    struct Case {
        bool noCopy, excludeVowel, checkVoice;
        QString suffix, lyric, field0;
    };
    const Case cases[] = {
        {false, false, false, QString(), QStringLiteral("か"), QStringLiteral("30:10")},
        {false, false, false, QString(), QStringLiteral("あ"), QStringLiteral("50:20")},
        {false, false, false, QString(), QStringLiteral("ん"), QStringLiteral("1:2")},
        {true, false, false, QString(), QStringLiteral("か"), QStringLiteral("1:2")},
        {false, true, false, QString(), QStringLiteral("あ"), QStringLiteral("1:2")},
        {false, true, false, QString(), QStringLiteral("か"), QStringLiteral("30:10")},
        {false, true, false, QString(), QString(), QStringLiteral("1:2")},
        {false, false, false, QStringLiteral("↑"), QStringLiteral("か"), QStringLiteral("1:2")},
        {false, false, true, QStringLiteral("↑"), QStringLiteral("か"), QStringLiteral("30:10")},
    };
    for (const Case& c : cases) {
        AppSettings& s = GlobalSettings::App();
        s.NoCopyVoiceParam = c.noCopy;
        s.ExcludeVowelOnSetParam = c.excludeVowel;
        s.CheckVoiceFile = c.checkVoice;
        services.suffix = c.suffix;
        song.ClearSong();
        Build({{QStringLiteral("x"), 36, 480}});
        song.Datas[0] = QStringLiteral("1:2\t100\t0\t\t\t");
        song.SetLyric(0, c.lyric);
        EXPECT_EQ(song.Words[0], c.lyric);
        EXPECT_EQ(NoteMan::SplitRecord(song.Datas[0])[0], c.field0) << c.lyric.toStdString();
        EXPECT_TRUE(song.Modified);
    }

    const SongState before = song.Snapshot();
    song.SetModified(false);
    song.SetLyric(1, QStringLiteral("か"));
    // Indexes outside the song change nothing, not even the modified flag.
    song.SetLyric(-1, QStringLiteral("か"));
    EXPECT_EQ(song.Snapshot(), before);
    EXPECT_FALSE(song.Modified);
}

// The lyric is taken from the host's lyric line with leading blanks skipped, small kana joined,
// and quoted text taken whole. undo and redo become "LYRIC\t" plus the line before and after. A
// blank line yields "あ" and touches nothing, and an unclosed quote yields "あ" but sets undo only.
TEST_F(SongModelTest, TakeNextLyric) {
    struct Case {
        QString line, lyric, rest, undo, redo;
    };
    const QString untouched = QStringLiteral("untouched");
    const Case cases[] = {
        {QStringLiteral("  か"), QStringLiteral("か"), QString(), QStringLiteral("LYRIC\tか"),
         QStringLiteral("LYRIC\t")},
        {QStringLiteral("かき く "), QStringLiteral("か"), QStringLiteral("き く"),
         QStringLiteral("LYRIC\tかき く"), QStringLiteral("LYRIC\tき く")},
        {QStringLiteral("きゃく"), QStringLiteral("きゃ"), QStringLiteral("く"),
         QStringLiteral("LYRIC\tきゃく"), QStringLiteral("LYRIC\tく")},
        {QStringLiteral("\"ありがとう\" か"), QStringLiteral("ありがとう"), QStringLiteral(" か"),
         QStringLiteral("LYRIC\t\"ありがとう\" か"), QStringLiteral("LYRIC\t か")},
        {QStringLiteral("\"\"x"), QString(), QStringLiteral("x"), QStringLiteral("LYRIC\t\"\"x"),
         QStringLiteral("LYRIC\tx")},
        {QStringLiteral("😀か"), QStringLiteral("😀"), QStringLiteral("か"), QStringLiteral("LYRIC\t😀か"),
         QStringLiteral("LYRIC\tか")},
        {QStringLiteral("𠮷ゃ"), QStringLiteral("𠮷ゃ"), QString(), QStringLiteral("LYRIC\t𠮷ゃ"),
         QStringLiteral("LYRIC\t")},
        {QStringLiteral("  "), QStringLiteral("あ"), QStringLiteral("  "), untouched, untouched},
        {QStringLiteral("\"ab"), QStringLiteral("あ"), QStringLiteral("\"ab"), QStringLiteral("LYRIC\t\"ab"),
         untouched},
    };
    for (const Case& c : cases) {
        host.lyricLine = c.line;
        QString redo = untouched, undo = untouched;
        EXPECT_EQ(song.TakeNextLyric(redo, undo), c.lyric) << c.line.toStdString();
        EXPECT_EQ(host.lyricLine, c.rest) << c.line.toStdString();
        EXPECT_EQ(undo, c.undo) << c.line.toStdString();
        EXPECT_EQ(redo, c.redo) << c.line.toStdString();
    }
}

// ---- Transposition ----

TEST_F(SongModelTest, TransposeStopsAtTheLimitsAndUndoRestoresEachNote) {
    struct Case {
        qint16 delta;
        QList<qint32> notes, moved;
    };
    const Case cases[] = {
        {5, {80, 40, 83}, {83, 45, 83}},
        {-5, {2, 40, 0}, {0, 35, 0}},
        {12, {10, 20, 30}, {22, 32, 42}},
    };
    for (const Case& c : cases) {
        song.ClearSong();
        for (qint32 n : c.notes) Build({{QStringLiteral("あ"), n, 480}});
        // The selection end at NoteCount counts as the last note, so all three notes move.
        Select(3, 0);  // the caret end at NoteCount is the last note
        song.TransposeNotes(c.delta, false);
        EXPECT_EQ(song.Notes, c.moved) << c.delta;
        EXPECT_EQ(song.History.Label(0), QStringLiteral("キーの変更"));
        EXPECT_TRUE(song.Modified);
        song.Undo();
        EXPECT_EQ(song.Notes, c.notes) << c.delta;
        song.Redo();
        EXPECT_EQ(song.Notes, c.moved) << c.delta;
    }
}

// Only the caret after the last note: no note, no history step and no redraw.
TEST_F(SongModelTest, TransposeWithOnlyTheCaretDoesNothing) {
    BuildNumbered(3);
    Select(3, 3);
    host.redraws = 0;
    song.TransposeNotes(1, false);
    EXPECT_EQ(song.Notes, (QList<qint32>{36, 37, 38}));
    EXPECT_EQ(song.History.Count(), 0);
    EXPECT_EQ(host.redraws, 0);
}

// The records are "KEY delta start end". Undo restores the notes but leaves the selection where
// the user has since put it.
TEST_F(SongModelTest, UndoingATranspositionKeepsTheSelection) {
    BuildNumbered(5);
    Select(1, 2);
    song.TransposeNotes(2, false);
    EXPECT_EQ(song.History.UndoText(0), QStringLiteral("KEY\t-2\t1\t2"));
    EXPECT_EQ(song.History.RedoText(0), QStringLiteral("KEY\t2\t1\t2"));
    Select(4, 4);
    song.Undo();
    EXPECT_EQ(song.Notes, (QList<qint32>{36, 37, 38, 39, 40}));
    EXPECT_EQ(song.SelStart, 4);
    EXPECT_EQ(song.SelEnd, 4);
}

// ---- Undo history ----

TEST_F(SongModelTest, PushAfterUndoDropsTheRedoSteps) {
    for (const char* label : {"A", "B", "C"})
        song.PushHistory(QString(), QString(), QString::fromLatin1(label));
    song.Undo();
    song.Undo();
    song.PushHistory(QString(), QString(), QStringLiteral("D"));
    EXPECT_EQ(song.History.Count(), 2);
    EXPECT_EQ(song.History.Position(), 2);
    EXPECT_EQ(song.History.Label(0), QStringLiteral("A"));
    EXPECT_EQ(song.History.Label(1), QStringLiteral("D"));
    song.Redo();
    EXPECT_EQ(song.History.Position(), 2);
    EXPECT_EQ(host.menus[EditMenuItem::Undo].caption, QStringLiteral("Dを元に戻す(&U)"));
}

// A step pushed after an undo may land exactly on the saved position: it is another edit than the one
// saved, so no undo or redo makes the song unmodified again (closing must ask).
TEST_F(SongModelTest, ModifiedFollowsTheSavedPosition) {
    struct Case {
        QString steps;  // p push, u undo, r redo, s save
        int saved;
        bool modified;
    };
    const Case cases[] = {
        {QStringLiteral("pppsuu"), 3, true},    {QStringLiteral("pppsuup"), -1, true},
        {QStringLiteral("pppsuupu"), -1, true}, {QStringLiteral("pppsuupur"), -1, true},
        {QStringLiteral("pppsur"), 3, false},   {QStringLiteral("puuu"), 0, false},
        {QStringLiteral("ppsuuppr"), -1, true}, {QStringLiteral("ppsup"), -1, true},
        {QStringLiteral("ppsupur"), -1, true},  {QStringLiteral("psupur"), -1, true},
    };
    for (const Case& c : cases) {
        song.ClearHistory();
        song.SetModified(false);
        for (QChar step : c.steps) {
            if (step == u'p') {
                song.PushHistory(QString(), QString(), QStringLiteral("x"));
                song.SetModified(true);
            } else if (step == u'u') {
                song.Undo();
            } else if (step == u'r') {
                song.Redo();
            } else {
                song.SetModified(false);
            }
        }
        EXPECT_EQ(song.History.SavedPosition(), c.saved) << c.steps.toStdString();
        EXPECT_EQ(song.Modified, c.modified) << c.steps.toStdString();
    }
}

// Holding kMaxEntries (1024) steps, a push drops the oldest. Positions shift down by one, so the
// save made at 1024 moves to 1023, which one undo reaches.
TEST_F(SongModelTest, AFullHistoryDropsItsOldestStep) {
    for (int i = 0; i < EditHistory::kMaxEntries; ++i)
        song.PushHistory(QString(), QString(), QString::number(i));
    song.SetModified(false);
    song.PushHistory(QString(), QString(), QStringLiteral("last"));
    song.SetModified(true);
    EXPECT_EQ(song.History.Count(), 1024);
    EXPECT_EQ(song.History.Position(), 1024);
    EXPECT_EQ(song.History.SavedPosition(), 1023);
    EXPECT_EQ(song.History.Label(0), QStringLiteral("1"));
    EXPECT_EQ(song.History.Label(1023), QStringLiteral("last"));
    song.Undo();
    EXPECT_FALSE(song.Modified);

    // A saved position at the very start cannot be reached once that step is dropped.
    EditHistory history;
    for (int i = 0; i <= EditHistory::kMaxEntries; ++i) {
        if (i == 0) history.MarkSaved();
        history.Push(QString(), QString(), QString());
    }
    EXPECT_EQ(history.SavedPosition(), -1);
}

// Undo and redo captions embed the label of the step they would apply and are disabled when there
// is none. A disabled redo keeps its last caption.
TEST_F(SongModelTest, MenuCaptionsFollowTheLabels) {
    song.ClearHistory();
    const auto menu = [&](EditMenuItem item) {
        return std::make_pair(host.menus[item].caption, host.menus[item].enabled);
    };
    using M = std::pair<QString, bool>;
    EXPECT_EQ(menu(EditMenuItem::Undo), M(QStringLiteral("元に戻す(&U)"), false));
    EXPECT_EQ(menu(EditMenuItem::Redo), M(QStringLiteral("やり直す(&Y)"), false));
    song.PushHistory(QString(), QString(), QStringLiteral("挿入"));
    song.PushHistory(QString(), QString(), QStringLiteral("キーの変更"));
    EXPECT_EQ(menu(EditMenuItem::Undo), M(QStringLiteral("キーの変更を元に戻す(&U)"), true));
    EXPECT_EQ(menu(EditMenuItem::Redo), M(QStringLiteral("やり直す(&Y)"), false));
    song.Undo();
    EXPECT_EQ(menu(EditMenuItem::Undo), M(QStringLiteral("挿入を元に戻す(&U)"), true));
    EXPECT_EQ(menu(EditMenuItem::Redo), M(QStringLiteral("キーの変更をやり直す(&Y)"), true));
    song.Undo();
    EXPECT_EQ(menu(EditMenuItem::Undo), M(QStringLiteral("元に戻す(&U)"), false));
    EXPECT_EQ(menu(EditMenuItem::Redo), M(QStringLiteral("挿入をやり直す(&Y)"), true));
    song.Redo();
    EXPECT_EQ(menu(EditMenuItem::Undo), M(QStringLiteral("挿入を元に戻す(&U)"), true));
    EXPECT_EQ(menu(EditMenuItem::Redo), M(QStringLiteral("キーの変更をやり直す(&Y)"), true));
    song.Redo();
    EXPECT_EQ(menu(EditMenuItem::Redo), M(QStringLiteral("やり直す(&Y)"), false));
    // A push disables redo without touching its caption.
    song.Undo();
    song.PushHistory(QString(), QString(), QStringLiteral("歌詞"));
    EXPECT_EQ(menu(EditMenuItem::Redo), M(QStringLiteral("キーの変更をやり直す(&Y)"), false));
}

// Every record kind: undo gives back the song (and the lyric line) exactly, redo the edited one, and
// the recovery file follows each step.
TEST_F(SongModelTest, UndoAndRedoRestoreTheSongExactly) {
    struct Case {
        const char* name;
        qint32 selStart, selEnd;
        QString lyricLine;
        std::function<void(SongModel&)> edit;
    };
    const Case cases[] = {
        {"INS", 2, 2, QString(),
         [](SongModel& m) {
             QString w = QStringLiteral("く");
             m.InsertTonePub(w, 40, 480, false);
         }},
        {"INS+LYRIC", 5, 5, QStringLiteral("\"ありがとう\"かき"),
         [](SongModel& m) {
             QString w;
             m.InsertTonePub(w, 40, 480, false);
         }},
        {"PROP+LYRIC", 1, 1, QStringLiteral("きゃく"),
         [](SongModel& m) {
             QString w;
             m.InsertTonePub(w, 0, 0, true);
         }},
        {"DEL", 3, 1, QString(), [](SongModel& m) { m.DeleteSelection(); }},
        {"DEL all", 0, 5, QString(), [](SongModel& m) { m.DeleteSelection(); }},
        {"KEY", 0, 4, QString(), [](SongModel& m) { m.TransposeNotes(3, false); }},
    };
    services.entries[QStringLiteral("きゃ")] =
        Entry(QStringLiteral("kya.wav"), QStringLiteral("70"), QStringLiteral("35"));
    KeepRecovery();
    for (const Case& c : cases) {
        song.ClearSong();
        Build({{QStringLiteral("あ"), 36, 480},
               {QStringLiteral("R"), 36, 240},
               {QStringLiteral("か"), 82, 960},
               {QStringLiteral("さ"), 1, 480},
               {QStringLiteral("た"), 40, 1920}});
        NoteMan::SetNoteOption(song.Datas[2], QStringLiteral("VBR"), QStringLiteral("65 180 35"));
        Select(c.selStart, c.selEnd);
        host.lyricLine = c.lyricLine;
        const SongState before = song.Snapshot();
        const QString lineBefore = host.lyricLine;

        c.edit(song);
        const SongState after = song.Snapshot();
        const QString lineAfter = host.lyricLine;
        ASSERT_EQ(song.History.Count(), 1) << c.name;
        EXPECT_NE(after, before) << c.name;
        EXPECT_EQ(Recovery(), SongAsScript()) << c.name;

        song.Undo();
        EXPECT_EQ(song.Snapshot(), before) << c.name;
        EXPECT_EQ(host.lyricLine, lineBefore) << c.name;
        EXPECT_FALSE(song.Modified) << c.name;
        EXPECT_EQ(Recovery(), SongAsScript()) << c.name;

        song.Redo();
        EXPECT_EQ(song.Snapshot(), after) << c.name;
        EXPECT_EQ(host.lyricLine, lineAfter) << c.name;
        EXPECT_TRUE(song.Modified) << c.name;
        EXPECT_EQ(Recovery(), SongAsScript()) << c.name;

        song.Undo();
        EXPECT_EQ(song.Snapshot(), before) << c.name;
    }
}

// A history line is read as its first eleven fields; what follows them is ignored.
TEST_F(SongModelTest, HistoryLinesReadElevenFields) {
    BuildNumbered(2);
    struct Case {
        QString line, lyricLine, lastRecord;
    };
    const Case cases[] = {
        {QStringLiteral("LYRIC\tかき\tく"), QStringLiteral("かき"), QString()},
        {QStringLiteral("LYRIC"), QString(), QString()},
        {QStringLiteral("PROP\t1\t480\tx\t36\ta\tb\tc\td\te\tf\tg"), QStringLiteral("line"),
         QStringLiteral("a\tb\tc\td\te\tf")},
        {QStringLiteral("PROP\t1\t480\tx\t36\ta"), QStringLiteral("line"), QStringLiteral("a\t\t\t\t\t")},
    };
    for (const Case& c : cases) {
        host.lyricLine = QStringLiteral("line");
        song.Datas[1] = QString();
        song.ApplyHistoryRecord(c.line);
        EXPECT_EQ(host.lyricLine, c.lyricLine) << c.line.toStdString();
        EXPECT_EQ(song.Datas[1], c.lastRecord) << c.line.toStdString();
    }
}

// After deleting 2..4 of six, the caret is 3, the new NoteCount. Undo selects the restored notes
// again.
TEST_F(SongModelTest, UndoneDeletionComesBackSelected) {
    BuildNumbered(6);
    Select(2, 4);
    song.DeleteSelection();
    EXPECT_EQ(song.SelStart, 3);
    song.Undo();
    EXPECT_EQ(song.SelStart, 2);
    EXPECT_EQ(song.SelEnd, 4);
}

// CacheDir is set so that applying a history line asks the services to delete a note's cache. Undo
// and redo each ask once for note 1, while the first edit does not.
TEST_F(SongModelTest, AppliedNoteLinesDeleteTheCacheOfThoseNotes) {
    BuildNumbered(3);
    song.CacheDir = QStringLiteral("c");
    Select(1, 1);
    QString w = QStringLiteral("か");
    song.InsertTonePub(w, 0, 0, true);
    song.Undo();
    song.Redo();
    EXPECT_EQ(services.cacheDeleted, (QList<qint32>{1, 1}));
}

// The first text has valid lines before one for note 7, which does not exist; the second inserts
// at -1. A throwing step leaves the song, history position, recovery file and menus as they were,
// even after lines that applied.
TEST_F(SongModelTest, AFailingStepLeavesSongAndPositionAsTheyWere) {
    KeepRecovery();
    BuildNumbered(3);
    const QString good = song.NoteHistoryLine(QStringLiteral("PROP"), 0)
                             .replace(QStringLiteral("\t0\t480"), QStringLiteral("\t0\t960"));
    song.PushHistory(good + QStringLiteral("\r\nDEL\t0\t0\r\nPROP\t7\t480\tx\t36\t\t\t\t\t\t"),
                     QStringLiteral("INS\t-1\t480\tx\t36"), QStringLiteral("壊れた"));
    song.SetModified(true);
    const SongState before = song.Snapshot();
    const QByteArray recovery = Recovery();
    host.menus.clear();

    EXPECT_THROW(song.Undo(), RuntimeError);
    EXPECT_EQ(song.History.Position(), 1);
    EXPECT_EQ(song.Snapshot(), before);
    EXPECT_EQ(Recovery(), recovery);
    EXPECT_TRUE(host.menus.empty());

    song.History.SetPosition(0);
    EXPECT_THROW(song.Redo(), RuntimeError);
    EXPECT_EQ(song.History.Position(), 0);
    EXPECT_EQ(song.Snapshot(), before);
}

// No recovery file exists before the first edit. With host.mode2 the file carries "Mode2=True",
// and the lyric is stored as its encoded bytes.
TEST_F(SongModelTest, RecoveryFileFollowsEveryStep) {
    KeepRecovery();
    EXPECT_FALSE(Fs::Exists(song.RecoveryFilePath()));
    host.mode2 = true;
    QString w = QStringLiteral("あ");
    song.InsertTonePub(w, 36, 480, false);
    ASSERT_TRUE(Fs::Exists(song.RecoveryFilePath()));
    EXPECT_TRUE(Recovery().contains("Mode2=True\r\n"));
    EXPECT_TRUE(Recovery().contains("Lyric=\x82\xa0\r\n"));
    song.Undo();
    EXPECT_FALSE(Recovery().contains("Lyric="));

    // Without a work folder nothing is written anywhere and the edit still goes on.
    song.TempFolder.clear();
    song.Redo();
    EXPECT_EQ(song.NoteCount, 1);
    song.TempFolder = work.path() + QStringLiteral("/missing/deeper");
    song.Undo();
    EXPECT_EQ(song.NoteCount, 0);
}

}  // namespace
