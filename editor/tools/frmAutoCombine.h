// The vowel combining dialog: the joining settings, the two envelope shapes, and the run.
#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

#include "VowelCombine.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class frmAutoCombine : public QDialog {
    Q_OBJECT

public:
    static constexpr int kCompactHeight = 2730;  // twips
    static constexpr int kFullHeight = 6615;

    explicit frmAutoCombine(QWidget* owner = nullptr);

    // Shows the dialog over owner; after "OK" works on notes max(st, 0)..min(en, last) (and may change
    // the note before st). True when it ran. An error leaves the arrays as they were and is passed on.
    static bool ShowDialog(float pTempo, qint32 st, qint32 en, QList<qint32>& Notes, QList<qint32>& Lengs,
                           QStringList& Words, QStringList& Datas, QWidget* owner);

    QCheckBox* chkEnabled;
    QLineEdit* txtTargets;
    QLineEdit* txtWidth;
    QLineEdit* txtStart;
    QLineEdit* txtPer;
    QPushButton* cmdOK;
    QCheckBox* chkEnv1;
    QPlainTextEdit* txtTarget2;
    QLineEdit* txtE1st;
    QLineEdit* txtE1top;
    QLineEdit* txtE1mid;
    QCheckBox* chkEnvOther;
    QLineEdit* txtEOtop;
    QLineEdit* txtEOmid;
    QLineEdit* txtEObtm;

    void cmdOK_Click();
    void Form_Load();
    void Form_Unload();
    void Form_DblClick();
    void txtPer_LostFocus();
    void txtStart_LostFocus();
    void txtWidth_LostFocus();

    bool Ran() const { return run_; }
    // The window's height in twips.
    int HeightTwips() const;
    VowelCombine::Params ReadParams() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void SetHeightTwips(int twips);

    bool run_ = false;
    bool unloaded_ = false;
    int heightTwips_ = kCompactHeight;
};
