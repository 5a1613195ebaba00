// The piano roll of the main window built offscreen: view commands, the drawing and the handle lists.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "Form1.h"
#include "GlobalSettings.h"
#include "NoteMan.h"
#include "PictureBox.h"
#include "RollFixture.h"
#include "ScriptedPrompts.h"
#include "ScrollBar.h"
#include "StatusBar.h"
#include "VbColor.h"

namespace {

// Turns a UTF-16 literal into a QString, so the Japanese lyrics below can be written as they read.
QString U(const char16_t* text) { return QString::fromUtf16(text); }

// Joins entries inside one note's data field, as in the PBS, PBW and VBR entries of the handle
// test at the end.
const QString S = NoteMan::kItemSeparator;

// One note of a test song; data goes to the note's data list unchanged, so a value such as
// "\t\t\t\t\ttempo=60" puts its entry after five tabs.
struct Note {
    qint32 length;
    QString lyric;
    qint32 noteNumber;
    QString data;
};

class Form1RollTest : public RollFixture {
protected:
    // Rebuilds the song's four parallel lists so index i of each belongs to note i, and sets
    // NoteCount to their length. It neither redraws nor touches the selection, so each test sets
    // SelStart and SelEnd and calls RedrawAll itself.
    void SetSong(const std::vector<Note>& notes) {
        SongModel& s = form->Song;
        s.Notes.clear();
        s.Lengs.clear();
        s.Words.clear();
        s.Datas.clear();
        for (const Note& n : notes) {
            s.Lengs << n.length;
            s.Words << n.lyric;
            s.Notes << n.noteNumber;
            s.Datas << n.data;
        }
        s.NoteCount = qint32(notes.size());
    }
    // Rows 36 and up are in view with the vertical position 30.
    void ShowRowsFromTheMiddle() { form->VScroll1->SetValue(30); }
};

TEST_F(Form1RollTest, ZoomStepsAndTheirButtons) {
    Form1& f = *form;
    // Packs the zoom and the four enabled flags together, so each step checks the menu and the
    // button of both directions at once.
    const auto state = [&] {
        return std::tuple{f.Zoom, f.mnZoomIn->isEnabled(), f.cmdZoomIn->isEnabled(), f.mnZoomOut->isEnabled(),
                          f.cmdZoomOut->isEnabled()};
    };
    // Zoom-in from 1 goes to 0.5 and disables both zoom-in controls; a further zoom-in leaves
    // every value as it was.
    f.mnZoomIn_Click();
    EXPECT_EQ(state(), std::tuple(1.0f, true, true, true, true));
    f.cmdZoomIn_Click();
    EXPECT_EQ(state(), std::tuple(0.5f, false, false, true, true));
    f.mnZoomIn_Click();
    EXPECT_EQ(state(), std::tuple(0.5f, false, false, true, true));
    // From 0.5 each zoom-out steps to the next whole number, with every control enabled up to 7.
    for (float zoom : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f}) {
        f.mnZoomOut_Click();
        EXPECT_EQ(state(), std::tuple(zoom, true, true, true, true));
    }
    // Reaching 8 disables both zoom-out controls; one more zoom-out keeps 8 and a zoom-in returns
    // to 7.
    f.cmdZoomOut_Click();
    EXPECT_EQ(state(), std::tuple(8.0f, true, true, false, false));
    f.mnZoomOut_Click();
    EXPECT_EQ(f.Zoom, 8.0f);
    f.mnZoomIn_Click();
    EXPECT_EQ(state(), std::tuple(7.0f, true, true, true, true));
}

TEST_F(Form1RollTest, RowHeightStaysWithinItsRangeAndSetsTheFont) {
    Form1& f = *form;
    // The click counts run into the ends of the range. The expected values fit RulerHeight = 2 *
    // RowHeight - 45: 2 * 360 - 45 = 675 and 2 * 150 - 45 = 255.
    for (int k = 0; k < 6; ++k) f.cmdHeightLarge_Click();
    EXPECT_EQ(f.RowHeight, 360);
    EXPECT_EQ(f.RulerHeight, 675);
    EXPECT_EQ(f.Picture2->FontSize(), 14);
    for (int k = 0; k < 8; ++k) f.mnHeightSmall_Click();
    EXPECT_EQ(f.RowHeight, 150);
    EXPECT_EQ(f.RulerHeight, 255);
    EXPECT_EQ(f.Picture2->FontSize(), 7);
}

