// The one-line input dialog every command uses to ask for a single typed value.
#include "InputBoxDialog.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "ModalDialogs.h"
#include "Twips.h"
#include "modResource.h"

InputBoxDialog::InputBoxDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      txtInput(new QLineEdit(this)),
      CancelButton(new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this)),
      OKButton(new QPushButton(QStringLiteral("OK"), this)) {
    setObjectName(QStringLiteral("InputBoxDialog"));
    txtInput->setObjectName(QStringLiteral("txtInput"));
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    OKButton->setObjectName(QStringLiteral("OKButton"));
    setWindowTitle(QStringLiteral("値の入力"));
    setFixedSize(Twips::ToPixels(2955), Twips::ToPixels(1140));
    txtInput->setFont(QFont(QStringLiteral("ＭＳ ゴシック"), 9));
    Twips::Move(*txtInput, 120, 120, 1635, 300);
    Twips::Move(*CancelButton, 120, 540, 1215, 315);
    Twips::Move(*OKButton, 1560, 540, 1215, 315);
    for (QPushButton* button : {CancelButton, OKButton}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(OKButton, &QPushButton::clicked, this, &InputBoxDialog::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &InputBoxDialog::CancelButton_Click);
    modResource::LoadOwnTexts(this);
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
            event->ignore();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

bool InputBoxDialog::InputBox(QString& Value, QWidget* owner, QString& Caption) {
    InputBoxDialog form(owner);
    form.setWindowTitle(Caption);
    form.txtInput->setText(Value);
    form.txtInput->selectAll();
    form.Confirmed = false;
    ModalDialogs::Exec(form);
    Value = ConfirmedText;
    return form.Confirmed;
}
