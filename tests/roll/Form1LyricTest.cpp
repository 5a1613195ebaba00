// The main window's lyric entry and tempo commands built offscreen: the lyric line, the inline lyric
// box, the alias menu, the song tempo box and a note's tempo option.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "../support/TestFiles.h"
#include "Form1.h"
#include "GlobalSettings.h"
#include "InputBoxDialog.h"
#include "ModalDialogs.h"
#include "NoteMan.h"
#include "OtoSettings.h"
#include "PopupMenus.h"
#include "RollFixture.h"
#include "ScriptedPrompts.h"
#include "frmEditBox.h"

namespace {

// Builds the QString from a UTF-16 literal, so kana and characters beyond the basic plane reach
// the form exactly as written.
QString U(const char16_t* text) { return QString::fromUtf16(text); }

// Adds two helpers to RollFixture: a small voice bank, and a way to type a lyric line and enter it
// as an insert or a replace.
class Form1LyricTest : public RollFixture {
protected:
    // A voice bank whose か has pre-utterance 30 and overlap 10, with a second alias for か.
    void LoadBank() {
        const QString bank = dir.filePath("bank");
        QDir().mkpath(bank);
        // The file has two CRLF records. The first ends in 30 and 10, the figures a changed lyric
        // later carries as 30:10 in the first field of its note record.
        TestFiles::Write(bank + "/oto.ini", "ka.wav=\x82\xa9,0,0,0,30,10\r\nka2.wav=\x82\xa9\x82\xa0,0,0,0,70,5\r\n");
        // The bank is parsed before any lyric is set, so lyric changes and the alias menu can look
        // their entries up.
        OtoSettings::LoadOtoIni(bank);
        Song().VoiceDir = bank;
    }
    void Enter(const QString& line, bool insert) {
        form->Text2->setText(line);
        // insert true inserts the words at the selection. false overwrites the lyrics of the
        // selected notes.
        form->EnterLyricLine(insert);
    }
};

// ---- The lyric line ----

TEST_F(Form1LyricTest, InsertOnAnEmptySongIsOneStepThatUndoesBackwards) {
    // The expectations show /L8 bringing every later word from the default 1920 ticks to 960, and
    // /D4 moving the next word from note 36 to 38.
    Enter(U(u"あ/L8か/D4さ"), true);
    EXPECT_EQ(Words(), QStringList({U(u"あ"), U(u"か"), U(u"さ")}));
    EXPECT_EQ(Song().Lengs.mid(0, 3), QList<qint32>({1920, 960, 960}));
    EXPECT_EQ(Song().Notes.mid(0, 3), QList<qint32>({36, 36, 38}));
    EXPECT_EQ(Song().SelStart, 0);
    EXPECT_EQ(Song().SelEnd, 2);
    ASSERT_EQ(Steps(), 1);
    EXPECT_EQ(LastLabel(), U(u"挿入"));
    // The undo text deletes the new notes from the highest index down (2, 1, 0), so each delete
    // still finds its index.
    EXPECT_TRUE(Song().History.UndoText(0).startsWith("DEL\t2\t2\r\nDEL\t1\t1\r\nDEL\t0\t0"));
    EXPECT_EQ(form->Text2->text(), U(u"あ/L8か/D4さ"));
    EXPECT_TRUE(Song().Modified);
    // A single undo removes all three notes, because the whole insert is one step.
    Song().Undo();
    EXPECT_EQ(Song().NoteCount, 0);
    Song().Redo();
    EXPECT_EQ(Words(), QStringList({U(u"あ"), U(u"か"), U(u"さ")}));
}

TEST_F(Form1LyricTest, InsertGoesAtTheSelectionStartAndSelectsTheNewNotes) {
    Build({{U(u"あ"), 480}, {U(u"い"), 480}, {U(u"う"), 480}});
    Song().SelStart = 2;
    // The selection is given reversed on purpose: the words still go in at the lower end, index 1,
    // and the two new notes become the selection 1..2.
    Song().SelEnd = 1;
    Enter(U(u"かき"), true);
    EXPECT_EQ(Words(), QStringList({U(u"あ"), U(u"か"), U(u"き"), U(u"い"), U(u"う")}));
    EXPECT_EQ(Song().SelStart, 1);
    EXPECT_EQ(Song().SelEnd, 2);
}

TEST_F(Form1LyricTest, ATokensOnlyLineRecordsNothingButLowersSelEnd) {
    Build({{U(u"あ"), 480}, {U(u"い"), 480}});
    Song().SelStart = Song().SelEnd = 1;
    // A line holding only tokens makes no note and records no step, yet SelEnd drops from 1 to 0.
    // A blank line keeps it at 0.
    Enter("/L8", true);
    EXPECT_EQ(Song().NoteCount, 2);
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(Song().SelEnd, 0);
    EXPECT_FALSE(Song().Modified);
    Enter("   ", true);
    EXPECT_EQ(Song().SelEnd, 0);
}

// A character beyond the basic plane is one note, and the song script keeps it whole.
TEST_F(Form1LyricTest, CharactersBeyondTheBasicPlaneAreOneNoteEachAndSurviveASave) {
    const QStringList lyrics{"a", U(u"😀"), "b", U(u"𠮷"), "c"};
    Enter(U(u"a😀b𠮷c"), true);
    EXPECT_EQ(Words(), lyrics);
    // Taken one at a time by the pencil and the sound list, too.
    form->Text2->setText(U(u"😀𠮷ゃ"));
    QString redo, undo;
    // The pencil takes one lyric at a time from the front of the line. The small kana stays with
    // the character before it, and the line is empty once both lyrics are taken.
    EXPECT_EQ(Song().TakeNextLyric(redo, undo), U(u"😀"));
    EXPECT_EQ(Song().TakeNextLyric(redo, undo), U(u"𠮷ゃ"));
    EXPECT_EQ(form->Text2->text(), QString());

    const QString path = dir.filePath("plane.vos");
    form->SaveSongScript(path);
    const QByteArray bytes = TestFiles::Read(path);
    // The script starts with the UTF-8 byte order mark. It holds the emoji as UTF-8, and no
    // character is replaced by a question mark.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.contains(U(u"Lyric=😀\r\n").toUtf8()));
    EXPECT_FALSE(bytes.contains("Lyric=?"));
    // Reopening the script gives the same five words, so neither the save nor the load splits a
    // surrogate pair.
    ASSERT_TRUE(form->OpenProject(path));
    EXPECT_EQ(Words(), lyrics);
}

TEST_F(Form1LyricTest, ReplacePassesOverRestsAndIgnoresExtraWords) {
    Build({{U(u"あ"), 480}, {U(u"い"), 480}, {"R", 480}, {U(u"う"), 480}, {"R", 480}, {U(u"え"), 480}, {U(u"お"), 480}});
    Song().SelStart = 2;
    Song().SelEnd = 4;
    Enter(U(u"かきくけ"), false);
    // Note 5 is reached from the rest at 4, inside the range; the scan stops after it.
    EXPECT_EQ(Words(), QStringList({U(u"あ"), U(u"い"), "R", U(u"か"), "R", U(u"き"), U(u"お")}));
    ASSERT_EQ(Steps(), 1);
    EXPECT_EQ(LastLabel(), U(u"歌詞の置換え"));
    // SelEnd ends on note 5, the last note rewritten, even though the range given ended at 4.
    EXPECT_EQ(Song().SelEnd, 5);
    Song().Undo();
    EXPECT_EQ(Words(), QStringList({U(u"あ"), U(u"い"), "R", U(u"う"), "R", U(u"え"), U(u"お")}));
}

TEST_F(Form1LyricTest, ReplacePastTheLastSungNoteDropsTheWord) {
    Build({{U(u"あ"), 480}, {"R", 480}});
    Song().SelStart = 1;
    Song().SelEnd = 2;
    // From the rest at 1 there is no sung note to reach, so both words are dropped and no step is
    // recorded.
    Enter(U(u"かき"), false);
    EXPECT_EQ(Words(), QStringList({U(u"あ"), "R"}));
    EXPECT_EQ(Steps(), 0);
}

TEST_F(Form1LyricTest, ReplaceButtonOnAnEmptySongDoesNothing) {
    form->Text2->setText(U(u"か"));
    // With no notes there is nothing to replace. The insert button on the same line then makes the
    // note.
    form->cmdLyricRepl_Click();
    EXPECT_EQ(Song().NoteCount, 0);
    form->cmdLyricIns_Click();
    EXPECT_EQ(Words(), QStringList({U(u"か")}));
}

TEST_F(Form1LyricTest, DoubleClickOnTheLyricLineEditsItOneWordALine) {
    form->Text2->setText(U(u"か き く"));
    ModalDialogs::ScopedHook hook([](QDialog& dialog) {
        auto* box = qobject_cast<frmEditBox*>(&dialog);
        ASSERT_NE(box, nullptr);
        // The dialog shows the space-separated words one per line. The edited lines come back
        // joined by single spaces.
        EXPECT_EQ(box->Text1->toPlainText(), U(u"か\nき\nく"));
        box->Text1->setPlainText(U(u"か\nけ"));
        // The document is marked modified, as typing into it would mark it.
        box->Text1->document()->setModified(true);
    });
    form->Text2_DblClick();
    EXPECT_EQ(form->Text2->text(), U(u"か け"));
}

// ---- The inline lyric box ----

TEST_F(Form1LyricTest, TheBoxOpensOverTheNoteWithItsLyricSelected) {
    Build({{U(u"あ"), 480}, {U(u"い"), 480}});
    form->ShowLyricBox(1);
    EXPECT_TRUE(!form->Text1->isHidden());
    EXPECT_EQ(form->Text1->text(), U(u"い"));
    EXPECT_EQ(form->Text1->selectedText(), U(u"い"));
    EXPECT_EQ(Song().SelStart, 1);
    // Index 5 is past the last of the two notes, so the call only raises one prompt.
    form->ShowLyricBox(5);
    EXPECT_EQ(prompts.Calls().size(), 1u);
}

TEST_F(Form1LyricTest, EnterStoresAChangedLyricAsOneStep) {
    LoadBank();
    Build({{U(u"あ"), 480}, {U(u"い"), 480}});
    form->ShowLyricBox(0);
    form->Text1->setText(U(u"か"));
    qint16 key = 13;
    // Key code 13 is Enter. It is consumed (set to 0), the box closes, and the changed lyric is
    // stored.
    form->Text1_KeyPress(key);
    EXPECT_EQ(key, 0);
    EXPECT_FALSE(!form->Text1->isHidden());
    EXPECT_EQ(Song().Words[0], U(u"か"));
    // The note's first record field takes 30:10 from the bank's entry for the new lyric.
    EXPECT_EQ(NoteMan::SplitRecord(Song().Datas[0])[0], "30:10");
    ASSERT_EQ(Steps(), 1);
    EXPECT_EQ(LastLabel(), U(u"歌詞の変更"));
    Song().Undo();
    EXPECT_EQ(Song().Words[0], U(u"あ"));
}

TEST_F(Form1LyricTest, EnterWithTheTextUnchangedRecordsNothing) {
    Build({{U(u"あ"), 480}, {U(u"い"), 480}});
    form->ShowLyricBox(0);
    qint16 key = 13;
    form->Text1_KeyPress(key);
    EXPECT_EQ(Steps(), 0);
    EXPECT_FALSE(Song().Modified);
}

TEST_F(Form1LyricTest, EnterAtTheEndCaretPutsTheCaretAfterTheLastNote) {
    Build({{U(u"あ"), 480}});
    form->ShowLyricBox(0);
    Song().SelStart = 1;
    // The caret sits past the last note (SelStart 1 of one note). After Enter, CurrentNote is
    // cleared to -1 and the caret stays collapsed at 1.
    form->CurrentNote = 0;
    qint16 key = 13;
    form->Text1_KeyPress(key);
    EXPECT_EQ(form->CurrentNote, -1);
    EXPECT_EQ(Song().SelStart, 1);
    EXPECT_EQ(Song().SelEnd, 1);
}

TEST_F(Form1LyricTest, EscClearsTheGuardAndKeepsTheLyric) {
    Build({{U(u"あ"), 480}});
    form->LyricBoxGuard = -1;
    form->ShowLyricBox(0);
    form->Text1->setText(U(u"か"));
    // Key code 27 is Esc. It closes the box without storing the text and resets the guard from -1
    // to 0.
    qint16 key = 27;
    form->Text1_KeyPress(key);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(form->LyricBoxGuard, 0);
    EXPECT_FALSE(!form->Text1->isHidden());
    // The box is already closed, so losing focus stores nothing.
    form->Text1_LostFocus();
    EXPECT_EQ(Song().Words[0], U(u"あ"));
    EXPECT_EQ(Steps(), 0);
}

TEST_F(Form1LyricTest, LeavingTheBoxStoresANewTextAndKeepsTheCaret) {
    Build({{U(u"あ"), 480}, {U(u"い"), 480}});
    form->ShowLyricBox(1);
    form->Text1->setText(U(u"く"));
    form->Text1_LostFocus();
    EXPECT_FALSE(!form->Text1->isHidden());
    EXPECT_EQ(Song().Words[1], U(u"く"));
    EXPECT_EQ(Song().SelStart, 1);
    EXPECT_TRUE(Song().Modified);
    ASSERT_EQ(Steps(), 1);
    EXPECT_EQ(LastLabel(), U(u"歌詞の変更"));
    // Closed, the box stores nothing more.
    EXPECT_FALSE(form->CommitLyricBox());
    EXPECT_EQ(Steps(), 1);
}

// ---- The alias menu ----

TEST_F(Form1LyricTest, AliasMenuOpensOnlyWithCandidatesAndSetsTheLyricAlone) {
    LoadBank();
    Build({{U(u"か"), 480}, {U(u"ぬ"), 480}});
    std::vector<QStringList> shown;
    PopupMenus::ScopedHook hook([&](QMenu& menu) -> QAction* {
        QStringList captions;
        for (QAction* a : menu.actions()) captions << a->text();
        shown.push_back(captions);
        // The hook records each menu's captions and picks the last item, as a user clicking it
        // would.
        return menu.actions().last();
    });
    qint16 index = 1;
    // The second note's lyric has no entry in the bank, so no menu appears.
    form->ShowAliasMenu(index);
    EXPECT_TRUE(shown.empty());
    const QString datas = Song().Datas[0];
    index = 0;
    form->ShowAliasMenu(index);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], QStringList({U(u"か"), U(u"かあ")}));
    EXPECT_EQ(form->CurrentNote, 0);
    EXPECT_EQ(Song().Words[0], U(u"かあ"));
    // Choosing an alias changes only the lyric. The first record field stays as it was before the
    // choice.
    EXPECT_EQ(NoteMan::SplitRecord(Song().Datas[0])[0], NoteMan::SplitRecord(datas)[0]);
    ASSERT_EQ(Steps(), 1);
    EXPECT_EQ(LastLabel(), U(u"歌詞の変更"));
    // The same alias again changes nothing and records nothing.
    form->mnW0_Click(1);
    EXPECT_EQ(Steps(), 1);
}

