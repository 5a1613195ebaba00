// The roll's navigation and mouse editing driven with twips on the main window built offscreen.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTimer>
#include <cmath>

#include "FakeMidiBackend.h"
#include "Form1.h"
#include "GlobalSettings.h"
#include "LineControl.h"
#include "ModalDialogs.h"
#include "NoteMan.h"
#include "PictureBox.h"
#include "PopupMenus.h"
#include "RollEdit.h"
#include "RollFixture.h"
#include "ScriptedPrompts.h"
#include "ScrollBar.h"
#include "Shape.h"
#include "StatusBar.h"
#include "Twips.h"
#include "modMIDI.h"

namespace {

QString U(const char16_t* text) { return QString::fromUtf16(text); }

// The press coordinates used below are in twips. Rows are 210 high, the song starts at x 1560, and
// one twip is two ticks (so a 960-tick note's box starts 480 twips after the one before and is 495
// wide).
class Form1MouseTest : public RollFixture {
protected:
    void SetUp() override {
        RollFixture::SetUp();
        // Vertical position 30 puts NoteNumber 40 in view, where every helper note is placed.
        form->VScroll1->SetValue(30);
    }
    // Pop-up menus are recorded and dismissed.
    std::vector<QMenu*> popped;
    // The hook returns no action, so each pop-up is recorded and then closed without a choice.
    PopupMenus::ScopedHook popups{[this](QMenu& menu) -> QAction* {
        popped.push_back(&menu);
        return nullptr;
    }};
    // Mode2 on, the curve view on and the caret on note caret, so its points and handles are laid out.
    void ShowCurves(qint32 caret) {
        Form1& f = *form;
        // ChangeGuard is raised only while the two boxes are checked, then lowered before the
        // redraw.
        f.ChangeGuard = true;
        f.chkAutoPitchMode2->setChecked(true);
        f.chkCurve->setChecked(true);
        f.ChangeGuard = false;
        Select(caret, caret);
        // The redraw is what lays out Mode2Points and VibratoHandles for the note under the caret.
        f.RedrawAll();
    }
    // Note 1 of two sung notes carries a curve of two segments on its own pitch and a vibrato; the
    // caret is on it in the curve view.
    void CurveSong() {
        Form1& f = *form;
        f.Song.ClearSong();
        Build({{U(u"あ"), 960, 40}, {U(u"い"), 1920, 40}});
        // The values give three points at two segment widths (40 and 60) and a seven-item vibrato,
        // and later tests read them as Mode2Points and VibratoHandles.
        NoteMan::SetNoteOption(f.Song.Datas[1], "PBS", "-20;0");
        NoteMan::SetNoteOption(f.Song.Datas[1], "PBW", "40 60");
        NoteMan::SetNoteOption(f.Song.Datas[1], "PBY", "0 0");
        NoteMan::SetNoteOption(f.Song.Datas[1], "VBR", "50 100 40 20 20 0 0");
        ShowCurves(1);
    }
    // Notes of 960 ticks on NoteNumber 40, in view with the vertical position 30.
    void SetSong(const QStringList& lyrics) {
        std::vector<RollNote> notes;
        for (const QString& lyric : lyrics) notes.push_back({lyric, 960, 40});
        Build(notes);
    }
};

TEST_F(Form1MouseTest, NavigationSkipsRests) {
    Form1& f = *form;
    SetSong({"R", U(u"あ"), "R", U(u"い"), U(u"う"), "R"});
    f.Song.SelStart = f.Song.SelEnd = 0;
    f.RedrawAll();
    // Next skips the rest at 0 to reach 1, then skips the rest at 2 to reach 3. Last finds the
    // last sung note, 4, which is also where Next stops.
    f.mnNoteNext_Click();
    EXPECT_EQ(f.Song.SelStart, 1);
    f.mnNoteNext_Click();
    EXPECT_EQ(f.Song.SelStart, 3);
    f.mnNoteLast_Click();
    EXPECT_EQ(f.Song.SelStart, 4);
    f.mnNoteNext_Click();
    EXPECT_EQ(f.Song.SelStart, 4);
    f.mnNoteBack_Click();
    EXPECT_EQ(f.Song.SelStart, 3);
    f.mnNoteTop_Click();
    EXPECT_EQ(f.Song.SelStart, 1);
    // Selecting the sung notes spans the first sung note to the last, 1..4, leaving out the rests
    // at both ends.
    f.mnSelectNotes_Click();
    EXPECT_EQ(std::pair(f.Song.SelStart, f.Song.SelEnd), std::pair(1, 4));
    EXPECT_FALSE(f.NoteToInSideWindow(f.Song.NoteCount));
}

TEST_F(Form1MouseTest, PencilDragInsertsANoteWithItsUndoStep) {
    Form1& f = *form;
    SetSong({U(u"あ")});
    f.Song.SelStart = f.Song.SelEnd = 1;
    f.RedrawAll();
    f.optMode[1]->setChecked(true);
    // The ghost's left edge is set just after the end of the note before it, at 2055.
    f.cmbQuntize->setCurrentIndex(4);  // 480
    const double y = 9 * 210 + 50;     // the row of NoteNumber 45
    f.Picture2_MouseDown(1, 0, 2100, y);
    EXPECT_TRUE(f.Shape1->isVisibleTo(f.Picture2));
    EXPECT_EQ(Twips::Left(*f.Shape1), 2055);
    f.Picture2_MouseMove(1, 0, 2755, y);
    EXPECT_EQ(Twips::Width(*f.Shape1), 700);
    // 700 twips is 1400 ticks, which the 480 unit takes down to 960.
    f.Picture2_MouseUp(1, 0, 2755, y);
    ASSERT_EQ(f.Song.NoteCount, 2);
    EXPECT_EQ(f.Song.Lengs[1], 960);
    EXPECT_EQ(f.Song.Notes[1], 45);
    EXPECT_EQ(f.Song.Words[1], U(u"あ"));
    f.Song.Undo();
    EXPECT_EQ(f.Song.NoteCount, 1);
    f.Song.Redo();
    EXPECT_EQ(f.Song.NoteCount, 2);
}

TEST_F(Form1MouseTest, RangeDragOverEmptySpaceSelectsNothing) {
    Form1& f = *form;
    SetSong({U(u"あ"), U(u"い")});
    f.Song.SelStart = f.Song.SelEnd = 0;
    f.RedrawAll();
    const QString tempo = f.txtTempo->text();
    f.Picture2_MouseDown(1, 0, 6000, 5000);
    f.Picture2_MouseMove(1, 0, 8000, 5000);
    f.Picture2_MouseUp(1, 0, 8000, 5000);
    // No note lies under the lines, so the caret goes past the end (2..2). The status bar shows 0
    // seconds and the tempo box is left alone.
    EXPECT_EQ(std::pair(f.Song.SelStart, f.Song.SelEnd), std::pair(2, 2));
    EXPECT_EQ(f.StatusBar1->PanelText(2), QStringLiteral("0.000000 sec"));
    EXPECT_EQ(f.txtTempo->text(), tempo);
    // The top-left corner is no curve point.
    f.Picture2_MouseDown(1, 0, 10, 10);
    EXPECT_EQ(f.PointIndex, -1);
}

TEST_F(Form1MouseTest, NavigationAtTheEndsOfTheSongDoesNothing) {
    Form1& f = *form;
    using Command = void (Form1::*)();
    struct Case {
        const char* what;
        QStringList song;
        qint32 caret;
        Command command;
        qint32 expected;
    };
    const QString a = U(u"あ"), i = U(u"い");
    // In every case the command leaves a collapsed caret where it was and raises no prompt.
    const Case cases[] = {
        {"next in rests only", {"R", "R"}, 0, &Form1::mnNoteNext_Click, 0},
        {"back in rests only", {"R", "R"}, 1, &Form1::mnNoteBack_Click, 1},
        {"top in rests only", {"R", "R"}, 1, &Form1::mnNoteTop_Click, 1},
        {"last in rests only", {"R", "R"}, 0, &Form1::mnNoteLast_Click, 0},
        {"sung notes in rests only", {"R", "R"}, 1, &Form1::mnSelectNotes_Click, 1},
        {"next on the last sung note", {a, i, "R"}, 1, &Form1::mnNoteNext_Click, 1},
        {"back at note 0", {a, i}, 0, &Form1::mnNoteBack_Click, 0},
        {"back over rests only", {"R", a}, 1, &Form1::mnNoteBack_Click, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.Song.ClearSong();
        SetSong(c.song);
        Select(c.caret, c.caret);
        f.RedrawAll();
        (f.*c.command)();
        EXPECT_EQ(std::pair(f.Song.SelStart, f.Song.SelEnd), std::pair(c.expected, c.expected));
    }
    EXPECT_TRUE(prompts.Calls().empty());

    // The only sung note at tick 0: top and last both scroll to the start.
    f.Song.ClearSong();
    // The long rest keeps the roll scrollable, so each command must scroll from 3 back to 0.
    Build({{U(u"あ"), 960, 40}, {"R", 96000, 40}});
    for (Command command : {&Form1::mnNoteTop_Click, &Form1::mnNoteLast_Click}) {
        f.HScroll1->SetValue(3);
        (f.*command)();
        EXPECT_EQ(f.HScroll1->Value(), 0);
        EXPECT_EQ(f.Song.SelStart, 0);
    }

    // A caret left below 0 is reported, not read.
    Select(-1, -1);
    f.mnNoteNext_Click();
    ASSERT_EQ(prompts.Calls().size(), 1u);
    EXPECT_EQ(prompts.Calls()[0].title, U(u"予期せぬエラー"));
    EXPECT_EQ(f.Song.SelStart, -1);
}

TEST_F(Form1MouseTest, ANoteAtTheLeftEdgeIsScrolledIntoTheWindow) {
    Form1& f = *form;
    SetSong({U(u"あ"), U(u"い"), U(u"う"), U(u"え"), U(u"お")});
    f.HScroll1->SetValue(1);
    f.RedrawAll();
    // NoteToInSideWindow returns true for a note starting at the left edge even when no scroll is
    // needed. It returns false only for a note already wholly inside.
    EXPECT_FALSE(f.NoteToInSideWindow(3));  // wholly inside
    EXPECT_EQ(f.HScroll1->Value(), 1);
    EXPECT_TRUE(f.NoteToInSideWindow(2));  // starts at the left edge
    EXPECT_EQ(f.HScroll1->Value(), 1);
    EXPECT_TRUE(f.NoteToInSideWindow(0));
    EXPECT_EQ(f.HScroll1->Value(), 0);
}

TEST_F(Form1MouseTest, RangeSelectionAddsWithShiftAndDropsWithCtrlShift) {
    Form1& f = *form;
    SetSong({U(u"あ"), U(u"い"), U(u"う"), U(u"え"), U(u"お"), U(u"か")});
    const AppSettings& s = GlobalSettings::App();
    // Lines over notes 4 and 5 (boxes from 3480 and 3960, 495 wide).
    const auto range = [&](qint16 shift) {
        Select(0, 1);
        f.RedrawAll();
        f.Line1->SetPoints(3600, 210, 3600, 6000);
        f.Line2->SetPoints(4100, 210, 4100, 6000);
        // Shift 1 adds the range to the current selection, 0..1. Shift 3 replaces it with the
        // range alone.
        f.SelectRange(shift, true);
        return std::pair(f.Song.SelStart, f.Song.SelEnd);
    };
    EXPECT_EQ(range(1), std::pair(0, 5));
    // Notes 2 and 3 are stored in the selection but neither painted nor counted.
    EXPECT_EQ(f.StatusBar1->PanelText(2), QStringLiteral("1.000000 sec"));
    EXPECT_EQ(f.Picture2->Point(2600, 3000), s.COLOR_NOTE_NOR);
    EXPECT_EQ(f.Picture2->Point(3600, 3000), s.COLOR_NOTE_SEL);
    EXPECT_EQ(range(3), std::pair(4, 5));
    // The two notes left, 4 and 5, make 1920 ticks, or 0.5 s.
    EXPECT_EQ(f.StatusBar1->PanelText(2), QStringLiteral("0.500000 sec"));
}

TEST_F(Form1MouseTest, AMarkerOnANoteCutByTheRightEdgeScrollsOneBeat) {
    Form1& f = *form;
    // Notes of 1920 ticks, boxes 975 wide from 1560: note 12 runs over the right edge at 13845.
    std::vector<RollNote> notes(30, RollNote{U(u"あ"), 1920, 40});
    Build(notes);
    const auto mark = [&] {
        f.Line1->SetPoints(12000, 210, 12000, 6000);
        f.Line2->SetPoints(13500, 210, 13500, 6000);
        qint16 shift = 0;
        f.SelectRange(shift, false);
    };
    mark();
    // One beat is 1920 ticks, or 960 twips, so the scroll moves one step and the marker lines
    // follow 960 twips to the left.
    EXPECT_EQ(f.HScroll1->Value(), 1);
    EXPECT_EQ(f.Line1->X1(), 12000 - 960);
    f.HScroll1->SetValue(0);
    f.RedrawAll();
    // With the scroll maximum at 0, no scroll is possible, and the lines stay where they were
    // drawn.
    f.HScroll1->SetMax(0);
    mark();
    EXPECT_EQ(f.HScroll1->Value(), 0);
    EXPECT_EQ(f.Line1->X1(), 12000);
    // One 1920-tick note at 120 counts half a second.
    f.Line1->SetPoints(1600, 210, 1600, 6000);
    f.Line2->SetPoints(1700, 210, 1700, 6000);
    qint16 shift = 0;
    f.SelectRange(shift, false);
    EXPECT_EQ(f.StatusBar1->PanelText(2), QStringLiteral("0.500000 sec"));
}

TEST_F(Form1MouseTest, ANoteBoxWinsOverTheStripOfTheNoteAbove) {
    Form1& f = *form;
    // Note 3 one row above note 4: its strip (one row under its box) overlaps note 4's first 15 twips.
    Build({{U(u"あ"), 960, 40},
           {U(u"い"), 960, 40},
           {U(u"う"), 960, 40},
           {U(u"え"), 960, 41},
           {U(u"お"), 960, 40}});
    // Note 4 starts at 3480, so 3485 lies both in its box and in the strip of note 3. The box
    // takes the press.
    f.Picture2_MouseDown(1, 0, 3485, 3000);
    EXPECT_EQ(f.CurrentNote, 4);
    EXPECT_FALSE(f.InStrip);
    EXPECT_TRUE(f.NoteDrag);
    f.Picture2_MouseUp(1, 0, 3485, 3000);
    // Only the strip: no note is dragged.
    f.Picture2_MouseDown(1, 0, 3200, 3000);
    EXPECT_TRUE(f.InStrip);
    EXPECT_FALSE(f.NoteDrag);
}

TEST_F(Form1MouseTest, RightButtonWithAltPreviewsAnEmptyRowOnly) {
    Form1& f = *form;
    Build({{"R", 960, 40}, {U(u"あ"), 960, 40}});
    Select(1, 1);
    f.RedrawAll();
    // On a rest: no sound, no drag, no selection change.
    f.Picture2_MouseDown(2, 4, 1600, 3000);
    EXPECT_FALSE(f.MidiPreview);
    EXPECT_EQ(f.CurrentNote, -1);
    EXPECT_EQ(f.Song.SelStart, 1);
    f.Picture2_MouseUp(2, 4, 1600, 3000);
    // On an empty row: the preview runs until the release.
    f.Picture2_MouseDown(2, 4, 6000, 4000);
    EXPECT_TRUE(f.MidiPreview);
    f.Picture2_MouseUp(2, 4, 6000, 4000);
    EXPECT_FALSE(f.MidiPreview);
    // Alt and Ctrl: an ordinary right press, which selects the rest.
    f.Picture2_MouseDown(2, 6, 1600, 3000);
    EXPECT_FALSE(f.MidiPreview);
    EXPECT_EQ(f.CurrentNote, 0);
    EXPECT_EQ(f.Song.SelStart, 0);
    EXPECT_TRUE(prompts.Calls().empty());
}

TEST_F(Form1MouseTest, CurvePointsAndHandlesWinOverNotesAndStrips) {
    Form1& f = *form;
    CurveSong();
    ASSERT_EQ(f.Mode2Points.size(), 3u);
    ASSERT_EQ(f.VibratoHandles.size(), 8u);
    const NoteRectRecord box = f.NoteRect[1];
    // Point 1 lies inside the note's box.
    const HandleBox p = f.Mode2Points[1];
    const double px = std::round(p.Left), py = std::round(p.Top);
    // The point is checked to lie inside note 1's box, so the press proves a point wins over a
    // note.
    ASSERT_EQ(RollEdit::HitTestNote(f.NoteRect, px, py), 1);
    f.Picture2_MouseDown(1, 0, px, py);
    EXPECT_EQ(f.PointIndex, 1);
    EXPECT_FALSE(f.NoteDrag);
    // The handle shape is drawn 30 twips up and left of the point. A move of +30 and -210 then
    // brings it to p.Left and p.Top - 240.
    EXPECT_EQ(Twips::Left(*f.shpHandle), p.Left - 30);
    EXPECT_EQ(Twips::Top(*f.shpHandle), p.Top - 30);
    f.Picture2_MouseMove(1, 0, px + 30, py - 210);
    EXPECT_EQ(Twips::Left(*f.shpHandle), p.Left);
    EXPECT_EQ(Twips::Top(*f.shpHandle), p.Top - 240);
    f.Picture2_MouseUp(1, 0, px + 30, py - 210);
    // A vibrato handle in the strip under the note.
    ShowCurves(1);
    int j = 0;
    double hx = 0, hy = 0;
    // The loop looks for a handle whose rounded-up corner lies in the strip one row under note 1's
    // box and inside that handle's own bounds.
    for (; j < int(f.VibratoHandles.size()); ++j) {
        const HandleBox& h = f.VibratoHandles[size_t(j)];
        hx = std::ceil(h.Left);
        hy = std::ceil(h.Top);
        if (hy >= box.Y + f.RowHeight && hy < box.Y + box.Height + f.RowHeight && hx >= box.X &&
            hx < box.X + box.Width && hx < h.Right && hy < h.Bottom)
            break;
    }
    ASSERT_LT(j, 8);
    f.Picture2_MouseDown(1, 0, hx, hy);
    EXPECT_EQ(f.HandleIndex, j);
    EXPECT_EQ(f.CurrentNote, -1);
    EXPECT_FALSE(f.InStrip);
    EXPECT_TRUE(f.VibratoHandleDrag);
}

TEST_F(Form1MouseTest, RightClickOnALaterPointTicksItsSegmentsShape) {
    Form1& f = *form;
    CurveSong();
    struct Case {
        QString pbm;
        QString checked;
    };
    // A PBM value holding s marks the segment as straight. Empty or j marks it as S-shaped, and
    // only that item is checked.
    for (const Case& c : {Case{" s", U(u"直線")}, Case{"", U(u"S形")}, Case{"j", U(u"S形")}}) {
        NoteMan::SetNoteOption(f.Song.Datas[1], "PBM", c.pbm);
        ShowCurves(1);
        QStringList checked;
        QMenu* popped = nullptr;
        PopupMenus::ScopedHook hook([&](QMenu& menu) -> QAction* {
            popped = &menu;
            for (QAction* item : menu.actions()) {
                if (item->isChecked()) checked << item->text();
            }
            return nullptr;
        });
        const HandleBox p = f.Mode2Points[2];
        f.Picture2_MouseDown(2, 0, p.Left, p.Top);
        EXPECT_EQ(popped, f.mnTest4);
        EXPECT_EQ(checked, QStringList({c.checked})) << c.pbm.toStdString();
        f.Picture2_MouseUp(2, 0, p.Left, p.Top);
    }
}

TEST_F(Form1MouseTest, CurveViewPressesStartAResizeOrAnIntensityDrag) {
    Form1& f = *form;
    SetSong({U(u"あ"), U(u"い")});
    ShowCurves(2);
    const NoteRectRecord box = f.NoteRect[0];
    // 30 twips left of the right end: the ghost follows the pointer.
    f.Picture2_MouseDown(1, 0, box.X + box.Width - 30, box.Y + 30);
    EXPECT_FALSE(f.lbNumber->isVisibleTo(f.Picture2));
    f.Picture2_MouseMove(1, 0, box.X + 300, box.Y + 30);
    EXPECT_EQ(Twips::Width(*f.Shape1), 300);
    f.Picture2_MouseUp(1, 0, box.X + 300, box.Y + 30);
    // In the body: the intensity label.
    f.Picture2_MouseDown(1, 0, box.X + 100, box.Y + 30);
    EXPECT_TRUE(f.lbNumber->isVisibleTo(f.Picture2));
    // A press in the body shows the intensity with a full-width space before the figure.
    EXPECT_EQ(f.lbNumber->text(), U(u"　100"));
}

TEST_F(Form1MouseTest, APressInsideASelectionKeepsItForAMultiNoteMove) {
    Form1& f = *form;
    SetSong({U(u"あ"), U(u"い"), U(u"う"), U(u"え")});
    for (const bool multiMove : {true, false}) {
        GlobalSettings::App().MultiMove = multiMove;
        Select(0, 2);
        f.RedrawAll();
        // x 2100 falls on note 1, inside the selection 0..2, so the selection is kept.
        // MultiMoveCopy follows the MultiMove setting.
        f.Picture2_MouseDown(1, 0, 2100, 3000);
        EXPECT_EQ(std::pair(f.Song.SelStart, f.Song.SelEnd), std::pair(0, 2));
        EXPECT_EQ(f.MultiMoveCopy, multiMove);
        f.Picture2_MouseUp(1, 0, 2100, 3000);
    }
    // Outside the selection the press selects the note alone.
    Select(0, 1);
    f.RedrawAll();
    // x 3100 is on note 3, outside 0..1, so note 3 becomes the whole selection.
    f.Picture2_MouseDown(1, 0, 3100, 3000);
    EXPECT_EQ(std::pair(f.Song.SelStart, f.Song.SelEnd), std::pair(3, 3));
    EXPECT_FALSE(f.MultiMoveCopy);
}

TEST_F(Form1MouseTest, DragFeedbackFollowsThePointerInTwips) {
    Form1& f = *form;
    SetSong({U(u"あ"), U(u"い")});
    // A range drag's second line follows the pointer.
    f.Picture2_MouseDown(1, 0, 6000, 5000);
    EXPECT_EQ(f.Line1->X1(), 6000);
    f.Picture2_MouseMove(1, 0, 7234, 5000);
    EXPECT_EQ(f.Line2->X1(), 7234);
    EXPECT_EQ(f.Line2->X2(), 7234);
    f.Picture2_MouseUp(1, 0, 7234, 5000);
    // The pencil ghost stays between 60 twips and 16 beats.
    f.optMode[1]->setChecked(true);
    f.Picture2_MouseDown(1, 0, 6000, 5000);
    const double left = Twips::Left(*f.Shape1);
    // The width is held to at least 60 twips and at most 15360, which is 16 beats of 1920 ticks at
    // two ticks a twip.
    for (const auto& [x, width] : {std::pair(left + 10, 60.0), std::pair(left + 40000, 30720 / 2.0)}) {
        f.Picture2_MouseMove(1, 0, x, 5000);
        EXPECT_EQ(Twips::Width(*f.Shape1), width);
    }
}

TEST_F(Form1MouseTest, AVibratoOfFewerThanSixItemsIsNotChangedByAHandleDrag) {
    Form1& f = *form;
    Build({{U(u"あ"), 1920, 40}});
    NoteMan::SetNoteOption(f.Song.Datas[0], "VBR", "50 100 40 20 20");
    ShowCurves(0);
    ASSERT_EQ(f.VibratoHandles.size(), 8u);
    const HandleBox h = f.VibratoHandles[0];
    f.Picture2_MouseDown(1, 0, h.Left, h.Top);
    ASSERT_TRUE(f.VibratoHandleDrag);
    // A five-item vibrato still gets its eight handles and starts a drag, but the stored value is
    // left unchanged.
    f.Picture2_MouseMove(1, 0, h.Left + 200, h.Top);
    EXPECT_EQ(NoteMan::GetNoteOption(f.Song.Datas[0], "VBR"), QStringLiteral("50 100 40 20 20"));
}

TEST_F(Form1MouseTest, PencilLengthByTheUnitAndItsRowWithinTheRolls) {
    Form1& f = *form;
    struct Case {
        int vscroll;
        double y, toY;  // the press and the release
        double width;   // the ghost's
        qint32 length, note;
    };
    // The second case is 100 twips, or 200 ticks: 0 units of 480, so the note takes the least
    // length, 60. The third case, released above the top row, stays on the row of the press.
    const Case cases[] = {
        {30, 9 * 210 + 50, 9 * 210 + 50, 700, 960, 45},
        {30, 9 * 210 + 50, 9 * 210 + 50, 100, 60, 45},  // 0 by the unit, so the least length
        {0, 210 + 10, -100, 700, 960, 83},              // above the top row
    };
    f.optMode[1]->setChecked(true);
    f.cmbQuntize->setCurrentIndex(4);  // 480
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        f.Song.ClearSong();
        Build({});
        f.VScroll1->SetValue(c.vscroll);
        f.Picture2_MouseDown(1, 0, 2100, c.y);
        // In an empty song the ghost starts where the song starts, at 1560.
        ASSERT_EQ(Twips::Left(*f.Shape1), 1560);
        f.Picture2_MouseMove(1, 0, 1560 + c.width, c.toY);
        f.Picture2_MouseUp(1, 0, 1560 + c.width, c.toY);
        ASSERT_EQ(f.Song.NoteCount, 1);
        EXPECT_EQ(f.Song.Lengs[0], c.length);
        EXPECT_EQ(f.Song.Notes[0], c.note);
        // An empty lyric line gives "あ", and the undo text only deletes the note.
        EXPECT_EQ(f.Song.Words[0], U(u"あ"));
        ASSERT_EQ(Steps(), 1);
        EXPECT_EQ(LastLabel(), U(u"ノートの挿入"));
        EXPECT_EQ(f.Song.History.UndoText(0), QStringLiteral("DEL\t0\t0"));
    }
}

class Form1PointReleaseTest : public Form1MouseTest {
protected:
    void SetUp() override {
        Form1MouseTest::SetUp();
        // A separate cache directory per test, so the release's deletions can be checked file by
        // file.
        form->Song.CacheDir = dir.path() + "/cache";
        QDir().mkpath(form->Song.CacheDir);
    }
    QString CacheFile(int i) const { return form->Song.CacheDir + QString("/%1_a_C4_480.wav").arg(i); }
    void CacheBoth() {
        for (int i : {0, 1}) {
            // Empty files stand for the cached renders of notes 0 and 1. The tests check which of
            // them a release removes.
            QFile file(CacheFile(i));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    void DragPoint(int k, double dx) {
        Form1& f = *form;
        const HandleBox p = f.Mode2Points.at(size_t(k));
        const double x = std::round(p.Left), y = std::round(p.Top);
        f.Picture2_MouseDown(1, 0, x, y);
        ASSERT_TRUE(f.PitchPointDrag);
        // The pointer moves only sideways, so only the point's time changes.
        f.Picture2_MouseMove(1, 0, x + dx, y);
        f.Picture2_MouseUp(1, 0, x + dx, y);
    }
    QString Option(const char* name) { return NoteMan::GetNoteOption(form->Song.Datas[1], name); }
};

TEST_F(Form1PointReleaseTest, APointReleaseRewritesTheCurveAsOneStepOverTwoNotes) {
    Form1& f = *form;
    struct Case {
        const char* what;
        int point;
        double dx;  // twips; 1.92 a millisecond at 120 and zoom 2
        QString pbs, pbw;
    };
    // The box starts 5 twips left of where the curve is drawn, so a point comes back 2 ms later.
    const Case cases[] = {
        {"the middle point: the next segment keeps the sum", 1, 96, "-20;0", "92 8"},
        {"the first point past the first segment: it keeps 1 ms", 0, 300, "22;0", "1 60"},
        {"the last point: only the last segment", 2, 96, "-20;0", "40 112"},
        {"no movement: still a step", 1, 0, "-20;0", "42 58"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CurveSong();
        NoteMan::SetNoteOption(f.Song.Datas[1], "PBY", "5 0");
        ShowCurves(1);
        CacheBoth();
        const SongState before = f.Song.Snapshot();
        DragPoint(c.point, c.dx);
        EXPECT_EQ(Option("PBS"), c.pbs);
        EXPECT_EQ(Option("PBW"), c.pbw);
        EXPECT_EQ(Option("PBY"), QStringLiteral("5 0"));
        ASSERT_EQ(Steps(), 1);
        EXPECT_EQ(LastLabel(), U(u"ピッチベンドの変更"));
        // Both notes' caches are removed, since the curve edit affects note 0 as well as note 1.
        EXPECT_FALSE(QFile::exists(CacheFile(0)));
        EXPECT_FALSE(QFile::exists(CacheFile(1)));
        // Changing note 0 before Undo shows the step restores note 0's record too.
        f.Song.Datas[0] += "x";  // undo puts back the note before the curve too
        f.Song.Undo();
        EXPECT_EQ(f.Song.Datas, before.Datas);
    }
}

TEST_F(Form1PointReleaseTest, AVibratoHandleReleaseIsAStepEvenWithoutChange) {
    Form1& f = *form;
    CurveSong();
    CacheBoth();
    const HandleBox h = f.VibratoHandles[0];
    const double x = std::ceil(h.Left), y = std::ceil(h.Top);
    f.Picture2_MouseDown(1, 0, x, y);
    ASSERT_TRUE(f.VibratoHandleDrag);
    f.Picture2_MouseUp(1, 0, x, y);
    EXPECT_FALSE(f.VibratoHandleDrag);
    ASSERT_EQ(Steps(), 1);
    EXPECT_EQ(LastLabel(), U(u"ビブラートの変更"));
    // A vibrato release removes only note 1's cache and keeps note 0's.
    EXPECT_TRUE(QFile::exists(CacheFile(0)));
    EXPECT_FALSE(QFile::exists(CacheFile(1)));
}

TEST_F(Form1MouseTest, RightClicksPopTheMenuOfWhatLiesUnderThePointer) {
    Form1& f = *form;
    SetSong({U(u"あ"), U(u"い"), U(u"う")});
    struct Case {
        int shift;
        double y;
        QMenu* menu;
    };
    const Case cases[] = {
        {2, 5000, f.mnNoteTools}, {3, 5000, f.mnPluginParent}, {0, 5000, f.mnTest2},
        {1, 5000, f.mnTest2},     {0, 100, nullptr},  // the first row
    };
    for (const Case& c : cases) {
        popped.clear();
        f.Picture2_MouseDown(2, c.shift, 8000, c.y);
        f.Picture2_MouseUp(2, c.shift, 8000, c.y);
        EXPECT_EQ(popped, c.menu ? std::vector<QMenu*>{c.menu} : std::vector<QMenu*>{}) << c.shift;
    }
    // The note menu: one note or several, the pitch item with several only in Mode2.
    struct NoteCase {
        qint32 selEnd;
        bool mode2;
        bool one;
        bool pitch;
        QString caption;
    };
    const NoteCase noteCases[] = {
        {1, false, true, true, U(u"プロパティ")},
        {2, false, false, false, U(u"複数選択のプロパティ")},
        {2, true, false, true, U(u"複数選択のプロパティ")},
    };
    for (const NoteCase& c : noteCases) {
        GlobalSettings::App().Mode2 = c.mode2;
        Select(1, c.selEnd);
        f.RedrawAll();
        popped.clear();
        f.Picture2_MouseDown(2, 0, 2100, 3000);
        f.Picture2_MouseUp(2, 0, 2100, 3000);
        EXPECT_EQ(popped, std::vector<QMenu*>{f.mnTest});
        EXPECT_EQ(f.TargetNote, 1);
        for (QAction* item : {f.mnEnvelope, f.mnSetTempo, f.mnSeparator25})
            EXPECT_EQ(item->isVisible(), c.one);
        EXPECT_EQ(f.mnTonePitch->isVisible(), c.pitch);
        EXPECT_EQ(f.mnToneProp->text(), c.caption);
    }
}

TEST_F(Form1PointReleaseTest, ARightClickOnAPointOrHandlePopsNoMenuAtTheRelease) {
    Form1& f = *form;
    CurveSong();
    const HandleBox h = f.VibratoHandles[0];
    const HandleBox p = f.Mode2Points[0];
    for (const auto& [x, y] :
         {std::pair(std::ceil(h.Left), std::ceil(h.Top)), std::pair(std::round(p.Left), std::round(p.Top))}) {
        // The press opens the pitch control dialog, answered with Cancel.
        const ModalDialogs::ScopedHook cancel([](QDialog& dialog) { dialog.reject(); });
        popped.clear();
        f.Picture2_MouseDown(2, 0, x, y);
        f.Picture2_MouseUp(2, 0, x, y);
        // A press that landed on a point or handle leaves the release nothing to pop.
        EXPECT_TRUE(popped.empty());
    }
}

TEST_F(Form1MouseTest, APressOnTheRollStoresTheOpenLyricBoxAsAStep) {
    Form1& f = *form;
    SetSong({U(u"あ"), U(u"い")});
    f.ShowLyricBox(0);
    f.Text1->setText(U(u"か"));
    // Pressing on empty roll closes the open lyric box and stores its text as a step before
    // handling the press.
    f.Picture2_MouseDown(1, 0, 6000, 5000);
    EXPECT_TRUE(f.Text1->isHidden());
    EXPECT_EQ(f.Song.Words[0], U(u"か"));
    ASSERT_EQ(Steps(), 1);
    EXPECT_EQ(LastLabel(), U(u"歌詞の変更"));
    EXPECT_TRUE(f.Song.Modified);
}

TEST_F(Form1MouseTest, APencilNoteSoundsOnTheMidiOutputForItsLength) {
    Form1& f = *form;
    FakeMidiBackend fake;
    fake.outputs = {{"Synth 128:0"}};
    modMIDI::SetBackend(&fake);
    // The output is closed and the device let go whatever the checks find.
    const std::unique_ptr<Form1, void (*)(Form1*)> closing(&f, [](Form1* form) {
        form->chkMidiMon->setChecked(false);
        modMIDI::SetBackend(nullptr);
    });
    GlobalSettings::App().MidiOutDevName = "Synth 128:0";
    GlobalSettings::App().MidiSendNote = true;
    f.chkMidiMon->setChecked(true);
    ASSERT_TRUE(fake.OutputOpen());
    Build({});
    f.optMode[1]->setChecked(true);
    f.cmbQuntize->setCurrentIndex(4);  // 480
    f.Picture2_MouseDown(1, 0, 2100, 5000);
    // 960 twips is 1920 ticks, an exact multiple of the 480 unit.
    f.Picture2_MouseMove(1, 0, 1560 + 960, 5000);
    f.Picture2_MouseUp(1, 0, 1560 + 960, 5000);
    ASSERT_EQ(f.Song.Lengs.value(0), 1920);
    // 1920 ticks at 120 last half a second.
    EXPECT_TRUE(f.tmrMidiNote->isActive());
    EXPECT_EQ(f.tmrMidiNote->interval(), 500);
    // Only the note-on has been sent. The note-off waits for the 500 ms timer.
    EXPECT_EQ(fake.sent.size(), 1u);
}

}  // namespace
