// The input dialogs: the one-line box's answer and remembered text, the text dialog's hand-back, and
// the tempo rules both tempo commands read a typed value by.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <functional>

#include "../support/FormLayout.h"
#include "../support/WidgetApp.h"
#include "InputBoxDialog.h"
#include "ModalDialogs.h"
#include "TempoInput.h"
#include "frmEditBox.h"

namespace {

// Runs InputBox with act in place of the user; the answer and the value it leaves.
std::pair<bool, QString> AskAndDo(QString value, const std::function<void(InputBoxDialog&)>& act,
                                  QString caption = QStringLiteral("全体のテンポの変更")) {
    // The hook receives the dialog that InputBox runs. The cast makes sure it is an InputBoxDialog
    // before act touches its widgets.
    ModalDialogs::ScopedHook hook([&](QDialog& dialog) {
        auto* form = qobject_cast<InputBoxDialog*>(&dialog);
        ASSERT_NE(form, nullptr);
        form->show();
        act(*form);
    });
    // The value is passed in by copy and handed back with the answer, so each call starts from the
    // text it was given.
    const bool ok = InputBoxDialog::InputBox(value, nullptr, caption);
    return {ok, value};
}

TEST(InputBoxDialog, ShowsTheValueSelectedUnderTheCaptionAndAnswersOk) {
    const auto [ok, value] = AskAndDo("120", [](InputBoxDialog& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("全体のテンポの変更"));
        EXPECT_EQ(f.txtInput->text(), "120");
        EXPECT_EQ(f.txtInput->selectedText(), "120");
        // Neither button is a default or auto-default button, so Enter in the box presses neither
        // one, as the Enter and Esc test checks.
        EXPECT_FALSE(f.OKButton->isDefault() || f.OKButton->autoDefault());
        EXPECT_FALSE(f.CancelButton->isDefault() || f.CancelButton->autoDefault());
        f.txtInput->setText("140.5");
        f.OKButton->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(value, "140.5");
}

// The title bar cuts a prompt short ("移動量を…で入力"): the body shows each one whole, above the box.
TEST(InputBoxDialog, ShowsItsPromptWholeInItsBody) {
    const QString prompts[] = {
        QStringLiteral("移動量を半音単位で入力"), QStringLiteral("クォンタイズ単位の入力"),
        QStringLiteral("入力値以下の休符を除去します"), QStringLiteral("全体のテンポの変更"),
        QStringLiteral("入力値以下の休符を除去します。単位は64分音符です（ここまでとても長い説明）"),
    };
    for (const QString& prompt : prompts) {
        AskAndDo(
            "1",
            [&](InputBoxDialog& f) {
                EXPECT_EQ(f.lblPrompt->text(), prompt);
                EXPECT_TRUE(f.lblPrompt->isVisible());
                // Each prompt, up to the long one, must not be covered by another widget or cut
                // off at the bottom, and must sit above the input box.
                EXPECT_EQ(FormLayout::CoveredLabels(f), QStringList{}) << prompt.toStdString();
                EXPECT_EQ(FormLayout::CutOffBelow(f), QStringList{}) << prompt.toStdString();
                EXPECT_LE(f.lblPrompt->geometry().bottom(), f.txtInput->geometry().top());
                f.CancelButton->click();
            },
            prompt);
    }
}

TEST(InputBoxDialog, CancelOrTheCloseBoxAfterAnEarlierOkAnswersFalse) {
    const std::function<void(InputBoxDialog&)> endings[] = {
        [](InputBoxDialog& f) { f.CancelButton->click(); },
        [](InputBoxDialog& f) { f.close(); },
        [](InputBoxDialog&) {},  // left open: the window ends as if closed
    };
    for (const auto& end : endings) {
        // Each round first gets an OK answer, so the false that follows cannot be left over from
        // an earlier dialog.
        ASSERT_TRUE(AskAndDo("1", [](InputBoxDialog& f) { f.OKButton->click(); }).first);
        const auto [ok, value] = AskAndDo("2", [&](InputBoxDialog& f) {
            f.txtInput->setText("typed");
            end(f);
        });
        EXPECT_FALSE(ok);
        // Whether ended by Cancel, by the close box, or by being left open, the typed text never
        // reaches the value.
        EXPECT_NE(value, "typed");
    }
}

TEST(InputBoxDialog, EnterAndEscDoNotEndIt) {
    const auto [ok, value] = AskAndDo("5", [](InputBoxDialog& f) {
        // Return and Escape go to the input box itself, where a dialog would usually take them as
        // OK and Cancel. The window must stay open after both.
        for (const int key : {Qt::Key_Return, Qt::Key_Escape}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(f.txtInput, &press);
            EXPECT_TRUE(f.isVisible());
        }
        f.OKButton->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(value, "5");
}

// The form is closed after act, so every call ends through the close box. ShowDialog's result is
// invalid then, and the text is edited in place.
QString EditAndClose(QString text, const std::function<void(frmEditBox&)>& act) {
    ModalDialogs::ScopedHook hook([&](QDialog& dialog) {
        auto* form = qobject_cast<frmEditBox*>(&dialog);
        ASSERT_NE(form, nullptr);
        form->show();
        act(*form);
        form->close();
    });
    EXPECT_FALSE(frmEditBox::ShowDialog(text, nullptr).isValid());
    return text;
}

TEST(frmEditBox, ClosedUneditedGivesTheTextBackExactly) {
    // CR LF, a lone LF and a lone CR in one text must all come back exactly as they were when
    // nothing is edited.
    const QString text = QStringLiteral("か\r\nき\nく\r");
    EXPECT_EQ(EditAndClose(text,
                           [](frmEditBox& f) {
                               EXPECT_EQ(f.windowTitle(), QStringLiteral("テキスト入力"));
                               const QTextCursor all = f.Text1->textCursor();
                               EXPECT_EQ(all.selectionStart(), 0);
                               EXPECT_EQ(all.selectionEnd(), f.Text1->toPlainText().size());
                           }),
              text);
}

TEST(frmEditBox, GivesTheEditedLinesBackJoinedByCrLf) {
    const QString back = EditAndClose(QStringLiteral("あ\r\nい"), [](frmEditBox& f) {
        EXPECT_EQ(f.Text1->toPlainText(), QStringLiteral("あ\nい"));
        f.Text1->setPlainText(QStringLiteral("あ\nい\nう"));
        // The text is set in code, so the document is marked modified by hand, as typing would
        // mark it. Only then are the lines handed back.
        f.Text1->document()->setModified(true);
    });
    // The editor shows the lines split by LF. The edited result is joined by CR LF throughout,
    // including the new line.
    EXPECT_EQ(back, QStringLiteral("あ\r\nい\r\nう"));
}

struct SongTempoCase {
    const char* text;
    std::optional<float> accepted;
};

TEST(TempoInput, SongTempoTakesTenTo512OtherThanTheCurrentOne) {
    // Both 10 and 512 are accepted, and a leading number such as "135.5abc" is read as 135.5. The
    // current tempo of 120 is refused, as are a negative value and "1e39", which is past the float
    // range.
    const SongTempoCase cases[] = {
        {"512", 512.0f}, {"10", 10.0f},        {"135.5abc", 135.5f}, {"512.5", std::nullopt},
        {"9.99", std::nullopt}, {"x", std::nullopt}, {"120", std::nullopt}, {"1e39", std::nullopt},
        {"-140", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TempoInput::AcceptSongTempo(c.text, 120.0f), c.accepted) << c.text;
    }
    EXPECT_EQ(TempoInput::SongTempoText(120.0f), "120");
    // Whole tempos are written with no decimals, and others with their fraction.
    EXPECT_EQ(TempoInput::SongTempoText(97.5f), "97.5");
}

struct NoteTempoCase {
    const char* text;
    std::optional<QString> option;
};

TEST(TempoInput, NoteTempoIsWrittenWithTwoDecimalsRemovedAtZeroAndRefusedOutOfRange) {
    // Accepted tempos are rounded to two decimals. Zero or a text with no number gives an empty
    // option, which removes the tempo. Out-of-range values give nullopt, meaning the input is
    // refused.
    const NoteTempoCase cases[] = {
        {"135.456", QString("135.46")}, {"10", QString("10.00")}, {"0", QString()},
        {"abc", QString()},             {"-5", std::nullopt},     {"600", std::nullopt},
        {"9.99", std::nullopt},         {"1e39", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(TempoInput::NoteTempoOption(c.text), c.option) << c.text;
}

}  // namespace
