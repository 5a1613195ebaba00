// The frequency table editor: one sample's frames as a list and a graph, with their edit commands.
#pragma once

#include <QDialog>

#include "FrqTableModel.h"

class PictureBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class ScrollBar;

class frmEditFreqList : public QDialog {
    Q_OBJECT

public:
    // False without showing anything when the sample's table cannot be read; else True once
    // "書き込む" was pressed while the window was open.
    static bool ShowDialog(const QString& pFileName, QWidget* owner);

    explicit frmEditFreqList(QWidget* owner = nullptr);

    FrqTableModel Table;
    QString FileName;  // the sample's name, for the caption and the messages
    QString SamplePath;
    bool Result = false;

    // ---- Controls ----
    PictureBox* Picture;
    QListWidget* List1;
    QLineEdit* txtFreqAvg;
    QLineEdit* txtFrequency;
    QPushButton* cmdSetValue;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QLabel* lbx3;
    QLabel* lbx2;
    QLabel* lbc;
    QLabel* lbs2;
    QLabel* lbs3;
    QLabel* lbavg;
    QLabel* lbre;
    QLabel* lbSetKey;
    QLabel* lbHelp;
    QLabel* Label1;
    QLabel* Label4;
    ScrollBar* HScroll1;

    // ---- Handlers ----
    void Form_Load();
    void Form_Resize();
    void HScroll1_Change();
    void List1_Click();
    void txtFreqAvg_Change();
    void cmdSetValue_Click();
    void OKButton_Click();
    void CancelButton_Click();
    void lbx2_DblClick();
    void lbx3_DblClick();
    void lbs2_DblClick();
    void lbs3_DblClick();
    void lbc_DblClick();
    void lbavg_DblClick();
    void lbre_DblClick();
    void lbSetKey_DblClick();
    void lbHelp_Click();

    void DrawFrqGraph();
    // First and last selected line; last keeps the caller's value when nothing is selected.
    void GetSelectionRange(qint16& first, qint16& last) const;
    QList<int> SelectedLines() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplyEdit(FrqTableModel::Edit edit);
    void FillList();
    void SetKeyText(const QString& text);
    void ScrollRange();
    bool keyGuard_ = false;
};
