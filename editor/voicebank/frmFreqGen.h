// The frequency-table batch generator dialog: how to remake a whole bank's tables, then the runs.
#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class LineControl;

class frmFreqGen : public QDialog {
    Q_OBJECT

public:
    // Shows the dialog modally without an owner; a confirmed generation goes on after it returns.
    static void ShowDialog(QString& otoFolder);

    frmFreqGen();

    QString BankFolder;
    // The runs "実行する" chose; they start when the dialog has closed.
    std::optional<QList<QStringList>> Runs;

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label9;
    QLabel* Label3;
    QLabel* Label4;
    QRadioButton* optUpdateAll;
    QRadioButton* optUpdateAfterDelete;
    QRadioButton* optGanerateAsNoFile;
    QCheckBox* chkCloseWindowAtEnd;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    LineControl* Line1;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;

    void OKButton_Click();
    void CancelButton_Click();
};
