// The roll's navigation and mouse editing driven with twips on the main window built offscreen.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <optional>

#include "../support/EditorSandbox.h"
#include "../support/WidgetApp.h"
#include "Form1.h"
#include "LineControl.h"
#include "PictureBox.h"
#include "ScriptedPrompts.h"
#include "ScrollBar.h"
#include "Shape.h"
#include "StatusBar.h"
#include "Twips.h"

namespace {

QString U(const char16_t* text) { return QString::fromUtf16(text); }

class Form1MouseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        sandbox.emplace(dir.path());
        form = std::make_unique<Form1>();
        form->Form_Load();
        form->VScroll1->SetValue(30);
    }
    void TearDown() override {
        form.reset();
        sandbox.reset();
    }
    void SetSong(const QStringList& lyrics) {
        SongModel& s = form->Song;
        s.Notes.clear();
        s.Lengs.clear();
        s.Words = lyrics;
        s.Datas.clear();
        for (qsizetype i = 0; i < lyrics.size(); ++i) {
            s.Notes << 40;
            s.Lengs << 960;
            s.Datas << QString();
        }
        s.NoteCount = qint32(lyrics.size());
    }

    QTemporaryDir dir;
    std::optional<EditorSandbox> sandbox;
    ScriptedPrompts prompts;
    ScopedPrompts scope{prompts};
    std::unique_ptr<Form1> form;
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