TEST_F(Form1RollTest, TempoDisplayAndMultiMovePanel) {
    Form1& f = *form;
    f.txtTempo->setText(QStringLiteral("150.00"));
    f.StatusBar1->SetPanelText(2, QStringLiteral("two"));
    // A zero tempo leaves the box text and panel 2 as they were; a nonzero tempo is shown with two
    // decimals, 135.456 giving "135.46".
    f.ShowTempo(0);
    EXPECT_EQ(f.txtTempo->text(), QStringLiteral("150.00"));
    EXPECT_EQ(f.StatusBar1->PanelText(1), QStringLiteral("0.500000 sec"));
    EXPECT_EQ(f.StatusBar1->PanelText(2), QStringLiteral("two"));
    f.ShowTempo(135.456f);
    EXPECT_EQ(f.txtTempo->text(), QStringLiteral("135.46"));

    // Panel 4 flips MultiMove and shows "M" only when it is on. The click on panel 3 between the
    // two changes nothing, so the second panel-4 click restores both the global setting and the
    // text.
    const bool before = GlobalSettings::App().MultiMove;
    const QString text = f.StatusBar1->PanelText(4);
    f.StatusBar1_PanelClick(4);
    EXPECT_NE(GlobalSettings::App().MultiMove, before);
    EXPECT_EQ(f.StatusBar1->PanelText(4), before ? QString() : QStringLiteral("M"));
    f.StatusBar1_PanelClick(3);
    f.StatusBar1_PanelClick(4);
    EXPECT_EQ(GlobalSettings::App().MultiMove, before);
    EXPECT_EQ(f.StatusBar1->PanelText(4), text);
    EXPECT_EQ(f.StatusBar1->PanelToolTip(4), U(u"音階の移動モードを切り替えます"));
}

TEST_F(Form1RollTest, CurveViewMenuAndCheckBoxGoTogether) {
    Form1& f = *form;
    // Triggering the menu action ticks the box as well; calling the click handler directly unticks
    // both.
    f.mnShowCurve->trigger();
    EXPECT_TRUE(f.chkCurve->isChecked());
    EXPECT_TRUE(f.mnShowCurve->isChecked());
    f.mnShowCurve_Click();
    EXPECT_FALSE(f.chkCurve->isChecked());
    EXPECT_FALSE(f.mnShowCurve->isChecked());

    // Under the guard the menu follows the box, but nothing is drawn.
    const qint32 paint = VbColor::Rgb(1, 2, 3);
    // Fills the roll with a marker colour, so an unchanged pixel shows that nothing was redrawn.
    f.Picture2->FilledBox(0, 0, 20000, 20000, paint);
    f.ChangeGuard = true;
    f.chkCurve->setChecked(true);
    f.ChangeGuard = false;
    EXPECT_TRUE(f.mnShowCurve->isChecked());
    EXPECT_EQ(f.Picture2->Point(3000, 3000), paint);
    f.chkCurve->setChecked(false);
    EXPECT_FALSE(f.mnShowCurve->isChecked());
    EXPECT_NE(f.Picture2->Point(3000, 3000), paint);
}

TEST_F(Form1RollTest, SelectionSecondsInPanelTwo) {
    Form1& f = *form;
    SetSong({{1920, U(u"あ"), 36, {}}, {960, U(u"い"), 36, QStringLiteral("\t\t\t\t\ttempo=60")}});
    f.Song.SelStart = f.Song.SelEnd = 0;
    f.RedrawAll();
    // With the caret on note 0 alone, panel 2 reads 0.5 s; taking in note 1 gives 1.0 s. An index
    // past the last note gives zero. TotalTicks is 1920 + 960 = 2880.
    EXPECT_EQ(f.StatusBar1->PanelText(2), QStringLiteral("0.500000 sec"));
    f.Song.SelEnd = 1;
    f.RedrawAll();
    EXPECT_EQ(f.StatusBar1->PanelText(2), QStringLiteral("1.000000 sec"));
    f.Song.SelStart = f.Song.SelEnd = 2;
    f.RedrawAll();
    EXPECT_EQ(f.StatusBar1->PanelText(2), QStringLiteral("0.000000 sec"));
    EXPECT_EQ(f.TotalTicks, 2880);
}

// Two tempo changes a few twips apart: the second label follows the first in the ruler instead of
// printing over it, so the first reads as it does alone.
TEST_F(Form1RollTest, CloseTempoLabelsDoNotPrintOverEachOther) {
    Form1& f = *form;
    const QString tempo120 = QStringLiteral("\t\t\t\t\ttempo=120");
    // The ruler band of the tempo labels, columns from..to: every pixel's colour.
    const auto band = [&](double from, double to) {
        QList<qint32> colours;
        for (double x = from; x < to; x += 15) {
            for (double y = f.RowHeight - 15; y < f.RulerHeight; y += 15) colours << f.Picture2->Point(x, y);
        }
        return colours;
    };
    SetSong({{120, U(u"あ"), 40, tempo120}, {960, U(u"い"), 40, {}}});
    f.RedrawAll();
    // The first label's column and width give two bands: the one under the lone label, and one
    // starting 60 twips past it, which is blank while there is only one label.
    const double first = f.NoteRect[0].X;
    const double width = f.Picture2->TextWidth(QStringLiteral("120.00"));
    const QList<qint32> alone = band(first, first + width);
    const QList<qint32> empty = band(first + width + 60, first + 2 * width);

    SetSong({{120, U(u"あ"), 40, tempo120}, {960, U(u"い"), 40, QStringLiteral("\t\t\t\t\ttempo=132")}});
    f.RedrawAll();
    // Stops the test if the setup does not put the second change under the first label, since the
    // later checks would then prove nothing.
    ASSERT_LT(f.NoteRect[1].X, first + width) << "the second change starts under the first label";
    EXPECT_EQ(band(first, first + width), alone);
    EXPECT_NE(band(first + width + 60, first + 2 * width), empty) << "the second label is shown after it";
}

