// The track chooser: its answer for OK with and without a row, cancel and closing, and its keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDevice>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <functional>
#include <utility>

#include "../support/WidgetApp.h"
#include "ModalDialogs.h"
#include "frmSelectTrack.h"

namespace {

// Runs the dialog through ShowDialog, opened on row, with act in place of the user.
qint16 ShowAndDo(const QStringList& tracks, const std::function<void(frmSelectTrack&)>& act, int row = 0) {
    ModalDialogs::ScopedHook hook([&](QDialog& dialog) {
        auto* form = qobject_cast<frmSelectTrack*>(&dialog);
        ASSERT_NE(form, nullptr);
        form->show();
        act(*form);
    });
    return frmSelectTrack::ShowDialog(tracks, nullptr, row);
}

const QStringList kTracks{"1: Control", QStringLiteral("2: 歌"), "3: "};

// A key press on a keyboard of the test's own: Qt's default one would outlive the shared application
// object.
void PressKey(QWidget& target, int key) {
    const QInputDevice keyboard(QStringLiteral("keys"), 1, QInputDevice::DeviceType::Keyboard);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, 0, 0, 0, {}, false, 1, &keyboard);
    QApplication::sendEvent(&target, &press);
}

// The left button's double click on row of the list, as Qt delivers it.
void DoubleClickRow(frmSelectTrack& form, int row) {
    QWidget* viewport = form.List1->viewport();
    const QPointF at = form.List1->visualItemRect(form.List1->item(row)).center();
    const Qt::MouseButton L = Qt::LeftButton;
    for (const auto& [type, buttons] : {std::pair{QEvent::MouseButtonPress, Qt::MouseButtons(L)},
                                        {QEvent::MouseButtonRelease, Qt::NoButton},
                                        {QEvent::MouseButtonDblClick, Qt::MouseButtons(L)},
                                        {QEvent::MouseButtonRelease, Qt::NoButton}}) {
        QMouseEvent e(type, at, viewport->mapToGlobal(at), L, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    }
}

TEST(frmSelectTrack, ShowsTheTracksUnderItsTexts) {
    ShowAndDo(kTracks, [](frmSelectTrack& form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("トラックを選択"));
        EXPECT_EQ(form.Label1->text(), QStringLiteral("取込むトラックを選択してください。"));
        EXPECT_EQ(form.OKButton->text(), "OK");
        EXPECT_EQ(form.CancelButton->text(), QStringLiteral("ｷｬﾝｾﾙ"));
        ASSERT_EQ(form.List1->count(), 3);
        EXPECT_EQ(form.List1->item(1)->text(), QStringLiteral("2: 歌"));
        EXPECT_FALSE(form.OKButton->isDefault() || form.OKButton->autoDefault());
        EXPECT_FALSE(form.CancelButton->isDefault() || form.CancelButton->autoDefault());
        // A fixed dialog border: a title and a close button, no minimise or maximise button, no resizing.
        const Qt::WindowFlags flags = form.windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint) && flags.testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint) ||
                     flags.testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_EQ(form.minimumSize(), form.maximumSize());
    });
}

// A file with one track: its row is chosen at once, and the keys the list takes keep it chosen.
TEST(frmSelectTrack, TheOnlyTrackIsChosenAtOnce) {
    for (const int key : {0, int(Qt::Key_Down), int(Qt::Key_Up)}) {
        EXPECT_EQ(ShowAndDo({"1: Melody"},
                            [key](frmSelectTrack& f) {
                                if (key != 0) PressKey(*f.List1, key);
                                PressKey(*f.List1, Qt::Key_Return);
                            }),
                  1)
            << key;
    }
}

// The list opens with the row it is given chosen (the first for a row it does not have), so Return
// alone answers it.
TEST(frmSelectTrack, ReturnAloneAnswersTheRowItOpensOn) {
    const struct {
        int row;
        qint16 answer;
    } cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 1}, {-1, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(ShowAndDo(
                      kTracks, [](frmSelectTrack& f) { PressKey(*f.List1, Qt::Key_Return); }, c.row),
                  c.answer)
            << c.row;
    }
}

struct AnswerCase {
    const char* name;
    std::function<void(frmSelectTrack&)> act;
    qint16 answer;
};

class AnswerTest : public testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerTest, GivesTheChoice) { EXPECT_EQ(ShowAndDo(kTracks, GetParam().act), GetParam().answer); }

INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerTest,
    testing::Values(AnswerCase{"OkWithSecondRow",
                               [](frmSelectTrack& f) {
                                   f.List1->setCurrentRow(1);
                                   f.OKButton->click();
                               },
                               2},
                    AnswerCase{"OkWithLastRow",
                               [](frmSelectTrack& f) {
                                   f.List1->setCurrentRow(2);
                                   f.OKButton->click();
                               },
                               3},
                    // The first row is chosen when the form opens.
                    AnswerCase{"OkAtOnce", [](frmSelectTrack& f) { f.OKButton->click(); }, 1},
                    AnswerCase{"ReturnAtOnce", [](frmSelectTrack& f) { PressKey(*f.List1, Qt::Key_Return); },
                               1},
                    AnswerCase{"OkWithoutARow",
                               [](frmSelectTrack& f) {
                                   f.List1->clearSelection();
                                   f.OKButton->click();
                               },
                               0},
                    AnswerCase{"CancelWithARow",
                               [](frmSelectTrack& f) {
                                   f.List1->setCurrentRow(1);
                                   f.CancelButton->click();
                               },
                               -1},
                    AnswerCase{"Closed",
                               [](frmSelectTrack& f) {
                                   f.List1->setCurrentRow(0);
                                   f.close();
                               },
                               -1},
                    // Return on the chosen row, or a double click on a row, is OK.
                    AnswerCase{"ReturnOnTheChosenRow",
                               [](frmSelectTrack& f) {
                                   f.List1->setCurrentRow(1);
                                   PressKey(*f.List1, Qt::Key_Return);
                               },
                               2},
                    AnswerCase{"EnterOfTheKeypadOnTheChosenRow",
                               [](frmSelectTrack& f) {
                                   f.List1->setCurrentRow(2);
                                   PressKey(*f.List1, Qt::Key_Enter);
                               },
                               3},
                    AnswerCase{"DoubleClickOnARow", [](frmSelectTrack& f) { DoubleClickRow(f, 1); }, 2},
                    AnswerCase{"ReturnWithoutAChosenRow",
                               [](frmSelectTrack& f) {
                                   f.List1->clearSelection();
                                   PressKey(*f.List1, Qt::Key_Return);
                                   EXPECT_TRUE(f.isVisible());
                               },
                               -1},
                    // Elsewhere Enter is no OK and Esc no cancel: the form stays until a button is clicked.
                    AnswerCase{"KeysOnTheFormDoNothing",
                               [](frmSelectTrack& f) {
                                   f.List1->setCurrentRow(0);
                                   for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
                                       PressKey(f, key);
                                   }
                                   EXPECT_TRUE(f.isVisible());
                                   f.OKButton->click();
                               },
                               1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