// ---- Tempo ----

TEST_F(Form1LyricTest, SongTempoTakesTenTo512AndIsNotUndone) {
    Build({{U(u"あ"), 480}});
    Song().SelStart = Song().SelEnd = 1;
    struct Case {
        std::optional<QString> typed;
        float tempo;
    };
    // 512.5 and 9.99 fall outside 10..512. x is not a number, 1e39 overflows a float, and nullopt
    // is Cancel, so all keep 120. Typing 120 is accepted but changes nothing, so the song is not
    // marked modified.
    const Case cases[] = {{"512.5", 120}, {"9.99", 120}, {"x", 120}, {"120", 120},
                          {"1e39", 120},  {std::nullopt, 120}, {"512", 512}, {"10", 10}};
    for (const Case& c : cases) {
        Song().Tempo = 120;
        Song().SetModified(false);
        const auto hook = Answer({c.typed});
        form->txtTempo_Click();
        EXPECT_EQ(Song().Tempo, c.tempo) << c.typed.value_or("cancel").toStdString();
        EXPECT_EQ(Song().Modified, c.tempo != 120);
    }
    // The first prompt has the song-tempo title and offers the current tempo, 120, as its default.
    EXPECT_EQ(asked.front(), std::make_pair(U(u"全体のテンポの変更"), QString("120")));
    // The tempo box shows two decimals after the last case accepted 10.
    EXPECT_EQ(form->txtTempo->text(), "10.00");
    EXPECT_EQ(Steps(), 0);
    // The tempo change is never recorded, so Undo leaves 10 in place.
    Song().Undo();
    EXPECT_EQ(Song().Tempo, 10);
}

