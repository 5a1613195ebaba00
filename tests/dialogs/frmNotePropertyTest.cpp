// The note property dialog built offscreen and driven through the modal hook.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <functional>

#include "../support/DialogUser.h"
#include "../support/FormLayout.h"
#include "../support/WidgetApp.h"
#include "GlobalSettings.h"
#include "ModalDialogs.h"
#include "ScrollBar.h"
#include "ThreeStateBox.h"
#include "Twips.h"
#include "frmEditBox.h"
#include "frmNoteProperty.h"

namespace {

QString U(const char16_t* text) { return QString::fromUtf16(text); }

// Two notes. The fifth Datas field packs the breath B50, the no-filter mark N and the flags g-5,
// and the sixth holds the options, where stp shows in txtOtherCommands.
struct Song {
    QList<qint32> Notes{60, 62};
    QList<qint32> Lengs{480, 960};
    QStringList Words{U(u"あ"), U(u"い")};
    QStringList Datas{"10:5\t100\t0\t\tB50Ng-5\tstp=20", "10:5\t120\t0\t\tB50Ng-5\tstp=30"};

    // Opens the dialog on st..en with act in place of the user.
    bool Show(qint32 st, qint32 en, const std::function<void(frmNoteProperty&)>& act) {
        const DialogUser<frmNoteProperty> user(act);
        return frmNoteProperty::ShowProperty(st, en, Notes, Lengs, Words, Datas, nullptr);
    }
};

// Inserts one character at a time, so the dialog checks each keystroke as a typist would cause,
// unlike a single setText.
void Type(QLineEdit* box, const QString& text) {
    box->clear();
    for (QChar c : text) box->insert(QString(c));
}

TEST(frmNoteProperty, OneNoteShowsItsPartsAndOkWritesThem) {
    // With one note, unchecking no-filter and pressing OK writes the fifth field without N.
    Song s;
    EXPECT_TRUE(s.Show(0, 0, [](frmNoteProperty& f) {
        EXPECT_EQ(f.windowTitle(), U(u"音符「あ」のプロパティ"));
        EXPECT_EQ(f.txtBre->text(), "50");
        EXPECT_EQ(f.chkNoFilter->Value(), 1);
        EXPECT_EQ(f.txtFlags->text(), "g-5");
        EXPECT_EQ(f.txtOtherCommands->text(), "20");
        EXPECT_EQ(f.cboNote->currentText(), "C6");
        EXPECT_EQ(f.txtLeng->text(), "120");
        EXPECT_TRUE(f.cmdGen->isVisibleTo(&f));
        f.chkNoFilter->click();
        EXPECT_EQ(f.chkNoFilter->Value(), 0) << "one note: the box only toggles";
        f.OKButton->click();
    }));
    EXPECT_EQ(s.Datas[0], "10:5\t100\t0\t\tB50g-5\tstp=20");
    const Song before;
    // Cancel returns false and leaves the words as they were, although the word box was edited.
    EXPECT_FALSE(s.Show(1, 1, [](frmNoteProperty& f) {
        f.txtWord->setText("x");
        f.CancelButton->click();
    }));
    EXPECT_EQ(s.Words, before.Words);
}

TEST(frmNoteProperty, IntensityFollowsTheSpinBar) {
    Song s;
    // Volume 150.5 is shown as 150 once the bar has rewritten the box, while modulation 100.4
    // keeps its text.
    s.Datas[0] = "\t150.5\t100.4";
    EXPECT_TRUE(s.Show(0, 0, [](frmNoteProperty& f) {
        EXPECT_EQ(f.txtVolume->text(), "150") << "the bar moved and rewrote the box";
        EXPECT_EQ(f.txtModulation->text(), "100.4") << "the bar already stood at -100";
        // The third keystroke would make 250 and is refused, leaving "25". A bar value of -30
        // shows as 30.
        Type(f.txtVolume, "250");
        EXPECT_EQ(f.txtVolume->text(), "25") << "the last keystroke is refused";
        f.vscrlVolume->SetValue(-30);
        EXPECT_EQ(f.txtVolume->text(), "30");
        // A breath of 150 is corrected to 100 on the first OK, and the dialog closes only on the
        // second OK.
        f.txtBre->setText("150");
        f.OKButton->click();
        EXPECT_EQ(f.txtBre->text(), "100");
        EXPECT_TRUE(f.result() != QDialog::Accepted) << "the corrected value waits for a second OK";
        f.OKButton->click();
    }));
    EXPECT_EQ(s.Datas[0], ":\t30\t100.4\t\tB100\t");
}

TEST(frmNoteProperty, SeveralNotesShowMixedBoxesGreyAndDoubleClickApplies) {
    Song s;
    // The detail part is set folded before opening, because the click below stores true in the
    // global settings. It is reset at the end for later tests.
    GlobalSettings::App().PropExpandDetail = false;
    EXPECT_TRUE(s.Show(0, 1, [](frmNoteProperty& f) {
        EXPECT_EQ(f.windowTitle(), U(u"**選択範囲のプロパティ**"));
        EXPECT_FALSE(f.cmdGen->isVisibleTo(&f));
        // Fields that differ between the notes start grey with a 224 grey background, while equal
        // fields such as the flags stay enabled.
        EXPECT_FALSE(f.isVEnableText(f.txtVolume));
        EXPECT_EQ(f.txtVolume->palette().color(QPalette::Base), QColor(224, 224, 224));
        EXPECT_FALSE(f.isVEnableText(f.txtOtherCommands));
        EXPECT_EQ(f.cboNote->currentIndex(), -1);
        EXPECT_TRUE(f.isVEnableText(f.txtFlags));
        EXPECT_TRUE(f.cmdOthers->isEnabled()) << "the options without stp are equal";
        // Folded, the form is 3675 twips high. The detail click expands it to 5370 twips, shows
        // the breath box and stores PropExpandDetail.
        EXPECT_EQ(Twips::Height(f), 3675);
        EXPECT_EQ(FormLayout::CutOffBelow(f), QStringList{}) << "folded: no detail row peeks out";
        EXPECT_EQ(FormLayout::CoveredLabels(f), QStringList{});
        f.lblDetail_Click();
        EXPECT_EQ(Twips::Height(f), 5370);
        EXPECT_TRUE(f.txtBre->isVisibleTo(&f));
        EXPECT_EQ(FormLayout::CutOffBelow(f), QStringList{});
        EXPECT_EQ(f.lblDetail->text(), U(u"△隠す"));
        EXPECT_TRUE(GlobalSettings::App().PropExpandDetail);
        // A double click on the mixed modulation box applies it, empty: every note gets 100.
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        // Editing and clearing the mixed box makes it count as applied. A double click then
        // switches it back to grey, and a double click on the grey volume box switches that one to
        // applied.
        f.txtModulation->setText("5");
        f.txtModulation->clear();
        EXPECT_TRUE(f.isVEnableText(f.txtModulation));
        QApplication::sendEvent(f.txtModulation, &dbl);
        EXPECT_FALSE(f.isVEnableText(f.txtModulation));
        QApplication::sendEvent(f.txtVolume, &dbl);
        EXPECT_TRUE(f.isVEnableText(f.txtVolume));
        // Several notes: checked -> grey -> unchecked -> checked.
        std::vector<int> states;
        // With several notes, the no-filter box cycles through three states.
        for (int i = 0; i < 3; ++i) {
            f.chkNoFilter->click();
            states.push_back(f.chkNoFilter->Value());
        }
        EXPECT_EQ(states, (std::vector<int>{2, 0, 1}));
        f.OKButton->click();
    }));
    EXPECT_EQ(s.Datas[0], "10:5\t\t0\t\tB50Ng-5\tstp=20") << "each note keeps its own stp";
    EXPECT_EQ(s.Datas[1], "10:5\t\t0\t\tB50Ng-5\tstp=30");
    GlobalSettings::App().PropExpandDetail = false;
}

TEST(frmNoteProperty, OthersEditsTheOptionsOneALine) {
    Song s;
    s.Datas[0] = "10:5\t100\t0\t\t\tfoo=1 2\\nbar=3\\nstp=20";
    QString shown;
    // The hook serves two dialogs: the edit box opened by Others, and the property dialog that
    // opens it.
    ModalDialogs::ScopedHook hook([&](QDialog& d) {
        if (auto* box = qobject_cast<frmEditBox*>(&d)) {
            // The edit box shows the options one per line, without stp, with the space inside a
            // value shown as a comma.
            shown = box->Text1->toPlainText();
            box->Text1->setPlainText("foo=1, 2\nbaz=4");
            // Marking the text modified makes the edit count as a change once the box is closed.
            box->Text1->document()->setModified(true);
            box->close();
            return;
        }
        auto* f = qobject_cast<frmNoteProperty*>(&d);
        ASSERT_NE(f, nullptr);
        f->cmdOthers->click();
        f->OKButton->click();
    });
    qint32 st = 0, en = 0;
    ASSERT_TRUE(frmNoteProperty::ShowProperty(st, en, s.Notes, s.Lengs, s.Words, s.Datas, nullptr));
    // The written "1, 2" goes back as "1 2", bar is replaced by baz, and stp=20 stays at the end.
    EXPECT_EQ(shown, "foo=1,2\nbar=3");
    EXPECT_EQ(s.Datas[0], "10:5\t100\t0\t\t\tfoo=1 2\\nbaz=4\\nstp=20");
}

}  // namespace
