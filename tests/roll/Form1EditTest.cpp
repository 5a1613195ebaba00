// The main window's keys on the roll and its note-list edit commands built offscreen: paste, rests,
// transposition, merge, quantize, rest removal, search, selection, undo, quit and the readme.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QMenu>
#include <QRadioButton>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "../support/EventWait.h"
#include "../support/TestFiles.h"
#include "Form1.h"
#include "InputBoxDialog.h"
#include "ModalDialogs.h"
#include "MsgBoxStyle.h"
#include "PictureBox.h"
#include "PopupMenus.h"
#include "Process.h"
#include "RollFixture.h"
#include "RuntimeError.h"
#include "ScriptedPrompts.h"
#include "ScrollBar.h"
#include "SongLength.h"
#include "OtoSettings.h"
#include "SampleFiles.h"
#include "TextFile.h"
#include "frmFromList.h"

namespace {

QString U(const char16_t* text) { return QString::fromUtf16(text); }

class Form1EditTest : public RollFixture {
protected:
    QList<qint32> Lengths() { return Song().Lengs.mid(0, Song().NoteCount); }
    // Counts the runs of a menu item whose command another part of the window provides.
    int* Count(QAction* action) {
        counters.push_back(std::make_unique<int>(0));
        int* n = counters.back().get();
        QObject::connect(action, &QAction::triggered, form.get(), [n] { ++*n; });
        return n;
    }

