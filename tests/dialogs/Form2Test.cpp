// The pitch editor window offscreen: opening on a sample, colours, marker drag, keys, OK and the close box.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>

#include "../support/DialogUser.h"
#include "../support/TestFiles.h"
#include "../support/WidgetApp.h"
#include "Form2.h"
#include "GlobalSettings.h"
#include "ScriptedPrompts.h"

namespace {

class Form2Test : public testing::Test {
protected:
    // Every test gets a new tone sample, written as a.wav in its own temporary folder, and runs
    // with CompPitchDatas turned on.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        sample = dir.path() + "/a.wav";
        TestFiles::Write(sample, TestFiles::ToneWav(44100));
        GlobalSettings::App().CompPitchDatas = true;
    }
    // Opens the editor on pitches with act in place of the user.
    bool Show(QString& pitches, const std::function<void(Form2&)>& act) {
        // The DialogUser lives until Show returns, so it is in place for ShowDialog's whole run.
        // show() comes first so that visibility checks and grab() see a window that has been laid
        // out.
        const DialogUser<Form2> user([&](Form2& form) {
            form.show();
            act(form);
        });
        QString cache;
        // Only the pitches and the returned answer are checked. The cache text is a throwaway.
        return Form2::ShowDialog(120, pitches, sample, cache, 50, 100, 0, 1000, 60, 0, 0, nullptr);
    }
    // The key event goes straight to the form. The text argument carries the "+" and "-" that the
    // zoom keys are read by.
    static void Key(Form2& form, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(&form, &press);
    }

    QTemporaryDir dir;
    QString sample;
    ScriptedPrompts prompts;
    ScopedPrompts scope{prompts};
};

TEST_F(Form2Test, OpensOnTheSampleWithPointZeroSelectedInRed) {
    QString pitches = "5Q120 10";
    Show(pitches, [](Form2& form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("ピッチエディタ a.wav"));
        EXPECT_EQ(form.View.SelFirst, 0);
        EXPECT_EQ(form.View.SelLast, 0);
        EXPECT_EQ(form.cboVibrato->currentText(), "6");
        EXPECT_FALSE(form.Check1->isVisible());
        const QImage image = form.Canvas->grab().toImage();
        const auto centre = [&](qint32 i) {
            const double half = form.View.MarkerSize() / 2;
            // The view's marker coordinates are 15 units to one pixel of the grabbed image. Adding
            // half the marker size and dividing by 15 finds the pixel at each marker's centre.
            return image.pixelColor(int((form.View.MarkerLeft(i) + half) / 15),
                                    int((form.View.MarkerTop(i) + half) / 15));
        };
        EXPECT_EQ(centre(0), QColor(255, 0, 0));
        EXPECT_EQ(centre(1), QColor(0, 0, 255));
    });
}

TEST_F(Form2Test, ADraggedMarkerChangesItsValueAndOkWritesIt) {
    QString pitches;
    EXPECT_TRUE(Show(pitches, [](Form2& form) {
        const double top = form.View.MarkerTop(2);
        // Pressing 10 below the marker's top and moving up 15 raises point 2 by (15 - 0.5)/45,
        // about 0.32. That shows as "+00.3" and is written as 3 on OK.
        form.lbTone_MouseDown(2, top + 10);
        form.lbTone_MouseMove(top + 10 - 15);
        EXPECT_NEAR(form.View.List.PitchPoints[2], (15 - 0.5) / 45, 1e-5);
        EXPECT_EQ(PitchList::PointText(form.View.List.PitchPoints[2]), "+00.3");
        form.lbTone_MouseUp();
        form.cmdOK->click();
    }));
    EXPECT_EQ(pitches, "0Q120 0 3");
}