TEST_F(Form1LyricTest, NoteTempoIsStoredAsAStepAndRemovedByZero) {
    Build({{U(u"あ"), 480}, {U(u"い"), 480}});
    form->TargetNote = 1;
    {
        const auto hook = Answer({"135.456"});
        form->mnSetTempo_Click();
    }
    // 135.456 is stored rounded to two decimals, 135.46, and the tempo box shows the same.
    EXPECT_EQ(NoteMan::GetNoteOption(Song().Datas[1], "tempo"), "135.46");
    EXPECT_EQ(form->txtTempo->text(), "135.46");
    ASSERT_EQ(Steps(), 1);
    EXPECT_EQ(LastLabel(), U(u"テンポの設定"));
    // Negative values, values above the range and overflowing values are each refused, and the
    // stored tempo is kept.
    for (const char* refused : {"-5", "600", "1e39"}) {
        const auto hook = Answer({QString(refused)});
        form->mnSetTempo_Click();
        EXPECT_EQ(NoteMan::GetNoteOption(Song().Datas[1], "tempo"), "135.46") << refused;
    }
    {
        const auto hook = Answer({std::nullopt});
        form->mnSetTempo_Click();
    }
    EXPECT_EQ(Steps(), 1);
    // The prompt offers the note's current tempo, 135.46, as its default.
    EXPECT_EQ(asked.back(), std::make_pair(U(u"テンポの設定"), QString("135.46")));
    {
        const auto hook = Answer({"0"});
        form->mnSetTempo_Click();
    }
    // Entering 0 removes the option instead of storing 0. The two undos then step back through the
    // removal and the first setting.
    EXPECT_EQ(NoteMan::GetNoteOption(Song().Datas[1], "tempo"), "");
    Song().Undo();
    EXPECT_EQ(NoteMan::GetNoteOption(Song().Datas[1], "tempo"), "135.46");
    Song().Undo();
    EXPECT_EQ(NoteMan::GetNoteOption(Song().Datas[1], "tempo"), "");
}

TEST_F(Form1LyricTest, NoteTempoWithoutATargetNoteIsTrapped) {
    Build({{U(u"あ"), 480}});
    // Note 3 does not exist in a one-note song, so the command raises one prompt and changes
    // nothing.
    form->TargetNote = 3;
    form->mnSetTempo_Click();
    EXPECT_EQ(prompts.Calls().size(), 1u);
    EXPECT_EQ(Steps(), 0);
}

}  // namespace
