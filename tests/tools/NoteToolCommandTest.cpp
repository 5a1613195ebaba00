// The note tools' shared edit pattern, driven by fake tools.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "../core/FakeWindowHost.h"
#include "../support/TestFiles.h"
#include "NoteToolCommand.h"
#include "RuntimeError.h"
#include "SongModel.h"

namespace {

using NoteToolCommand::UndoRange;

// The fixture holds six 480-tick notes with empty records and one cache wav per note. The
// temporary directory serves as both the cache folder and the temp folder. SongModel is bound to a
// fake window host.
class NoteToolCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        song.CacheDir = dir.path();
        song.TempFolder = dir.path();
        song.Lengs = {480, 480, 480, 480, 480, 480};
        song.Words = {"a", "i", "u", "e", "o", "ka"};
        song.Notes = {60, 61, 62, 63, 64, 65};
        song.Datas = Empty();
        song.NoteCount = 6;
        for (int k = 0; k < 6; ++k) TestFiles::Write(dir.filePath(QString("%1_a.wav").arg(k)), "x");
    }
    // Six empty fields: the form every record is stored back in.
    static QStringList Empty() { return QStringList(6, "\t\t\t\t\t"); }
    // Caches lists the names of the wav files still present.
    QStringList Caches() const { return QDir(dir.path()).entryList({"*.wav"}, QDir::Files); }
    // Indexes of the "PROP" records of an undo text.
    static QList<int> Recorded(const QString& text) {
        QList<int> out;
        // Each non-empty undo line is split on TAB, and its second field is read as the note
        // index.
        for (const QString& line : text.split("\r\n", Qt::SkipEmptyParts)) out << line.section('\t', 1, 1).toInt();
        return out;
    }
    // A tool that answers answer and sets the intensity field of every note it is given.
    // With wholeSong it works on every note.
    static NoteToolCommand::Tool Tool(qint16 answer, bool change = true, int* calls = nullptr,
                                      bool wholeSong = false) {
        // The fake tool counts its calls, then writes an intensity of 50 into notes st to en, or
        // into every note when wholeSong is set, unless change is false. It then returns answer.
        return [=](float&, qint32 st, qint32 en, auto&, auto&, auto&, QStringList& Datas) -> qint16 {
            if (calls) ++*calls;
            if (change) {
                for (qint32 i = wholeSong ? 0 : st; i <= (wholeSong ? Datas.size() - 1 : en); ++i) {
                    Datas[i] = "\t50\t\t\t\t";
                }
            }
            return answer;
        };
    }

    QTemporaryDir dir;
    FakeWindowHost host;
    SongModel song{host};
};