    std::vector<std::unique_ptr<int>> counters;
};

// ---- Keys ----

TEST_F(Form1EditTest, EnterOpensTheBoxOnTheCurrentNoteUnlessTheGuardIsSet) {
    Build({{U(u"あ"), 480}, {U(u"い"), 480}});
    form->CurrentNote = -1;
    form->Picture2_KeyUp(13, 0);
    EXPECT_TRUE(form->Text1->isHidden());
    form->CurrentNote = 1;
    form->LyricBoxGuard = -1;
    form->Picture2_KeyUp(13, 0);
    EXPECT_TRUE(form->Text1->isHidden());
    EXPECT_EQ(form->LyricBoxGuard, 0);
    form->Picture2_KeyUp(13, 1);
    EXPECT_TRUE(form->Text1->isHidden());
    form->Picture2_KeyUp(13, 0);
    EXPECT_FALSE(form->Text1->isHidden());
    EXPECT_EQ(form->Text1->text(), U(u"い"));
    EXPECT_EQ(form->LyricBoxGuard, -1);
    EXPECT_EQ(Song().SelStart, 1);
}

TEST_F(Form1EditTest, KeysRunTheirCommandsOnlyWithoutModifiersOrWithCtrlAlone) {
    int* next = Count(form->mnNoteNext);
    int* back = Count(form->mnNoteBack);
    int* last = Count(form->mnNoteLast);
    int* top = Count(form->mnNoteTop);
    int* pitch = Count(form->mnAutoPitch);
    const struct {
        qint16 key, shift;
        int *counter, expected;
    } cases[] = {
        {39, 0, next, 1}, {39, 1, next, 1}, {39, 4, next, 1}, {39, 3, next, 1}, {37, 0, back, 1},
        {39, 2, last, 1}, {37, 2, top, 1},  {89, 0, pitch, 1}, {89, 2, pitch, 1}, {65, 0, pitch, 1},
    };
    for (const auto& c : cases) {
        form->Picture2_KeyUp(c.key, c.shift);
        EXPECT_EQ(*c.counter, c.expected) << c.key << "+" << c.shift;
    }
}

TEST_F(Form1EditTest, ArrowsAndEnterStepOverRestsOnTheRoll) {
    Build({{U(u"あ"), 480}, {"R", 480}, {U(u"い"), 480}, {U(u"う"), 480}, {"R", 480}});
    Select(0, 0);
    form->RedrawAll();
    const struct {
        qint16 key, shift;
        qint32 caret;
    } steps[] = {{39, 0, 2}, {39, 1, 2}, {39, 4, 2}, {39, 2, 3}, {37, 0, 2}, {37, 2, 0}, {37, 0, 0}};
    for (const auto& c : steps) {
        form->Picture2_KeyUp(c.key, c.shift);
        EXPECT_EQ(std::pair(Song().SelStart, Song().SelEnd), std::pair(c.caret, c.caret))
            << c.key << "+" << c.shift;
    }
    // The box opened by Enter: its own Enter stores the lyric and steps on; the key's release at the roll
    // only clears the guard, and the next Enter opens the box on the next sung note.
    form->CurrentNote = 0;
    form->Picture2_KeyUp(13, 0);
    ASSERT_FALSE(form->Text1->isHidden());
    form->Text1->setText(U(u"か"));
    qint16 key = 13;
    form->Text1_KeyPress(key);
    EXPECT_EQ(Song().Words[0], U(u"か"));
    EXPECT_EQ(Song().SelStart, 2);
    form->Picture2_KeyUp(13, 0);
    EXPECT_TRUE(form->Text1->isHidden());
    form->Picture2_KeyUp(13, 0);
    ASSERT_FALSE(form->Text1->isHidden());
    EXPECT_EQ(form->Text1->text(), U(u"い"));
}

TEST_F(Form1EditTest, ToolKeysFollowTheirControls) {
    form->optMode[1]->setChecked(true);
    form->optMode[0]->setEnabled(false);
    form->Picture2_KeyUp('G', 0);
    EXPECT_TRUE(form->optMode[1]->isChecked());
    form->optMode[0]->setEnabled(true);
    form->Picture2_KeyUp('G', 0);
    EXPECT_TRUE(form->optMode[0]->isChecked());
    const bool view = form->chkView->isChecked();
    form->Picture2_KeyUp('Z', 0);
    EXPECT_NE(form->chkView->isChecked(), view);
    form->Picture2_KeyUp('Z', 0);
    EXPECT_EQ(form->chkView->isChecked(), view);
    std::vector<QMenu*> popped;
    PopupMenus::ScopedHook hook([&](QMenu& menu) -> QAction* {
        popped.push_back(&menu);
        return nullptr;
    });
    form->Picture2_KeyUp('B', 0);
    form->Picture2_KeyUp('N', 0);
    EXPECT_EQ(popped, std::vector<QMenu*>({form->mnNoteTools, form->mnPluginParent}));
}

// ---- Paste and rests ----

TEST_F(Form1EditTest, PasteInsertsTheCopiedNotesAsOneStep) {
    Build({{U(u"か"), 480, 50}, {U(u"き"), 960, 52}, {U(u"く"), 240}});
    form->mnPaste_Click();
    EXPECT_EQ(Steps(), 0);
    Select(0, 1);
    form->mnCopy_Click();
    EXPECT_EQ(QApplication::clipboard()->text(), U(u"かき"));
    Select(3, 3);
    form->mnPaste_Click();
    form->mnPaste_Click();
    EXPECT_EQ(Words(), QStringList({U(u"か"), U(u"き"), U(u"く"), U(u"か"), U(u"き"), U(u"か"), U(u"き")}));
    EXPECT_EQ(Song().Notes[4], 52);
    EXPECT_EQ(Song().SelStart, 3);
    EXPECT_EQ(Song().SelEnd, 4);
    EXPECT_EQ(Steps(), 2);
    EXPECT_EQ(LastLabel(), U(u"ノートの貼付け"));
    form->mnUndo_Click();
    form->mnUndo_Click();
    EXPECT_EQ(Words(), QStringList({U(u"か"), U(u"き"), U(u"く")}));
    form->mnRedo_Click();
    EXPECT_EQ(Song().NoteCount, 5);
}

// A paste that would take the song past the 32,735 beats the roll shows says so and changes nothing:
// the song could be neither drawn nor opened again once saved.
TEST_F(Form1EditTest, APastePastTheRollsLengthChangesNothing) {
    Build({{U(u"か"), 13823996}, {U(u"き"), 13823996}, {U(u"く"), 1920}});
    Select(0, 1);
    form->mnCopy_Click();
    Select(3, 3);
    form->mnPaste_Click();
    ASSERT_EQ(Song().NoteCount, 5) << "four notes of 7,200 beats fit";
    const SongState song = Song().Snapshot();
    const QImage roll = form->Picture2->Image();
    prompts.Clear();
    form->mnPaste_Click();
    ASSERT_EQ(prompts.Calls().size(), 1u);
    EXPECT_EQ(prompts.Calls()[0].prompt,
              U(u"曲がピアノロールの長さ（32735拍）を超えるため、実行できません。"));
    EXPECT_EQ(Song().Snapshot(), song);
    EXPECT_EQ(Steps(), 1);
    EXPECT_TRUE(form->Picture2->Image() == roll);
}

// A song 480 ticks short of the roll's 32,735 beats takes no further note by any command that inserts
// one: the song stays (the rest insert says nothing, as with any failure of it; the others say why).
TEST_F(Form1EditTest, NoInsertTakesTheSongPastTheRollsLength) {
    std::vector<RollNote> notes(4, {U(u"あ"), 13823996});
    notes.push_back({U(u"い"), 32735 * 1920 - 4 * 13823996 - 480});
    Build(notes);
    Select(5, 5);
    form->RedrawAll();
    const SongState song = Song().Snapshot();
    const QString tooLong = U(u"曲がピアノロールの長さ（32735拍）を超えるため、実行できません。");
    const struct {
        const char* what;
        std::function<void()> act;
        bool told;
    } cases[] = {
        {"rest insert", [&] { form->mnInsert_Click(); }, false},
        {"note insert",
         [&] {
             const auto hook = Answer({U(u"か")});
             form->mnToneIns_Click();
         },
         true},
        {"note from MIDI input or the sound list",
         [&] {
             QString word = U(u"か");
             form->InsertTonePub(word, 60, 0, false);
         },
         true},
        {"lyric entry",
         [&] {
             bool insert = true;
             form->EnterLyricLine(insert);
             EXPECT_EQ(form->Text2->text(), U(u"かき"));
         },
         true},
        {"pencil",
         [&] {
             form->optMode[1]->setChecked(true);
             form->Picture2_MouseDown(1, 0, 2100, 9 * 210 + 50);
             form->Picture2_MouseMove(1, 0, 2755, 9 * 210 + 50);
             form->Picture2_MouseUp(1, 0, 2755, 9 * 210 + 50);
             form->optMode[0]->setChecked(true);
             EXPECT_EQ(form->Text2->text(), U(u"かき")) << "the lyric line gave up a word";
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.Clear();
        form->Text2->setText(U(u"かき"));
        c.act();
        EXPECT_EQ(Song().Snapshot(), song);
        EXPECT_EQ(Steps(), 0);
        EXPECT_EQ(prompts.Texts(), c.told ? QStringList{tooLong} : QStringList());
    }
}

// Every tick an edit adds counts against the roll's 32,735 beats, up to the last note it pastes or
// lengthens: an edit that ends the song on the limit is taken, one a tick past it says so and leaves
// the song and its undo history as they were.
TEST_F(Form1EditTest, APasteOrQuantizeMayEndTheSongOnTheRollsLastTickButNotPastIt) {
    constexpr qint32 kLongest = 13823996;
    // The room left after four notes of 7,200 beats; a filler note takes all but what the edit needs.
    constexpr qint32 kRoom = 32735 * 1920 - 4 * kLongest;
    const QString tooLong = U(u"曲がピアノロールの長さ（32735拍）を超えるため、実行できません。");
    // The last two notes copied and pasted at the end: their 1,440 ticks twice over; the first pasted
    // note alone still fits.
    const auto paste = [&] {
        Select(5, 6);
        form->mnCopy_Click();
        Select(7, 7);
        form->mnPaste_Click();
    };
    // The note of 520 ticks rounded to units of 80: 40 ticks longer.
    const auto quantize = [&] {
        Select(5, 6);
        const auto hook = Answer({"20"});
        form->mnQuontize_Click();
    };
    const struct {
        const char* what;
        qint32 filler;
        qint32 fifth;
        qint32 sixth;
        std::function<void()> edit;
        bool taken;
    } cases[] = {
        {"a paste ending on the limit", kRoom - 2 * 1440, 480, 960, paste, true},
        {"a paste whose last note ends a tick past it", kRoom - 2 * 1440 + 1, 480, 960, paste, false},
        {"a quantize ending on the limit", kRoom - 1000 - 40, 520, 480, quantize, true},
        {"a quantize ending a tick past it", kRoom - 1000 - 40 + 1, 520, 480, quantize, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Song().ClearSong();
        std::vector<RollNote> notes(4, {U(u"あ"), kLongest});
        notes.insert(notes.end(), {{"R", c.filler}, {U(u"か"), c.fifth}, {U(u"き"), c.sixth}});
        Build(notes);
        const SongState song = Song().Snapshot();
        prompts.Clear();
        c.edit();
        if (c.taken) {
            EXPECT_EQ(SongLength::Ticks(Song().Lengs, Song().NoteCount), qint64(32735) * 1920);
            EXPECT_EQ(Steps(), 1);
            EXPECT_EQ(prompts.Texts(), QStringList());
        } else {
            EXPECT_EQ(Song().Snapshot(), song);
            EXPECT_EQ(Steps(), 0);
            EXPECT_EQ(prompts.Texts(), QStringList{tooLong});
        }
    }
}

// After a cut the caret lies past the last note; the paste there lands out of view unless it scrolls.
TEST_F(Form1EditTest, PasteBringsThePastedNotesIntoView) {
    form->VScroll1->SetValue(30);
    std::vector<RollNote> song(40, {U(u"ら"), 1920, 40});
    song[2].lyric = U(u"か");
    Build(song);
    Select(2, 2);
    form->mnCut_Click();
    ASSERT_EQ(Song().SelStart, Song().NoteCount);
    form->HScroll1->SetValue(0);
    form->mnPaste_Click();
    const qint32 pasted = Song().NoteCount - 1;
    ASSERT_EQ(Words()[pasted], U(u"か"));
    const NoteRectRecord& box = form->NoteRect.at(size_t(pasted));
    EXPECT_GE(box.X, 1560);
    EXPECT_LE(double(box.X) + box.Width, form->Picture2->ScaleWidth());
}

TEST_F(Form1EditTest, EditKeysGoToTheFocusedTextBox) {
    Build({{U(u"か"), 480}});
    Select(0, 0);
    form->mnCopy_Click();
    QApplication::clipboard()->setText("typed");
    form->show();
    form->Text2->setText("x");
    form->Text2->setFocus();
    form->Text2->end(false);
    form->mnPaste_Click();
    EXPECT_EQ(form->Text2->text(), "xtyped");
    EXPECT_EQ(Song().NoteCount, 1);
    form->mnSelectAll_Click();
    EXPECT_EQ(form->Text2->selectedText(), "xtyped");
    EXPECT_EQ(Song().SelEnd, 0);
    form->hide();
}

TEST_F(Form1EditTest, RestAndNoteInsertion) {
    Build({{U(u"か"), 480}});
    Select(5, 5);
    form->cmdInsR_Click();
    EXPECT_EQ(Words(), QStringList({U(u"か"), "R"}));
    EXPECT_EQ(Song().Lengs[1], 1920);
    EXPECT_EQ(Song().SelStart, 2);
    EXPECT_EQ(LastLabel(), U(u"休符の挿入"));
    Select(0, 0);
    {
        const auto hook = Answer({U(u"さ")});
        form->mnToneIns_Click();
    }
    EXPECT_EQ(AskedTexts(), QStringList({"R"}));
    EXPECT_EQ(Words(), QStringList({U(u"さ"), U(u"か"), "R"}));
    EXPECT_EQ(Song().SelStart, 0);
    EXPECT_EQ(LastLabel(), U(u"ノートの挿入"));
    {
        const auto hook = Answer({std::nullopt});
        form->mnToneIns_Click();
    }
    EXPECT_EQ(Steps(), 2);
    form->mnUndo_Click();
    EXPECT_EQ(Words(), QStringList({U(u"か"), "R"}));
}

// ---- Transposition and merge ----

TEST_F(Form1EditTest, TranspositionStopsAt83AndUndoRestoresTheNote) {
    Build({{U(u"か"), 480, 80}});
    form->mnMoveUp_Click();
    EXPECT_EQ(Steps(), 0);
    Select(0, 0);
    {
        const auto hook = Answer({"5"});
        form->mnMoveNote_Click();
    }
    EXPECT_EQ(Song().Notes[0], 83);
    EXPECT_EQ(LastLabel(), U(u"キーの変更"));
    form->mnUndo_Click();
    EXPECT_EQ(Song().Notes[0], 80);
    form->mnMoveDown_Click();
    EXPECT_EQ(Song().Notes[0], 79);
}

TEST_F(Form1EditTest, MergeJoinsSungLyricsAndAllLengths) {
    const struct {
        std::vector<RollNote> notes;
        QString merged;
    } cases[] = {
        {{{U(u"か"), 480}, {"R", 480}, {U(u"き"), 480}, {U(u"く"), 480}}, U(u"かきく")},
        {{{"R", 480}, {U(u"か"), 480}}, U(u"か")},
        {{{"r", 480}, {U(u"か"), 480}}, U(u"rか")},
    };
    for (const auto& c : cases) {
        Song().ClearSong();
        Build(c.notes);
        Select(0, Song().NoteCount);
        form->mnNoteMerge_Click();
        EXPECT_EQ(Words(), QStringList({c.merged}));
        EXPECT_EQ(Song().Lengs[0], 480 * qint32(c.notes.size()));
        EXPECT_EQ(LastLabel(), U(u"ノート結合"));
        form->mnUndo_Click();
        EXPECT_EQ(Song().NoteCount, qint32(c.notes.size()));
    }
}

// ---- Quantize and rest removal ----

TEST_F(Form1EditTest, QuantizeRoundsToTheUnitAndRemovesNotesBelowHalfOfIt) {
    Build({{U(u"あ"), 500}, {U(u"い"), 520}, {U(u"う"), 30}, {U(u"え"), 700}, {U(u"お"), 470}});
    {
        const auto hook = Answer({"abc", "20"});
        form->mnQuontize_Click();
    }
    EXPECT_EQ(AskedTexts(), QStringList({"20", "abc"}));
    EXPECT_EQ(Words(), QStringList({U(u"あ"), U(u"い"), U(u"え"), U(u"お")}));
    EXPECT_EQ(Lengths(), QList<qint32>({480, 560, 700, 470}));
    EXPECT_EQ(LastLabel(), U(u"クォンタイズ"));
    form->mnUndo_Click();
    EXPECT_EQ(Lengths(), QList<qint32>({500, 520, 30, 700, 470}));
}

TEST_F(Form1EditTest, QuantizeRefusesAUnitOfZeroOrBeyond32Bits) {
    Build({{U(u"あ"), 500}, {U(u"い"), 520}});
    for (const char* unit : {"0", "1e10"}) {
        prompts.Clear();
        const auto hook = Answer({QString(unit)});
        form->mnQuontize_Click();
        EXPECT_EQ(prompts.Calls().size(), 1u) << unit;
        EXPECT_EQ(Lengths(), QList<qint32>({500, 520}));
    }
    EXPECT_EQ(Steps(), 0);
    // One note selected: nothing to do and nothing asked.
    asked.clear();
    Select(0, 0);
    form->mnQuontize_Click();
    form->mnRemoveR_Click();
    EXPECT_TRUE(asked.empty());
}

// Merging, quantizing or absorbing a rest never makes a note longer than a song script keeps (7,199
// beats; it would come back 60 ticks long): the merge and the quantize say so and change nothing, the
// rest stays.
TEST_F(Form1EditTest, NoEditMakesANoteLongerThanASongScriptKeeps) {
    Build({{U(u"あ"), 7680000}, {U(u"い"), 13823000}, {"R", 1920}, {U(u"う"), 480}});
    const SongState song = Song().Snapshot();
    const QString tooLong =
        U(u"ノートがプロジェクトに保存できる長さ（7199拍）を超えるため、実行できません。");
    const struct {
        const char* what;
        qint32 from, to;
        std::optional<QString> unit;
        void (Form1::*command)();
        bool told;
    } cases[] = {
        {"merge", 0, 1, std::nullopt, &Form1::mnNoteMerge_Click, true},
        {"quantize to 7,291 beats", 0, 1, "3500000", &Form1::mnQuontize_Click, true},
        {"rest removal", 1, 3, "480", &Form1::mnRemoveR_Click, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.Clear();
        Select(c.from, c.to);
        {
            const auto hook = Answer({c.unit});
            (form.get()->*c.command)();
        }
        EXPECT_EQ(Song().Snapshot(), song);
        EXPECT_EQ(Steps(), 0);
        EXPECT_EQ(prompts.Texts(), c.told ? QStringList{tooLong} : QStringList());
    }
}

TEST_F(Form1EditTest, RestRemovalAbsorbsOnlyTheRestRightAfterEachNote) {
    Build({{"R", 240}, {"R", 240}, {U(u"か"), 480}, {"R", 480}, {"R", 480}, {U(u"き"), 480}, {"R", 2000}, {U(u"く"), 480}});
    {
        const auto hook = Answer({"480"});
        form->mnRemoveR_Click();
    }
    // The rest at the start stays and takes the rest after it; か takes one of its two rests.
    EXPECT_EQ(Words(), QStringList({"R", U(u"か"), "R", U(u"き"), "R", U(u"く")}));
    EXPECT_EQ(Lengths(), QList<qint32>({480, 960, 480, 480, 2000, 480}));
    EXPECT_EQ(LastLabel(), U(u"休符の除去"));
}

// ---- Search and selection ----

TEST_F(Form1EditTest, SearchStartsAfterTheSelectionAndReportsAMiss) {
    Build({{U(u"か"), 480}, {U(u"き"), 960}, {U(u"かな"), 480}});
    form->Text2->setText(U(u"か"));
    form->mnSearch_Click();
    EXPECT_EQ(Song().SelStart, 2);
    EXPECT_EQ(Song().SelEnd, 2);
    EXPECT_EQ(form->HScroll1->Value(), 0);
    Select(3, 3);
    form->mnSearchRev_Click();
    EXPECT_EQ(prompts.Texts(), QStringList({U(u"見つかりませんでした。")}));
    EXPECT_EQ(Song().SelStart, 3);
    Select(1, 1);
    form->mnSearchRev_Click();
    EXPECT_EQ(Song().SelStart, 0);
}

TEST_F(Form1EditTest, SelectAllOnAnEmptySongLeavesLaterCommandsSafe) {
    form->mnSelectAll_Click();
    EXPECT_EQ(Song().SelStart, 0);
    EXPECT_EQ(Song().SelEnd, -1);
    form->mnNoteMerge_Click();
    form->mnQuontize_Click();
    form->mnPaste_Click();
    form->mnToneDel_Click();
    form->mnReleaseSelect_Click();
    EXPECT_EQ(Song().SelStart, 0);
    EXPECT_EQ(Song().SelEnd, 0);
    EXPECT_EQ(Steps(), 0);
}

// ---- Quit and the readme ----

TEST_F(Form1EditTest, QuitCancelledAtTheSaveQuestionKeepsRunning) {
    Build({{U(u"か"), 480}});
    Song().SetModified(true);
    prompts.Answer(MsgBoxAnswer::Cancel);
    form->mnQuit_Click();
    EXPECT_TRUE(Form1::UnloadCancelled);
}

TEST_F(Form1EditTest, TheReadmeOpensOnlyWhenItIsAFileBesideTheProgram) {
    QStringList opened;
    const auto former = Form1::OpenDocument;
    Form1::OpenDocument = [&](const QString& path) {
        opened << path;
        return Process::Start({"true"});
    };
    // Missing, or a folder of that name: a message naming the file instead of nothing.
    form->mnShowReadme_Click();
    EXPECT_TRUE(opened.isEmpty());
    QDir().mkpath(sandbox->program + "/readme.txt/x");
    form->mnShowReadme_Click();
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(prompts.Calls().size(), 2u);
    for (const auto& call : prompts.Calls()) {
        EXPECT_TRUE(call.prompt.startsWith(sandbox->program + "/readme.txt")) << call.prompt.toStdString();
    }
    prompts.Clear();
    QDir(sandbox->program + "/readme.txt").removeRecursively();
    TestFiles::Write(sandbox->program + "/readme.txt", "hello");
    form->mnShowReadme_Click();
    EXPECT_EQ(opened, QStringList({sandbox->program + "/readme.txt"}));
    EXPECT_TRUE(prompts.Calls().empty());
    Form1::OpenDocument = former;
}

// A readme that no program opens is named in a message rather than left unseen; an opener that
// ended well, or still runs as the viewer, says nothing.
TEST_F(Form1EditTest, AReadmeThatCannotBeOpenedIsNamedInAMessage) {
    const QString readme = sandbox->program + "/readme.txt";
    TestFiles::Write(readme, "hello");
    const QString noOpener = readme + U(u" を開くプログラムが見つかりません。");
    const QString failed = readme + U(u" を開けませんでした。");
    const auto former = Form1::OpenDocument;
    const struct {
        const char* name;
        QStringList opener;  // empty: there is none to start
        QString message;
    } cases[] = {
        {"no opener installed", {}, noOpener},
        {"no program set up for the file", {"sh", "-c", "exit 3"}, noOpener},
        {"the opener failed", {"false"}, failed},
        {"the opener was ended by a signal", {"sh", "-c", "kill -9 $$"}, failed},
        {"opened", {"true"}, {}},
        {"the viewer still runs", {"sleep", "2"}, {}},
    };
    for (const auto& c : cases) {
        prompts.Clear();
        qint64 pid = -1;
        Form1::OpenDocument = [&](const QString& path) {
            EXPECT_EQ(path, readme);
            if (c.opener.isEmpty()) throw RuntimeError(ErrFileNotFound, "xdg-open");
            return pid = Process::Start(c.opener);
        };
        form->mnShowReadme_Click();
        if (c.message.isEmpty()) {
            // Once the watch has looked at the opener again, nothing more comes.
            EventWait::Until([] { return false; }, 1000);
            EXPECT_TRUE(prompts.Calls().empty()) << c.name;
            continue;
        }
        ASSERT_TRUE(EventWait::Until([&] { return !prompts.Calls().empty(); })) << c.name;
        ASSERT_EQ(prompts.Calls().size(), 1u) << c.name;
        EXPECT_EQ(prompts.Calls()[0].prompt, c.message) << c.name;
        EXPECT_EQ(prompts.Calls()[0].style, MsgBoxStyle::OkOnly | MsgBoxStyle::Exclamation) << c.name;
    }
    Form1::OpenDocument = former;
}

// ---- Sound list ----

TEST_F(Form1EditTest, TheSoundListInsertsItsSamplesAtTheSelectionStart) {
    const QString bank = dir.filePath("bank");
    QDir().mkpath(bank);
    TextFile::WriteAnsiLines(bank + "/oto.ini", {U(u"ka.wav=か,0,0,0,0,0")});
    TestFiles::Write(bank + "/ka.wav", "x");
    FrqHeader header;
    header.averageFreq = 440;
    header.frameCount = 441;
    ASSERT_TRUE(SampleFiles::WriteFrqTable(header, QList<double>(882, 440), bank + "/ka.wav"));
    OtoSettings::LoadOtoIni(bank);
    Song().VoiceDir = bank;
    Build({{U(u"さ"), 480}});
    Select(0, 0);
    const auto formerPlayer = frmFromList::PlaySample;
    frmFromList::PlaySample = [](const QString&) {};

    form->mnInsertFrom->trigger();
    QPointer<frmFromList> list = frmFromList::Current();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->parentWidget(), form.get());
    EXPECT_EQ(list->ListFolder, bank);
    list->Timer1_Timer();
    ASSERT_EQ(list->List1->count(), 1);
    list->List1->setCurrentRow(0);
    list->List1_DblClick();
    EXPECT_EQ(Words(), QStringList({U(u"か"), U(u"さ")}));
    EXPECT_EQ(Song().Notes[0], 45);
    EXPECT_EQ(Song().SelStart, 1);
    EXPECT_EQ(LastLabel(), U(u"挿入"));
    // Replacing puts the lyric on the note at the selection start and keeps its note and length.
    Select(1, 1);
    list->chkReplace->setChecked(true);
    list->List1_DblClick();
    EXPECT_EQ(Words(), QStringList({U(u"か"), U(u"か")}));
    EXPECT_EQ(Song().Lengs[1], 480);
    form->mnUndo_Click();
    form->mnUndo_Click();
    EXPECT_EQ(Words(), QStringList({U(u"さ")}));
    EXPECT_TRUE(prompts.Calls().empty());

    list->CancelButton_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(list.isNull());
    frmFromList::PlaySample = formerPlayer;
}

}  // namespace
