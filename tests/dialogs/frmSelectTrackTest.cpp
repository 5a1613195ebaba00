// The track chooser: its answer for OK with and without a row, cancel and closing, and its keys.
#include <gtest/gtest.h>

#include <QInputDevice>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <functional>

#include "../support/WidgetApp.h"
#include "ModalDialogs.h"
#include "frmSelectTrack.h"

namespace {

// Runs the dialog through ShowDialog with act in place of the user.
qint16 ShowAndDo(const QStringList& tracks, const std::function<void(frmSelectTrack&)>& act) {
    ModalDialogs::ScopedHook hook([&](QDialog& dialog) {
        auto* form = qobject_cast<frmSelectTrack*>(&dialog);
        ASSERT_NE(form, nullptr);
        form->show();
        act(*form);
    });
    return frmSelectTrack::ShowDialog(tracks, nullptr);
}

const QStringList kTracks{"1: Control", QStringLiteral("2: 歌"), "3: "};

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
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint) || flags.testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_EQ(form.minimumSize(), form.maximumSize());
    });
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
                    AnswerCase{"OkWithoutARow", [](frmSelectTrack& f) { f.OKButton->click(); }, 0},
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
                    // Enter is no OK and Esc no cancel: the form stays until a button is clicked.
                    AnswerCase{"KeysDoNothing",
                               [](frmSelectTrack& f) {
                                   f.List1->setCurrentRow(0);
                                   // A keyboard of the test's own: Qt's default one would outlive
                                   // the shared application object.
                                   const QInputDevice keyboard(QStringLiteral("keys"), 1,
                                                               QInputDevice::DeviceType::Keyboard);
                                   for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
                                       QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, 0, 0, 0, {},
                                                       false, 1, &keyboard);
                                       f.keyPressEvent(&press);
                                   }
                                   EXPECT_TRUE(f.isVisible());
                                   f.OKButton->click();
                               },
                               1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
