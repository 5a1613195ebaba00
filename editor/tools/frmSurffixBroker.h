// The suffix broker window: the suffix list, the "?" mode and the lyric rewrite of a range.
#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QPushButton;

class frmSurffixBroker : public QDialog {
    Q_OBJECT

public:
    explicit frmSurffixBroker(QWidget* owner = nullptr);

    // Shows the window over owner; on OK rewrites Words[st..en]. The suffix list is written before it
    // returns; a failed write is shown and the answer stands.
    static bool ShowDialog(qint32 st, qint32 en, QStringList& Words, QWidget* owner);

    QComboBox* cboSurffix;
    QComboBox* cboQu;
    QPushButton* cmdAdd;
    QPushButton* cmdDel;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void Form_Load();
    void Form_Unload();
    void cmdAdd_Click();
    void cmdDel_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    bool result_ = false;
};
