// The voice bank profile: name, picture, readme and statistics of a bank, and a sample to play.
#pragma once

#include <QDialog>
#include <QTimer>

#include "VoiceStatistics.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QLineEdit;
class QFrame;

class frmVoiceProperty : public QDialog {
    Q_OBJECT

public:
    // True when "登録する" was pressed. Afterwards the readme is marked as shown for Folder as passed.
    static bool ShowDialog(QString& Folder, QString& Name, bool& ShowButtons, QWidget* owner);

    explicit frmVoiceProperty(QWidget* owner = nullptr);

    QString Folder;
    QString Name;
    QString SamplePath;
    QString Author, Web, Other;
    bool ShowButtons = false;
    bool Result = false;
    bool Closing = false;
    bool Scanning = false;
    VoiceStatistics::Scan Statistics;

    QLabel* Picture1;
    QLineEdit* txtName;
    QPlainTextEdit* txtStatics;
    QLabel* Label2;
    QLabel* Label1;
    QFrame* Shape1;
    QPlainTextEdit* txtReadme;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QTimer* Timer1;

    void Form_Load();
    void Timer1_Timer();
    void Label2_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void Form_QueryUnload();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};
