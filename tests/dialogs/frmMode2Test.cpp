// The Mode2 dialog built offscreen: opening states, the group boxes, the number boxes and OK.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <functional>

#include "../support/DialogUser.h"
#include "../support/FormLayout.h"
#include "../support/WidgetApp.h"
#include "GlobalSettings.h"
#include "NoteMan.h"
#include "RuntimeError.h"
#include "ThreeStateBox.h"
#include "frmMode2.h"

namespace {

// Builds a QString from a UTF-16 literal, so Japanese captions compare without depending on how
// narrow literals are encoded.
QString U(const char16_t* text) { return QString::fromUtf16(text); }

// The defaults mode writes the global settings, so they are reset before and after every test.
class frmMode2Test : public testing::Test {
protected:
    void SetUp() override { GlobalSettings::ResetToStart(); }
    void TearDown() override { GlobalSettings::ResetToStart(); }

    // DialogUser runs act on the dialog once it opens, in place of the user. The tempo callback
    // returns the same tempo whatever its int argument. st = en = -1 selects the defaults mode, as
    // the last test shows.
    QVariant Show(qint32 st, qint32 en, const std::function<void(frmMode2&)>& act, float tempo = 120) {
        const DialogUser<frmMode2> user(act);
        return frmMode2::ShowDialog(st, en, Notes, Lengs, Datas, Words, nullptr, [tempo](int) { return tempo; });
    }