// A Selection range is ordered before use, so SelStart 4 and SelEnd 3 record notes 3 and 4. It is
// also clipped, so 4 to 9 records notes 4 and 5. WithPrevious adds note st-1, except at note 0.
// SelectionOrSong records the selection plus the previous note when the answer is 2, and the whole
// song when it is 1. Each recorded note's cache is deleted, and Undo restores every record.
TEST_F(NoteToolCommandTest, RangesFollowTheToolAndItsAnswer) {
    const struct {
        const char* name;
        UndoRange range;
        qint32 selStart, selEnd;
        qint16 answer;
        QList<int> recorded;
    } cases[] = {
        {"selection only", UndoRange::Selection, 4, 3, 1, {3, 4}},
        {"with the previous note", UndoRange::WithPrevious, 3, 4, 1, {2, 3, 4}},
        {"the previous note of note 0", UndoRange::WithPrevious, 0, 1, 1, {0, 1}},
        {"one-click tuning on the selection", UndoRange::SelectionOrSong, 3, 4, 2, {2, 3, 4}},
        {"one-click tuning on the whole song", UndoRange::SelectionOrSong, 3, 4, 1, {0, 1, 2, 3, 4, 5}},
        {"a selection past the end", UndoRange::Selection, 4, 9, 1, {4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp is called again for every row to restore six caches and the empty records.
        // ClearHistory makes the row's step index 0.
        SetUp();
        song.ClearHistory();
        song.Datas = Empty();
        song.SelStart = c.selStart;
        song.SelEnd = c.selEnd;
        // When the answer is 1 on SelectionOrSong, the fake tool must change every note so that
        // the data matches the whole-song record.
        const bool whole = c.range == UndoRange::SelectionOrSong && c.answer == 1;
        ASSERT_TRUE(NoteToolCommand::Run(song, {"T", c.range, false}, Tool(c.answer, true, nullptr, whole)));
        EXPECT_EQ(Recorded(song.History.UndoText(0)), c.recorded);
        EXPECT_EQ(Recorded(song.History.RedoText(0)), c.recorded);
        EXPECT_EQ(song.History.Label(0), "T");
        EXPECT_EQ(Caches().size(), 6 - c.recorded.size());
        for (int k : c.recorded) EXPECT_FALSE(Caches().contains(QString("%1_a.wav").arg(k)));
        song.Undo();
        EXPECT_EQ(song.Datas, Empty());
    }
}

// A caret at 6, past the last note index 5, returns false without calling the tool. An answer of 0
// returns false after one call, and the tool's writes are discarded. In both cases no step is
// recorded and no cache is deleted.
TEST_F(NoteToolCommandTest, NothingHappensAtTheEndCaretOrWhenCancelled) {
    int calls = 0;
    song.SelStart = song.SelEnd = 6;
    EXPECT_FALSE(NoteToolCommand::Run(song, {"T", UndoRange::Selection, false}, Tool(1, true, &calls)));
    EXPECT_EQ(calls, 0);
    song.SelStart = song.SelEnd = 2;
    EXPECT_FALSE(NoteToolCommand::Run(song, {"T", UndoRange::Selection, false}, Tool(0, true, &calls)));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(song.Datas, Empty());
    EXPECT_EQ(song.History.Count(), 0);
    EXPECT_EQ(Caches().size(), 6);
}

// With the third option set, a tool that changes nothing makes Run return false, records nothing
// and leaves Modified false. With it cleared, the same tool still records a step and deletes the
// selected note's cache.
TEST_F(NoteToolCommandTest, AnUnchangedRunRecordsOnlyWhereTheToolAlwaysRecords) {
    song.SelStart = song.SelEnd = 2;
    EXPECT_FALSE(NoteToolCommand::Run(song, {"歌詞の変更", UndoRange::Selection, true}, Tool(1, false)));
    EXPECT_EQ(song.History.Count(), 0);
    EXPECT_EQ(Caches().size(), 6);
    EXPECT_FALSE(song.Modified);
    EXPECT_TRUE(NoteToolCommand::Run(song, {"オートで波打たせる", UndoRange::Selection, false}, Tool(1, false)));
    EXPECT_EQ(song.History.Count(), 1);
    EXPECT_EQ(Caches().size(), 5);
}

// The tool overwrites note 2 and then throws. The exception propagates, the partial write is
// rolled back, and the history and caches are left as they were.
TEST_F(NoteToolCommandTest, AFailingToolChangesNothing) {
    song.SelStart = song.SelEnd = 2;
    const auto failing = [](float&, qint32, qint32, auto&, auto&, auto&, QStringList& Datas) -> qint16 {
        Datas[2] = "half";
        throw RuntimeError(ErrOverflow);
    };
    EXPECT_THROW(NoteToolCommand::Run(song, {"T", UndoRange::Selection, false}, failing), RuntimeError);
    EXPECT_EQ(song.Datas, Empty());
    EXPECT_EQ(song.History.Count(), 0);
    EXPECT_EQ(Caches().size(), 6);
}

// Note 1 sets tempo=150, and the selection runs backwards from 3 to 2. The tool receives st 2, en
// 3 and tempo 150, the tempo in effect at note 2. It returns 0, so nothing is kept.
TEST_F(NoteToolCommandTest, TheToolGetsTheTempoAtTheSelectionStart) {
    song.Datas[1] = "\t\t\t\t\ttempo=150";
    song.SelStart = 3;
    song.SelEnd = 2;
    float seen = 0;
    qint32 seenSt = -1, seenEn = -1;
    NoteToolCommand::Run(song, {"T", UndoRange::Selection, false},
                         [&](float& tempo, qint32 st, qint32 en, auto&, auto&, auto&, auto&) -> qint16 {
                             seen = tempo;
                             seenSt = st;
                             seenEn = en;
                             return 0;
                         });
    EXPECT_EQ(seen, 150.0f);
    EXPECT_EQ(std::pair(seenSt, seenEn), std::pair(2, 3));
}

}  // namespace