TEST_F(Form1RollTest, DrawnNotesKeysAndEnvelopeWarning) {
    Form1& f = *form;
    const AppSettings& s = GlobalSettings::App();
    SetSong({{960, U(u"あ"), 40, {}},
             {960, U(u"い"), 45, QStringLiteral("\t\t\t\t\tenv=300 300 0 100 100 100 100")},
             {960, QStringLiteral("R"), 40, {}}});
    ShowRowsFromTheMiddle();
    f.Song.SelStart = f.Song.SelEnd = 0;
    f.RedrawAll();
    const NoteRectRecord& r = f.NoteRect[0];
    EXPECT_EQ(f.Picture2->Point(r.X + 420, r.Y + 180), s.COLOR_NOTE_TOP);
    // Row index 38 (NoteNumber 46) is a black key: its roll part, away from notes and beat lines.
    const double blackRowTop = (38 - 30) * 210.0;
    EXPECT_EQ(f.Picture2->Point(9000, blackRowTop + 105), s.COLOR_ROLL2);

    // Note 1's envelope parts overlap (points 1 and 2 take 600 ms of a 250 ms sound): the "!" box
    // over the note, from (2045, 1590) to (2180, 1800).
    EXPECT_NE(f.Picture2->Point(2070, 1700), VbColor::Rgb(255, 255, 224));
    f.mnShowCurve_Click();
    EXPECT_EQ(f.Picture2->Point(2070, 1700), VbColor::Rgb(255, 255, 224));
    EXPECT_EQ(f.Picture2->Point(2045, 1700), VbColor::Rgb(255, 0, 0));
    // The note record keeps the parsed envelope values, checked here at indices 0 and 10.
    EXPECT_EQ(f.NoteRect[1].Env[0], 300);
    EXPECT_EQ(f.NoteRect[1].Env[10], 100);
}

TEST_F(Form1RollTest, HandleListsOnlyForTheCaretNoteInTheCurveView) {
    Form1& f = *form;
    SetSong({{960, U(u"あ"), 40, {}},
             {1920, U(u"い"), 42,
              QStringLiteral("\t\t\t\t\tPBS=-20;0") + S + QStringLiteral("PBW=40 60") + S +
                  QStringLiteral("VBR=50 100 40 20 20")}});
    ShowRowsFromTheMiddle();
    f.Song.SelStart = f.Song.SelEnd = 1;
    const auto counts = [&] { return std::pair{f.Mode2Points.size(), f.VibratoHandles.size()}; };
    // The guard lets both boxes change without redrawing, so the first drawing is the explicit
    // RedrawAll with the plain view.
    f.ChangeGuard = true;
    f.chkAutoPitchMode2->setChecked(true);
    f.chkCurve->setChecked(false);  // turning Mode2 on ticks the curve view; start from the plain view
    f.ChangeGuard = false;
    f.RedrawAll();
    EXPECT_EQ(counts(), std::pair(size_t(1), size_t(1)));  // curve view off
    f.mnShowCurve_Click();
    // With the curve view on, the caret note's PBS, PBW and VBR data give three pitch points and
    // eight vibrato handles.
    EXPECT_EQ(counts(), std::pair(size_t(3), size_t(8)));
    // The first point after a sung note sits at that note's pitch, two rows lower.
    EXPECT_EQ(f.Mode2Points[0].Top, f.NoteRect[1].Y + 2 * 210 + 105);
    // Drawing with "nobomb" brings both lists back to one entry, with the first point's Left at 0.
    f.DrawNotes(QStringLiteral("nobomb"));
    EXPECT_EQ(counts(), std::pair(size_t(1), size_t(1)));
    EXPECT_EQ(f.Mode2Points[0].Left, 0);
    // Moving the caret to note 0, which has no pitch data, also leaves one entry in each list.
    f.Song.SelStart = f.Song.SelEnd = 0;
    f.RedrawAll();
    EXPECT_EQ(counts(), std::pair(size_t(1), size_t(1)));
}

}  // namespace
