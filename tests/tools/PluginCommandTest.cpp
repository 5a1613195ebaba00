// The plug-in command's bookkeeping around a fake plug-in: undo, redo, selection and caches.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "../core/FakeWindowHost.h"
#include "../support/TestFiles.h"
#include "PluginCommand.h"
#include "RuntimeError.h"
#include "SongModel.h"

namespace {

// Builds a QString from a UTF-16 literal so kana words compare exactly against the song's words.
QString U(const char16_t* text) { return QString::fromUtf16(text); }

// Each test starts from five notes with the temporary folder as both cache and temp folder, plus
// six render files named 0_a.wav to 5_a.wav.
class PluginCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        song.CacheDir = dir.path();
        song.TempFolder = dir.path();
        song.Lengs = {480, 480, 480, 480, 480};
        song.Words = {U(u"あ"), U(u"い"), U(u"う"), U(u"え"), U(u"お")};
        song.Notes = {60, 62, 64, 65, 67};
        song.Datas = {"10:5\t100\t\t\t\t", "", "", "", ""};
        song.NoteCount = 5;
        // Start lies after end on purpose: the first test expects notes 1 to 3 edited and the pair
        // stored back as (1, 3).
        song.SelStart = 3;
        song.SelEnd = 1;
        // k runs to 5, so one file matches no note; the failure test counts on all six surviving.
        for (int k = 0; k <= 5; ++k) TestFiles::Write(dir.filePath(QString("%1_a.wav").arg(k)), "x");
    }
    // Lists only .wav files, so a test sees exactly which renders the command removed.
    QStringList Caches() const { return QDir(dir.path()).entryList({"*.wav"}, QDir::Files); }
    // A plug-in that applies edit to the text it is handed, remembering that text.
    NoteMan::PluginRunner Plugin(std::function<QString(QString)> edit) {
        // The runner captures this, so the fixture must outlive every call the command makes
        // through it.
        return [this, edit](const QString& name, const QString& text) {
            seenName = name;
            seenText = text;
            return edit(text);
        };
    }
    static QString Lyrics(QString text, const QString& lyric) {
        // Matches a numbered header such as [#0001], its CRLF, then the fewest non-'[' characters
        // up to Lyric=, so each replacement stays inside one note; [#PREV] and [#NEXT] never
        // match.
        static const QRegularExpression numbered(R"((\[#\d{4}\]\r\n(?:[^\[]*?))Lyric=[^\r]*)");
        return text.replace(numbered, "\\1Lyric=" + lyric);
    }
    static QString Deleted(QString text) {
        // Only numbered notes become [#DELETE]; the neighbour sections stay, so the answer deletes
        // exactly the handed notes.
        return text.replace(QRegularExpression(R"(\[#\d{4}\])"), "[#DELETE]");
    }
    static QString Inserted(QString text, int n, int length = 480) {
        QString notes;
        for (int k = 0; k < n; ++k)
            notes += QStringLiteral("[#INSERT]\r\nLength=%1\r\nLyric=new\r\nNoteNum=60\r\n").arg(length);
        // New notes go before [#NEXT], after the handed notes; without a [#NEXT] section they are
        // appended.
        const qsizetype next = text.indexOf("[#NEXT]");
        return next < 0 ? text + notes : text.insert(next, notes);
    }

    QTemporaryDir dir;
    FakeWindowHost host;
    SongModel song{host};
    QString seenName, seenText;
};

TEST_F(PluginCommandTest, AnAnswerBecomesOneUndoStepOverTheSelection) {
    const SongState start = song.Snapshot();
    ASSERT_TRUE(PluginCommand::RunPlugin(song, "P", Plugin([](QString t) { return Lyrics(t, "la"); })));
    EXPECT_EQ(seenName, "P");
    EXPECT_TRUE(seenText.contains("[#PREV]") && seenText.contains("[#NEXT]"));
    EXPECT_EQ(song.Words, QStringList({U(u"あ"), "la", "la", "la", U(u"お")}));
    EXPECT_EQ(song.Datas[0], "10:5\t100\t\t\t\t");
    EXPECT_EQ(host.menus[EditMenuItem::Undo].caption, U(u"プラグインの実行を元に戻す(&U)"));
    EXPECT_TRUE(song.Modified);
    // The start-after-end selection comes back ordered.
    EXPECT_EQ(std::pair(song.SelStart, song.SelEnd), std::pair(1, 3));
    // Files 0 to 4 are gone, the edited notes 1 to 3 and the notes on either side; 5_a.wav names
    // no note and stays.
    EXPECT_EQ(Caches(), QStringList{"5_a.wav"});
    const SongState changed = song.Snapshot();
    // Undo restores all four arrays, while Redo at the end brings back the answer's words and
    // records.
    song.Undo();
    EXPECT_EQ(song.Lengs, start.Lengs);
    EXPECT_EQ(song.Words, start.Words);
    EXPECT_EQ(song.Notes, start.Notes);
    EXPECT_EQ(song.Datas[0], start.Datas[0]);
    song.Redo();
    EXPECT_EQ(song.Words, changed.Words);
    EXPECT_EQ(song.Datas, changed.Datas);
}

