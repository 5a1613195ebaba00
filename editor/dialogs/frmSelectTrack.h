// The track chooser of the SMF and VSQ imports.
#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

class frmSelectTrack : public QDialog {
    Q_OBJECT

public:
    // Shows the entries modally over owner with row (counted from 0) chosen: the chosen row's number
    // counted from 1 on OK (0 with no row chosen), -1 when cancelled or closed.
    static qint16 ShowDialog(const QStringList& Trks, QWidget* owner, int row = 0);

    explicit frmSelectTrack(const QStringList& Trks, QWidget* owner = nullptr, int row = 0);

    QListWidget* List1;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QLabel* Label1;

    void OKButton_Click();
    void CancelButton_Click();
    // The answer ShowDialog gives for the state the form was left in.
    qint16 Result() const;

    // Neither button answers Enter or Esc: the form ends by a button, closing the window, or Return
    // or a double click on a row of the list.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Form_Load(const QStringList& Trks, int row);

    bool confirmed_ = false;
};
