// The roll's navigation and mouse editing driven with twips on the main window built offscreen.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "Form1.h"
#include "LineControl.h"
#include "PictureBox.h"
#include "RollFixture.h"
#include "ScriptedPrompts.h"
#include "ScrollBar.h"
#include "Shape.h"
#include "StatusBar.h"
#include "Twips.h"

namespace {

QString U(const char16_t* text) { return QString::fromUtf16(text); }

class Form1MouseTest : public RollFixture {
protected:
    void SetUp() override {
        RollFixture::SetUp();
        form->VScroll1->SetValue(30);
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
    f.cmbQuntize->setCurrentIndex(4);  // 480
    const double y = 9 * 210 + 50;     // the row of NoteNumber 45
    f.Picture2_MouseDown(1, 0, 2100, y);
    EXPECT_TRUE(f.Shape1->isVisibleTo(f.Picture2));
    EXPECT_EQ(Twips::Left(*f.Shape1), 2055);
    f.Picture2_MouseMove(1, 0, 2755, y);
    EXPECT_EQ(Twips::Width(*f.Shape1), 700);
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
    EXPECT_EQ(std::pair(f.Song.SelStart, f.Song.SelEnd), std::pair(2, 2));
    EXPECT_EQ(f.StatusBar1->PanelText(2), QStringLiteral("0.000000 sec"));
    EXPECT_EQ(f.txtTempo->text(), tempo);
    // The top-left corner is no curve point.
    f.Picture2_MouseDown(1, 0, 10, 10);
    EXPECT_EQ(f.PointIndex, -1);
}

}  // namespace