    // Two notes. Each Datas string is tab separated, and its sixth field holds options joined by a
    // literal backslash-n.
    QList<qint32> Notes{60, 62};
    QList<qint32> Lengs{1920, 1920};
    QStringList Words{U(u"あ"), U(u"い")};
    QStringList Datas{"\t\t\t\t\tfoo=1", "\t\t\t\t\tPBS=-40\\nPBW=80"};
};

TEST_F(frmMode2Test, OpensOnTheNotesCurve) {
    // Note 0 has no PBS or PBW, so the dialog opens on the preset option with portamento off. OK
    // then leaves foo=1 alone.
    Show(0, 0, [](frmMode2& f) {
        EXPECT_EQ(f.windowTitle(), U(u"ピッチコントロール(Mode2)"));
        EXPECT_TRUE(f.optPorPreset->isChecked());
        EXPECT_EQ(f.chkPortamento->Value(), 0);
        EXPECT_FALSE(f.txtPorStart->isEnabled());
        EXPECT_EQ(FormLayout::CoveredLabels(f), QStringList{});
        f.OKButton->click();
    });
    EXPECT_EQ(Datas[0], "\t\t\t\t\tfoo=1") << "nothing to remove, the rest stays";
    // Note 1 carries PBS=-40 and PBW=80, so it opens on the custom option with those values filled
    // in.
    Show(1, 1, [](frmMode2& f) {
        EXPECT_TRUE(f.optPorCustom->isChecked());
        EXPECT_EQ(f.txtPorStart->text(), "-40");
        EXPECT_EQ(f.txtPorWidth->text(), "80");
        EXPECT_EQ(f.chkPortamento->Value(), 1);
        f.CancelButton->click();
    });
    // Three widths in PBW open the point-add option. Three widths mean four points, hence "4" in
    // the combo.
    Datas[1] = "\t\t\t\t\tPBW=10 20 30";
    Show(1, 1, [](frmMode2& f) {
        EXPECT_TRUE(f.optPointAdd->isChecked());
        EXPECT_EQ(f.cboPPoints->currentText(), "4");
        f.CancelButton->click();
    });
}

TEST_F(frmMode2Test, GroupBoxesTurnGreyAndNumberBoxesFollowTheirSliders) {
    // A VBR option makes the vibrato box start checked. Clicks then cycle it 1 → 2 → 0 → 1, which
    // is why two further clicks enable the sliders again.
    Datas[0] = "\t\t\t\t\tVBR=65 180 35 20 20 0 0 0";
    Show(0, 0, [](frmMode2& f) {
        EXPECT_EQ(f.chkVibrato->Value(), 1);
        f.chkVibrato->click();
        EXPECT_EQ(f.chkVibrato->Value(), 2) << "a click on a checked box leaves it grey";
        EXPECT_FALSE(f.txtVDepth->isEnabled());
        EXPECT_FALSE(f.cboVPreset->isEnabled());
        f.chkVibrato->click();
        f.chkVibrato->click();
        EXPECT_TRUE(f.sldVDepth->isEnabled());
        // Typing 999 moves the slider only to its limit of 512. On losing focus, the box is
        // rewritten to the slider's 512.
        f.txtVCycle->setText("999");
        EXPECT_EQ(f.sldVCycle->value(), 512);
        f.VibratoBox_LostFocus(f.txtVCycle);
        EXPECT_EQ(f.txtVCycle->text(), "512");
        f.optPorPreset->setChecked(true);
        // Typing into a portamento box switches the option to custom.
        f.txtPorStart->setText("-");
        EXPECT_EQ(f.txtPorStart->text(), "0") << "a lone minus";
        EXPECT_TRUE(f.optPorCustom->isChecked());
        f.txtPorStart->setText("-300");
        EXPECT_EQ(f.txtPorStart->text(), "-300") << "the box may go past its slider";
        EXPECT_EQ(f.sldPorStart->value(), -200);
        // 40000 does not fit in 16 bits, so OK is refused and the dialog stays open for the next
        // step.
        f.txtVStart->setText("40000");
        f.OKButton->click();
        EXPECT_NE(f.result(), QDialog::Accepted) << "a box beyond 16 bits is refused";
        f.txtVStart->setText("5");
        f.cboVPreset->setCurrentIndex(1);
        // The preset handler is called by hand after the index is set. The expected VBR below is
        // what this sequence writes.
        f.cboVPreset_Click();
        f.OKButton->click();
    });
    EXPECT_EQ(NoteMan::GetNoteOption(Datas[0], "VBR"), "65 210 55 20 20 0 0 200");
}

// Over a range, both group boxes start grey (value 2) and the exclude combo is shown. OK with
// nothing touched leaves every data string as it was.
TEST_F(frmMode2Test, RangeModeStartsGreyAndChangesNothingUntouched) {
    const QStringList before = Datas;
    Show(0, 1, [](frmMode2& f) {
        EXPECT_EQ(f.windowTitle(), U(u"ピッチコントロール（複数選択）"));
        EXPECT_EQ(f.chkPortamento->Value(), 2);
        EXPECT_EQ(f.chkVibrato->Value(), 2);
        EXPECT_TRUE(f.cboExcludeTarget->isVisibleTo(&f));
        f.OKButton->click();
    });
    EXPECT_EQ(Datas, before);
}

TEST_F(frmMode2Test, AnErrorLeavesEveryNoteAsItWas) {
    const QStringList before = Datas;
    // A tempo of 0 with portamento on and vibrato off over two notes makes OK throw RuntimeError.
    // No note is changed by the attempt.
    EXPECT_THROW(Show(
                     0, 1,
                     [](frmMode2& f) {
                         f.chkPortamento->SetValue(1);
                         f.chkVibrato->SetValue(0);
                         f.OKButton->click();
                     },
                     0),
                 RuntimeError);
    EXPECT_EQ(Datas, before);
}

TEST_F(frmMode2Test, DefaultsModeWritesTheSettings) {
    // The defaults mode hides point-add and shows the exclude combo. OK stores empty PBS and PBW
    // for portamento off, and the vibrato default string for vibrato on. Exclude index 2 is stored
    // as 960.
    Show(-1, -1, [](frmMode2& f) {
        EXPECT_EQ(f.windowTitle(), U(u"ピッチコントロールのデフォルト値"));
        EXPECT_EQ(f.chkPortamento->Value(), 1);
        EXPECT_FALSE(f.optPointAdd->isVisibleTo(&f));
        EXPECT_TRUE(f.cboExcludeTarget->isVisibleTo(&f));
        f.chkPortamento->SetValue(0);
        f.chkVibrato->SetValue(1);
        f.cboExcludeTarget->setCurrentIndex(2);
        f.OKButton->click();
    });
    const AppSettings& s = GlobalSettings::App();
    EXPECT_EQ(s.Mode2PBS, "");
    EXPECT_EQ(s.Mode2PBW, "");
    EXPECT_EQ(s.Mode2VBR, "65 180 35 20 20 0 0 0");
    EXPECT_EQ(s.Mode2VBRExclude, 960);
    // Reopening reads the stored settings back into the dialog.
    Show(-1, -1, [](frmMode2& f) {
        EXPECT_EQ(f.chkPortamento->Value(), 0);
        EXPECT_TRUE(f.optPorPreset->isChecked());
        EXPECT_EQ(f.cboExcludeTarget->currentIndex(), 2);
        f.CancelButton->click();
    });
}

}  // namespace
