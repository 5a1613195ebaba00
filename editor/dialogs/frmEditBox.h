// The multi-line text dialog: it has no buttons, and closing it always hands the text back.
#pragma once

#include <QDialog>
#include <QString>
#include <QVariant>

class QPlainTextEdit;

class frmEditBox : public QDialog {
    Q_OBJECT

public:
    // Edits pText (lines separated by CR LF) modally over owner; pText becomes the text as the window
    // was closed, unchanged when nothing was typed. The result is always an empty variant.
    static QVariant ShowDialog(QString& pText, QWidget* owner);

    explicit frmEditBox(const QString& text, QWidget* owner = nullptr);

    QPlainTextEdit* Text1;

    // The text the window gives back when it closes.
    QString Result() const;

protected:
    // Without a cancel button Esc does not close the window.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString text_;
};