TEST_F(Form2Test, KeysZoomAndEdit) {
    // Each unit of pitch text is 0.1 in PitchPoints, so "0 1 2 3 4 5" opens as 0.0 through 0.5.
    QString pitches = "0 1 2 3 4 5";
    Show(pitches, [](Form2& form) {
        EXPECT_TRUE(form.Check1->isVisible());
        EXPECT_TRUE(form.Check1->isChecked());
        Key(form, Qt::Key_Plus, Qt::NoModifier, "+");
        EXPECT_EQ(form.View.VZoom, 60);
        Key(form, Qt::Key_Minus, Qt::NoModifier, "-");
        Key(form, Qt::Key_Minus, Qt::NoModifier, "-");
        EXPECT_EQ(form.View.VZoom, 30);
        form.View.SelFirst = 2;
        form.View.SelLast = 3;
        Key(form, Qt::Key_C, Qt::ControlModifier);
        // Copying points 2 and 3 (0.2, 0.3) and then deleting them leaves 0.0, 0.1, 0.4, 0.5, so
        // point 2 now holds 0.4.
        Key(form, Qt::Key_Delete);
        EXPECT_NEAR(form.View.List.PitchPoints[2], 0.4, 1e-6);
        form.View.SelFirst = form.View.SelLast = 0;
        // Pasting over the selected point 0 replaces it: 0.2, 0.3, 0.1, 0.4, 0.5. OK writes that
        // list as "2 3 1 4 5".
        Key(form, Qt::Key_V, Qt::ControlModifier);
        EXPECT_NEAR(form.View.List.PitchPoints[0], 0.2, 1e-6);
        EXPECT_NEAR(form.View.List.PitchPoints[1], 0.3, 1e-6);
        EXPECT_NEAR(form.View.List.PitchPoints[2], 0.1, 1e-6);
        form.cmdZoomOut->click();
        EXPECT_EQ(form.View.HZoom, 3);
        form.cmdOK->click();
    });
    EXPECT_EQ(pitches, "2 3 1 4 5");
}

TEST_F(Form2Test, TheCloseBoxLeavesThePitchesAlone) {
    QString pitches = "10Q120 20";
    EXPECT_TRUE(Show(pitches, [](Form2& form) {
        // Reset followed by OK clears the pitch text. Reset followed by the close box returns
        // false and leaves the text as it was.
        form.cmdReset->click();
        form.cmdOK->click();
    }));
    EXPECT_EQ(pitches, "");
    pitches = "10Q120 20";
    EXPECT_FALSE(Show(pitches, [](Form2& form) {
        form.cmdReset->click();
        form.close();
    }));
    EXPECT_EQ(pitches, "10Q120 20");
}

TEST_F(Form2Test, TextEditingAsksBeforeApplying) {
    Form2::SetTextEditor([](QString& text, QWidget*) { text = "1 x 3"; });
    prompts.Answer(MsgBoxAnswer::Ok);
    QString pitches = "0Q120 20";
    Show(pitches, [](Form2& form) {
        form.cmdText->click();
        form.cmdOK->click();
    });
    Form2::SetTextEditor({});
    EXPECT_EQ(pitches, "10Q120 20 30");
    ASSERT_FALSE(prompts.Calls().empty());
    EXPECT_EQ(prompts.Calls().back().prompt, QStringLiteral("データが変更されています。変更を適用しますか？"));
}

TEST_F(Form2Test, VibratoButtonsCycleOverTheSelection) {
    QString pitches;
    Show(pitches, [](Form2& form) {
        form.View.SelFirst = 2;
        form.View.SelLast = 4;
        // Two clicks of the vibrato button over points 2 to 4 leave point 3 at -6. Choosing the
        // combo's first entry and running its click handler gives 7 instead.
        form.cmdVibrato->click();
        form.cmdVibrato->click();
        EXPECT_NEAR(form.View.List.PitchPoints[3], -6, 1e-5);
        form.cboVibrato->setCurrentIndex(0);
        form.cboVibrato_Click();
        EXPECT_NEAR(form.View.List.PitchPoints[3], 7, 1e-5);
    });
}

}  // namespace
