// The one-line input dialog every command uses to ask for a single typed value.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class InputBoxDialog : public QDialog {
    Q_OBJECT

public:
    // Shows Value (all of it selected) under Caption modally over owner. True only when OK was pressed
    // in this showing; Value is then the text taken at OK. Callers do not use Value after false.
    static bool InputBox(QString& Value, QWidget* owner, QString& Caption);

    explicit InputBoxDialog(QWidget* owner = nullptr);

    QLabel* lblPrompt;
    QLineEdit* txtInput;
    QPushButton* CancelButton;
    QPushButton* OKButton;

    bool Confirmed = false;
    // The text of the last OK; it outlives the window, as the next showing hands it back.
    static inline QString ConfirmedText;

    // The caption, in the title bar and whole above the box; the window grows to hold it.
    void SetPrompt(const QString& prompt);
    void OKButton_Click();
    void CancelButton_Click();

protected:
    // Neither button is the default or the cancel button: Enter and Esc do nothing.
    void keyPressEvent(QKeyEvent* event) override;
};
