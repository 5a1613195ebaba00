// The envelope editor built offscreen: what ShowDialog gives back, typed boxes and a handle drag.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "../support/WidgetApp.h"
#include "ModalDialogs.h"
#include "Twips.h"
#include "frmNotePropEx.h"

namespace {

// Holds every argument of ShowDialog, so a test sets the inputs and afterwards reads back env, pre
// and ovl. openings counts the dialogs the hook was handed.
struct Call {
    float Tempo = 120;
    qint32 Length = 480;
    QString env, pre = "30", ovl = "";
    float pre0 = 20, ovl0 = 10, pre1 = 0, ovl1 = 0;
    int openings = 0;

    QVariant Show(const std::function<void(frmNotePropEx&)>& act) {
        // The hook gets each modal dialog opened while it lives. A failed ASSERT inside the lambda
        // only returns from the lambda.
        ModalDialogs::ScopedHook hook([&](QDialog& dialog) {
            ++openings;
            auto* f = qobject_cast<frmNotePropEx*>(&dialog);
            ASSERT_NE(f, nullptr);
            act(*f);
        });
        return frmNotePropEx::ShowDialog(Tempo, Length, env, pre, ovl, pre0, ovl0, pre1, ovl1, nullptr);
    }
};

// Canned user actions that press OK or Cancel.
const auto kOk = [](frmNotePropEx& f) { f.cmdOK->click(); };
const auto kCancel = [](frmNotePropEx& f) { f.cmdCancel->click(); };

TEST(frmNotePropEx, CancelAndOkOnAnEmptyEnvelope) {
    Call c;
    // Cancel returns false, yet an empty envelope comes back as the default string. OK on an
    // envelope cleared afterwards returns true and leaves it empty.
    EXPECT_EQ(c.Show(kCancel), QVariant(false));
    EXPECT_EQ(c.env, "0 5 35 0 100 100 0") << "the default stays in the caller's variable";
    EXPECT_EQ(c.pre, "30");
    c.env.clear();
    EXPECT_EQ(c.Show(kOk), QVariant(true));
    EXPECT_EQ(c.env, "");
    EXPECT_EQ(c.pre, "30");
    EXPECT_EQ(c.ovl, "");
}

TEST(frmNotePropEx, ZeroLengthOrTempoShowsNothingAndChangesNothing) {
    // A zero length or a zero tempo returns an invalid QVariant without opening any dialog, and
    // env is not filled with the default.
    for (auto [tempo, length] : {std::pair{120.0f, 0}, {0.0f, 480}}) {
        Call c;
        c.Tempo = tempo;
        c.Length = length;
        EXPECT_FALSE(c.Show(kOk).isValid());
        EXPECT_EQ(c.openings, 0);
        EXPECT_EQ(c.env, "");
    }
}

TEST(frmNotePropEx, TypedBoxesKeepTheirNumbers) {
    Call c;
    c.Show([](frmNotePropEx& f) {
        // Typed input is checked as it arrives. A trailing point is undone at once, a non-number
        // becomes "0", and the Pre box may be emptied, which returns pre as "".
        QLineEdit* p1 = f.txtParam[EnvelopeModel::P1];
        p1->setText("12");
        p1->insert(".");
        EXPECT_EQ(p1->text(), "12") << "a trailing point is undone at once";
        f.txtParam[EnvelopeModel::V4]->setText("x5");
        EXPECT_EQ(f.txtParam[EnvelopeModel::V4]->text(), "0");
        f.txtParam[EnvelopeModel::Pre]->clear();
        EXPECT_EQ(f.txtParam[EnvelopeModel::Pre]->text(), "");
        f.cmdOK->click();
    });
    EXPECT_EQ(c.env, "12 5 35 0 100 100 0");
    EXPECT_EQ(c.pre, "");
}

TEST(frmNotePropEx, DraggingAHandleChangesItsBoxes) {
    Call c;
    c.env = "10 20 30 50 100 150 0";
    c.Show([](frmNotePropEx& f) {
        // The dialog is sized in twips and shown so that the handles have real positions to drag.
        f.resize(Twips::ToPixels(7320), Twips::ToPixels(2895));
        f.show();
        QLabel* h = f.lbHandle[2];
        const double left = Twips::Left(*h);
        // Handle 2 is dragged 600 twips left and 150 down, which changes its P3 and V3 boxes.
        f.lbHandle_MouseDown(2, Qt::LeftButton, 30, 30);
        f.lbHandle_MouseMove(2, 30 - 600, 30 + 150);
        f.lbHandle_MouseUp();
        EXPECT_NE(f.txtParam[EnvelopeModel::P3]->text(), "30");
        EXPECT_NE(f.txtParam[EnvelopeModel::V3]->text(), "150");
        EXPECT_DOUBLE_EQ(Twips::Left(*h), left - 600) << "the handle stands exactly where it was dragged";
        // A move after the release does not drag, so the handle keeps its position.
        f.lbHandle_MouseMove(2, 0, 0);
        EXPECT_DOUBLE_EQ(Twips::Left(*h), left - 600) << "no drag after the release";
        // Too low for the graph: opens and lays out without error.
        f.resize(f.width(), 20);
        f.cmdOK->click();
    });
    EXPECT_NE(c.env, "10 20 30 50 100 150 0");
}

}  // namespace
