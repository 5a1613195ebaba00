// Note drags on the roll driven with twips on the main window built offscreen: moves, copies, pitch,
// resizes under the next-note rules and intensity, each one undo step.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>

#include "Form1.h"
#include "GlobalSettings.h"
#include "NoteMan.h"
#include "PictureBox.h"
#include "RollFixture.h"
#include "ScriptedPrompts.h"
#include "ScrollBar.h"
#include "Shape.h"

namespace {

QString U(const char16_t* text) { return QString::fromUtf16(text); }

constexpr int kUnitNone = 9;  // "（なし)", 4 ticks
constexpr int kUnit240 = 2;
constexpr int kUnit1920 = 8;

class Form1NoteDragTest : public RollFixture {
protected:
    void SetUp() override {
        RollFixture::SetUp();
        form->VScroll1->SetValue(30);
        form->cmbQuntize->setCurrentIndex(kUnitNone);
    }
    // A new song of these notes, without history.
    void Fresh(const std::vector<RollNote>& notes) {
        Song().ClearSong();
        Build(notes);
    }
    QList<qint32> Lengths() { return Song().Lengs; }
    QList<qint32> Pitches() { return Song().Notes; }
    // Undo brings back the song as it was, redo the song after the drag.
    void ExpectUndoRedo(const SongState& before) {
        const SongState after = Song().Snapshot();
        Song().Undo();
        EXPECT_EQ(Song().Snapshot().Datas, before.Datas);
        EXPECT_EQ(Words(), before.Words);
        EXPECT_EQ(Lengths(), before.Lengs);
        EXPECT_EQ(Pitches(), before.Notes);
        Song().Redo();
        EXPECT_EQ(Song().Snapshot().Datas, after.Datas);
        EXPECT_EQ(Words(), after.Words);
        EXPECT_EQ(Lengths(), after.Lengs);
        EXPECT_EQ(Pitches(), after.Notes);
    }
};

TEST_F(Form1NoteDragTest, ARowUpChangesOnlyThePitchAndStopsAt83) {
    Fresh({{U(u"あ"), 960, 40}, {U(u"い"), 960, 40}, {U(u"う"), 960, 40}});
    const SongState before = Song().Snapshot();
    const QString undo = Song().NoteHistoryLine("PROP", 1);
    Drag(1, 100, 50, 0, -210);
    EXPECT_EQ(Pitches(), QList<qint32>({40, 41, 40}));
    EXPECT_EQ(Lengths(), before.Lengs);
    ASSERT_EQ(Steps(), 1);
    EXPECT_EQ(LastLabel(), U(u"ノートの変更"));
    // One PROP line each side.
    EXPECT_EQ(Song().History.UndoText(0), undo);
    EXPECT_EQ(Song().History.RedoText(0), Song().NoteHistoryLine("PROP", 1));
    EXPECT_TRUE(Song().Modified);
    ExpectUndoRedo(before);

    form->VScroll1->SetValue(0);
    Fresh({{U(u"あ"), 960, 82}});
    Drag(0, 100, 50, 0, -500);
    EXPECT_EQ(Pitches(), QList<qint32>({83}));
}

TEST_F(Form1NoteDragTest, ANoteDroppedElsewhereTakesItsRecordThereOrIsCopiedWithShift) {
    struct Case {
        qint32 note;
        double x;  // where the pointer drops it
        int shift;
        QString words;
        qint32 at;  // where the dragged note ends
    };
    const Case cases[] = {
        {2, 4100, 0, U(u"あいえおう"), 4},    // past the last note: the last index
        {2, 4100, 1, U(u"あいうえおう"), 5},  // a copy; the note stays at 2
        {3, 2100, 0, U(u"あえいうお"), 1},    // left onto note 1, which steps aside to the right
        {1, 3200, 0, U(u"あうえいお"), 3},    // right onto note 3, which steps aside to the left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.toStdString());
        Fresh({{U(u"あ"), 960, 40},
               {U(u"い"), 960, 40},
               {U(u"う"), 960, 40},
               {U(u"え"), 960, 40},
               {U(u"お"), 960, 40}});
        form->SetIntensity(c.note, 77);
        Select(c.note, c.note);
        form->RedrawAll();
        const SongState before = Song().Snapshot();
        const NoteRectRecord r = form->NoteRect.at(size_t(c.note));
        Drag(c.note, 100, 50, c.x - r.X - 100, -210, c.shift);
        EXPECT_EQ(Words().join(QString()), c.words);
        EXPECT_EQ(Song().Datas.at(c.at), before.Datas.at(c.note));
        EXPECT_EQ(Song().Notes.at(c.at), 41);
        EXPECT_EQ(Song().SelStart, c.at);
        if (c.shift == 1) {
            EXPECT_EQ(Song().Datas.at(c.note), before.Datas.at(c.note));
        }
        ASSERT_EQ(Steps(), 1);
        ExpectUndoRedo(before);
    }
}

TEST_F(Form1NoteDragTest, ResizesFollowTheUnitAndTheNextNoteRules) {
    const QString a = U(u"あ"), i = U(u"い");
    struct Case {
        const char* what;
        std::vector<RollNote> song;
        qint32 ticks;
        int shift;
        int unit;
        QStringList words;
        QList<qint32> lengths;
        QList<qint32> pitches;
    };
    const Case cases[] = {
        {"shorter before a sung note leaves a rest at its pitch",
         {{a, 960, 45}, {i, 960, 40}},
         720,
         0,
         kUnitNone,
         {a, "R", i},
         {720, 240, 960},
         {45, 45, 40}},
        {"less than 80 shorter is dropped",
         {{a, 960, 45}, {i, 960, 40}},
         900,
         0,
         kUnitNone,
         {a, i},
         {960, 960},
         {45, 40}},
        {"longer before a sung note is dropped",
         {{a, 960, 45}, {i, 960, 40}},
         1200,
         0,
         kUnitNone,
         {a, i},
         {960, 960},
         {45, 40}},
        {"Ctrl takes from the next note",
         {{a, 960, 45}, {i, 960, 40}},
         1200,
         2,
         kUnitNone,
         {a, i},
         {1200, 720},
         {45, 40}},
        {"Ctrl takes the whole next note when 80 or less would stay",
         {{a, 960, 45}, {i, 960, 40}},
         1860,
         2,
         kUnitNone,
         {a},
         {1920},
         {45}},
        {"Ctrl and Shift split with the note's own lyric",
         {{a, 960, 45}, {i, 960, 40}},
         480,
         3,
         kUnitNone,
         {a, a, i},
         {480, 480, 960},
         {45, 45, 40}},
        {"Shift alone moves every later note",
         {{a, 960, 45}, {i, 960, 40}},
         1200,
         1,
         kUnitNone,
         {a, i},
         {1200, 960},
         {45, 40}},
        {"a following rest gives time",
         {{a, 960, 45}, {"R", 480, 40}, {i, 960, 40}},
         1200,
         0,
         kUnitNone,
         {a, "R", i},
         {1200, 240, 960},
         {45, 40, 40}},
        {"a following rest left with 80 or less is taken",
         {{a, 960, 45}, {"R", 480, 40}, {i, 960, 40}},
         1380,
         0,
         kUnitNone,
         {a, i},
         {1440, 960},
         {45, 40}},
        {"the last note is free, by the unit", {{a, 960, 45}}, 2900, 0, kUnit1920, {a}, {3840}, {45}},
        {"below half the unit gives the unit", {{a, 960, 45}}, 100, 0, kUnit1920, {a}, {1920}, {45}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form->cmbQuntize->setCurrentIndex(c.unit);
        Fresh(c.song);
        const SongState before = Song().Snapshot();
        Resize(0, c.ticks, c.shift);
        EXPECT_EQ(Words(), c.words);
        EXPECT_EQ(Lengths(), c.lengths);
        EXPECT_EQ(Pitches(), c.pitches);
        if (Lengths() == before.Lengs) {
            EXPECT_EQ(Steps(), 0);
            continue;
        }
        ASSERT_EQ(Steps(), 1);
        EXPECT_EQ(std::pair(Song().SelStart, Song().SelEnd), std::pair(0, 0));
        ExpectUndoRedo(before);
    }
}

TEST_F(Form1NoteDragTest, AShortenedSungNoteKeepsItsCurveInsideItAndARestKeepsItsOptions) {
    // 960 ticks at 120 last 250 ms; a curve of 200 ms fits, and is squeezed into 125 ms at 480.
    for (const QString& lyric : {U(u"あ"), QStringLiteral("R")}) {
        Fresh({{lyric, 960, 40}});
        NoteMan::SetNoteOption(Song().Datas[0], "PBS", "0");
        NoteMan::SetNoteOption(Song().Datas[0], "PBW", "200");
        Resize(0, 480, 0);
        EXPECT_EQ(Lengths(), QList<qint32>({480}));
        EXPECT_EQ(NoteMan::GetNoteOption(Song().Datas[0], "PBW"), lyric == "R" ? "200" : "125")
            << lyric.toStdString();
    }
}

TEST_F(Form1NoteDragTest, ACommitFailingPartWayLeavesTheSongAsItWas) {
    // A curve start beyond single precision fails the curve's fitting after the rest was inserted.
    Fresh({{U(u"あ"), 960, 40}, {U(u"い"), 960, 40}});
    NoteMan::SetNoteOption(Song().Datas[0], "PBS", "1e39");
    const SongState before = Song().Snapshot();
    Resize(0, 480, 0);
    ASSERT_EQ(prompts.Calls().size(), 1u);
    EXPECT_EQ(prompts.Calls()[0].title, U(u"予期せぬエラー"));
    EXPECT_EQ(Words(), before.Words);
    EXPECT_EQ(Lengths(), before.Lengs);
    EXPECT_EQ(Song().Datas, before.Datas);
    EXPECT_EQ(Steps(), 0);
    EXPECT_FALSE(form->NoteDrag);
    EXPECT_FALSE(Song().Modified);
}

TEST_F(Form1NoteDragTest, ANoteNarrowerThanItsBoxIsResizedInsteadOfMoved) {
    // 30 ticks are 15 twips at zoom 2, drawn in the smallest box of 20.
    Fresh({{U(u"あ"), 960, 40}, {U(u"い"), 30, 45}});
    Drag(1, 5, 50, 0, -210);
    EXPECT_EQ(Lengths(), QList<qint32>({960, 60}));
    EXPECT_EQ(Pitches(), QList<qint32>({40, 45}));
    EXPECT_EQ(Steps(), 1);
}

TEST_F(Form1NoteDragTest, AClickOnAnElementShorterThanItsBoxLeavesItInItsPlace) {
    // 4 ticks are 2 twips at zoom 2: the rest's box starts where な's does.
    struct Case {
        int unit;
        bool move;  // a move event at the press's point between press and release
    };
    for (const Case c :
         {Case{kUnitNone, false}, Case{kUnitNone, true}, Case{kUnit240, false}, Case{kUnit240, true}}) {
        SCOPED_TRACE(testing::Message() << "unit " << c.unit << (c.move ? ", moved" : ""));
        form->cmbQuntize->setCurrentIndex(c.unit);
        Fresh({{U(u"か"), 480, 40}, {"R", 4, 40}, {U(u"な"), 480, 40}, {U(u"が"), 480, 40}});
        // Imports make such rests, some with a tempo change: moved, it would move every later note.
        NoteMan::SetNoteOption(Song().Datas[1], QStringLiteral("tempo"), QStringLiteral("240.00"));
        form->RedrawAll();
        const SongState before = Song().Snapshot();
        const NoteRectRecord r = form->NoteRect.at(1);
        ASSERT_EQ(r.X, form->NoteRect.at(2).X);
        // The rest's box is its own only past the end of か's.
        const double x = r.X + r.Width - 3, y = r.Y + 50;
        form->Picture2_MouseDown(1, 0, x, y);
        ASSERT_TRUE(form->NoteDrag);
        ASSERT_EQ(Song().SelStart, 1);
        if (c.move) form->Picture2_MouseMove(1, 0, x, y);
        form->Picture2_MouseUp(1, 0, x, y);
        EXPECT_EQ(Song().Snapshot(), before);
        EXPECT_EQ(Steps(), 0);
        EXPECT_FALSE(Song().Modified);
        EXPECT_EQ(std::pair(Song().SelStart, Song().SelEnd), std::pair(1, 1));
    }
}

TEST_F(Form1NoteDragTest, IntensityDragsWriteTheLabelsValue) {
    form->mnShowCurve->trigger();
    ASSERT_TRUE(form->CurveView());
    Fresh({{U(u"あ"), 960, 40}, {U(u"い"), 960, 40}, {U(u"う"), 960, 40}});
    const SongState before = Song().Snapshot();
    const NoteRectRecord r = form->NoteRect.at(1);
    const double x = r.X + 60, y = r.Y + 30;
    form->Picture2_MouseDown(1, 0, x, y);
    EXPECT_TRUE(form->lbNumber->isVisibleTo(form->Picture2));
    EXPECT_EQ(form->lbNumber->text(), U(u"　100"));
    form->Picture2_MouseMove(1, 0, x, y - 300);
    EXPECT_EQ(form->lbNumber->text(), U(u"　120"));
    form->Picture2_MouseMove(1, 0, x, y + 2000);
    EXPECT_EQ(form->lbNumber->text(), U(u"　0"));
    form->Picture2_MouseMove(1, 0, x, y - 750);
    form->Picture2_MouseUp(1, 0, x, y - 750);
    EXPECT_FALSE(form->lbNumber->isVisibleTo(form->Picture2));
    EXPECT_EQ(Song().Datas.at(1).split(u'\t').value(1), QStringLiteral("150"));
    EXPECT_EQ(Lengths(), before.Lengs);
    ASSERT_EQ(Steps(), 1);
    ExpectUndoRedo(before);

    // On a selection with multi-note moves on, every note gets the same difference within 0..200.
    GlobalSettings::App().MultiMove = true;
    Fresh({{U(u"あ"), 960, 40}, {U(u"い"), 960, 40}, {U(u"う"), 960, 40}});
    form->SetIntensity(0, 190);
    form->SetIntensity(2, 0);
    Select(0, 2);
    form->RedrawAll();
    Drag(1, 60, 30, 0, -450);
    EXPECT_EQ((QList<qint32>{form->GetIntensity(0), form->GetIntensity(1), form->GetIntensity(2)}),
              QList<qint32>({200, 130, 30}));
    EXPECT_EQ(Steps(), 1);

    // The release also resizes by the box and the unit: 500 ticks at 240 give 480 on the last note.
    form->cmbQuntize->setCurrentIndex(kUnit240);
    Fresh({{U(u"あ"), 500, 40}});
    Drag(0, 60, 30, 0, 0);
    EXPECT_EQ(Lengths(), QList<qint32>({480}));
}

TEST_F(Form1NoteDragTest, AMultiNoteMoveShiftsEverySelectedNoteWithinTheRows) {
    GlobalSettings::App().MultiMove = true;
    Fresh({{U(u"あ"), 960, 40}, {U(u"い"), 960, 1}, {U(u"う"), 960, 40}});
    const SongState before = Song().Snapshot();
    // The selection's end at the caret after the last note is held to the last note.
    Select(0, Song().NoteCount);
    form->RedrawAll();
    Drag(0, 100, 50, 900, 420);
    EXPECT_EQ(Pitches(), QList<qint32>({38, 0, 38}));
    EXPECT_EQ(Words(), before.Words);
    EXPECT_EQ(std::pair(Song().SelStart, Song().SelEnd), std::pair(0, 2));
    ASSERT_EQ(Steps(), 1);
    ExpectUndoRedo(before);
}

TEST_F(Form1NoteDragTest, AClickWithoutChangeSelectsTheNoteUnlessShiftIsHeld) {
    Fresh({{U(u"あ"), 960, 40}, {U(u"い"), 960, 40}, {U(u"う"), 960, 40}});
    Select(0, 2);
    form->RedrawAll();
    Drag(1, 100, 50, 0, 0, 1);
    EXPECT_EQ(std::pair(Song().SelStart, Song().SelEnd), std::pair(0, 2));
    Drag(1, 100, 50, 0, 0);
    EXPECT_EQ(std::pair(Song().SelStart, Song().SelEnd), std::pair(1, 1));
    EXPECT_EQ(Steps(), 0);
    EXPECT_FALSE(Song().Modified);
}

}  // namespace
