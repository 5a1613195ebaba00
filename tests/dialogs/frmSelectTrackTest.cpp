// The track chooser: its answer for OK with and without a row, cancel and closing, and its keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "frmSelectTrack.h"

namespace {

void EnsureApplication() {
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "test_dialogs";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

// Runs the dialog through ShowDialog and acts on it once it is shown.
qint16 ShowAndDo(const QStringList& tracks, const std::function<void(frmSelectTrack&)>& act) {
    EnsureApplication();
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<frmSelectTrack*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        act(*form);
        // Whatever act left open is cancelled, so the test never hangs.
        if (form->isVisible()) form->CancelButton->click();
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
                                   QTest::keyClick(&f, Qt::Key_Escape);
                                   QTest::keyClick(&f, Qt::Key_Return);
                                   EXPECT_TRUE(f.isVisible());
                                   f.OKButton->click();
                               },
                               1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
