// The one-line input dialog every command uses to ask for a single typed value.
#include "InputBoxDialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ModalDialogs.h"
#include "Twips.h"
#include "modResource.h"

InputBoxDialog::InputBoxDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      lblPrompt(new QLabel(this)),
      txtInput(new QLineEdit(this)),
      CancelButton(new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this)),
      OKButton(new QPushButton(QStringLiteral("OK"), this)) {
    setObjectName(QStringLiteral("InputBoxDialog"));
    txtInput->setObjectName(QStringLiteral("txtInput"));
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    OKButton->setObjectName(QStringLiteral("OKButton"));
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    lblPrompt->setWordWrap(true);
    // The dialog is built with a fixed size and shows only a title bar and a close button; the
    // label, box and buttons are children of the dialog, so Qt deletes them along with it.
    txtInput->setFont(QFont(QStringLiteral("ＭＳ ゴシック"), 9));
    // SetPrompt places every widget and sizes the window, so calling it here gives a finished
    // layout before any caller's caption arrives; InputBox calls it again with the real caption.
    SetPrompt(QStringLiteral("値の入力"));
    // With no default or auto-default button, Enter in the line edit presses nothing;
    // keyPressEvent keeps QDialog from acting on Enter or Esc.
    for (QPushButton* button : {CancelButton, OKButton}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(OKButton, &QPushButton::clicked, this, &InputBoxDialog::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &InputBoxDialog::CancelButton_Click);
    modResource::LoadOwnTexts(this);
}

void InputBoxDialog::SetPrompt(const QString& prompt) {
    setWindowTitle(prompt);
    // The title bar cuts a long prompt short: the body shows it whole, wrapped to the window's width.
    lblPrompt->setText(prompt);
    // Everything is laid out in twips. The label's wrapped height at 2715 twips sets everything
    // below it: for a prompt 240 twips high, top is 90+240+60 = 390, the buttons sit at 810 and
    // the window is 1410 twips tall.
    constexpr double kLeft = 120, kWidth = 2715;
    const double promptHeight = Twips::FromPixels(lblPrompt->heightForWidth(Twips::ToPixels(kWidth)));
    Twips::Move(*lblPrompt, kLeft, 90, kWidth, promptHeight);
    const double top = 90 + promptHeight + 60;
    Twips::Move(*txtInput, kLeft, top, 1635, 300);
    Twips::Move(*CancelButton, kLeft, top + 420, 1215, 315);
    Twips::Move(*OKButton, 1560, top + 420, 1215, 315);
    setFixedSize(Twips::ToPixels(2955), Twips::ToPixels(top + 1020));
}

void InputBoxDialog::OKButton_Click() {
    ConfirmedText = txtInput->text();
    Confirmed = true;
    accept();
}

void InputBoxDialog::CancelButton_Click() {
    Confirmed = false;
    reject();
}

void InputBoxDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Returning without QDialog::keyPressEvent means Esc cannot reject and Enter cannot
            // accept, so only the buttons or the close box end the dialog.
            event->ignore();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

bool InputBoxDialog::InputBox(QString& Value, QWidget* owner, QString& Caption) {
    InputBoxDialog form(owner);
    form.SetPrompt(Caption);
    form.txtInput->setText(Value);
    form.txtInput->selectAll();
    form.Confirmed = false;
    ModalDialogs::Exec(form);
    // ConfirmedText is static, so after Cancel or the close box Value receives the text of the
    // most recent OK, from this showing or an earlier one.
    Value = ConfirmedText;
    return form.Confirmed;
}