TEST_F(PluginCommandTest, TheCaretAfterTheLastNoteHandsOverOnlyThePreviousNote) {
    // An empty selection at index 5, which equals NoteCount, is a caret after the last note.
    song.SelStart = song.SelEnd = 5;
    PluginCommand::RunPlugin(song, "P", Plugin([](QString t) { return t + "[#0005]\r\nLyric=x\r\n"; }));
    EXPECT_TRUE(seenText.contains("[#PREV]"));
    EXPECT_FALSE(seenText.contains(QRegularExpression(R"(\[#\d{4}\])")));
    // The before text: the "DEL" of the answer's range, then the last note's record only.
    const QStringList undo = song.History.UndoText(0).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(undo.size(), 2);
    // Note 4 is the [#PREV] note, the only record saved for undo.
    EXPECT_TRUE(undo[1].startsWith("PROP\t4\t"));
}

TEST_F(PluginCommandTest, DeletingTheWholeRangeMovesTheCaretToTheEnd) {
    PluginCommand::RunPlugin(song, "P", Plugin(Deleted));
    EXPECT_EQ(song.Words, QStringList({U(u"あ"), U(u"お")}));
    EXPECT_EQ(song.NoteCount, 2);
    EXPECT_TRUE(song.History.UndoText(0).startsWith("DEL\t1\t0\r\n"));
    // With two notes left, (2, 2) is the caret after the last one.
    EXPECT_EQ(std::pair(song.SelStart, song.SelEnd), std::pair(2, 2));
    song.Undo();
    EXPECT_EQ(song.Words, QStringList({U(u"あ"), U(u"い"), U(u"う"), U(u"え"), U(u"お")}));
}

TEST_F(PluginCommandTest, InsertedNotesAreSelectedAndTheirNeighboursCachesGo) {
    // A caret at 2 hands over note 2, and the two notes inserted before [#NEXT] follow it at 3 and
    // 4.
    song.SelStart = song.SelEnd = 2;
    PluginCommand::RunPlugin(song, "P", Plugin([](QString t) { return Inserted(t, 2); }));
    EXPECT_EQ(song.Words, QStringList({U(u"あ"), U(u"い"), U(u"う"), "new", "new", U(u"え"), U(u"お")}));
    EXPECT_EQ(std::pair(song.SelStart, song.SelEnd), std::pair(2, 4));
    // Notes 1..5 of the new song lost their renders (the files named by the old indexes).
    EXPECT_EQ(Caches(), QStringList({"0_a.wav"}));
    song.Undo();
    EXPECT_EQ(song.NoteCount, 5);
}

TEST_F(PluginCommandTest, NoAnswerOrAFailureLeavesEverythingAsItWas) {
    const SongState start = song.Snapshot();
    // Stands in for the exchange step: it edits note 1's word and length, then raises, so the test
    // can see that half-made edits are undone.
    const auto failingExchange = [](const NoteMan::PluginRunner&, const QString&, const QString&, const QString&,
                                    qint32, qint32&, float, QList<qint32>& Lengs, QStringList& Words,
                                    QList<qint32>&, QStringList&) -> QString {
        Words[1] = "half";
        Lengs[1] = 1;
        throw RuntimeError(ErrOverflow);
    };
    const struct {
        const char* name;
        std::function<bool()> run;
        bool raises;
    } cases[] = {
        {"unchanged", [&] { return PluginCommand::RunPlugin(song, "P", Plugin([](QString t) { return t; })); },
         false},
        {"empty", [&] { return PluginCommand::RunPlugin(song, "P", Plugin([](QString) { return QString(); })); },
         false},
        {"not started",
         [&] {
             return PluginCommand::RunPlugin(song, "P", [](const QString&, const QString&) -> QString {
                 throw RuntimeError(ErrFileNotFound);
             });
         },
         true},
        // Five notes of 7,200 beats: past the 32,735 beats the roll shows.
        {"past the roll",
         [&] {
             return PluginCommand::RunPlugin(song, "P",
                                             Plugin([](QString t) { return Inserted(t, 5, 3455999); }));
         },
         true},
        {"fails midway",
         [&] {
             // The fourth argument replaces the exchange step with the failing one above.
             return PluginCommand::RunPlugin(song, "P", Plugin([](QString t) { return Lyrics(t, "x"); }),
                                             failingExchange);
         },
         true},
    };
    // Every case runs on the same song; each must leave it as it was, so later cases also start
    // from the snapshot.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool raised = false;
        try {
            // Only checked when the run returns; a raised error skips it and sets raised instead.
            EXPECT_FALSE(c.run());
        } catch (const RuntimeError&) {
            raised = true;
        }
        EXPECT_EQ(raised, c.raises);
        EXPECT_EQ(song.Words, start.Words);
        EXPECT_EQ(song.Lengs, start.Lengs);
        EXPECT_EQ(song.History.Count(), 0);
        EXPECT_FALSE(song.Modified);
        // All six render files must survive, so no cache is cleared before a change is kept.
        EXPECT_EQ(Caches().size(), 6);
    }
}

}  // namespace
