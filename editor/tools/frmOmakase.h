// The one-click tuning dialog: joining, glide and vibrato choices, saved sets, previews and the run.
#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>
#include <vector>

#include "OmakasePasses.h"

class PictureBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class ThreeStateBox;

class frmOmakase : public QDialog {
    Q_OBJECT

public:
    static constexpr int kWidth = 7755;  // twips
    static constexpr int kHeight = 5655;
    // The mouse buttons as the label's handlers number them.
    static constexpr int kLeftButton = 1;
    static constexpr int kRightButton = 2;

    explicit frmOmakase(QWidget* owner = nullptr);

    // Shows the dialog over owner. 0: cancelled; 1: the passes ran over the whole song; 2: over
    // max(st, 0)..min(en, last). An error leaves the arrays as they were and is passed on; the
    // settings file is written either way.
    static qint16 ShowDialog(float pTempo, qint32 st, qint32 en, QList<qint32>& Notes, QList<qint32>& Lengs,
                             QStringList& Words, QStringList& Datas, QWidget* owner);

    ThreeStateBox* chkAutoCombine;
    std::vector<QPushButton*> chkCN;
    QLineEdit* txtCN;
    std::vector<QPushButton*> optComb;
    QLabel* Label1;
    ThreeStateBox* chkUpper;
    PictureBox* pictUp;
    QRadioButton* optPULine;
    QRadioButton* optPUSine;
    std::vector<QPushButton*> optPORT;
    ThreeStateBox* chkDown;
    PictureBox* pictDn;
    QRadioButton* optPDLine;
    QRadioButton* optPDSine;
    std::vector<QPushButton*> optPORV;
    ThreeStateBox* chkVibrato;
    std::vector<QPushButton*> optBDepth;
    std::vector<QPushButton*> optBVel;
    std::vector<QPushButton*> optBLeng;
    QLabel* Label4;
    QLineEdit* txtName;
    QPushButton* cmdAdd;
    QPushButton* cmdDel;
    QListWidget* lstSettings;
    QPushButton* cmdModosu;
    QPushButton* cmdOKSelection;
    QPushButton* cmdOKAll;
    QPushButton* cmdCancel;

    void Form_Load();
    void Form_Unload();
    void cmdOKSelection_Click();
    void cmdOKAll_Click();
    void cmdCancel_Click();
    void cmdModosu_Click();
    void cmdAdd_Click();
    void cmdDel_Click();
    void lstSettings_Click();
    // y in twips from the label's top.
    void Label4_MouseDown(int button, double y);
    void Label4_MouseMove(double y);
    void Label4_MouseUp(int button, double y);
    void Label4_Click();

    void LoadOmakaseIni();
    void SaveOmakaseIni();
    void ResetOmakaseOptions();
    QString PackOmakaseSettings(const QString& name) const;
    QString ApplyOmakaseSettings(const QString& text);
    void DrawUpCurvePreview();
    void DrawDownCurvePreview();

    void PrepareOmakaseCombine();
    void PrepareOmakasePortamento();
    void PrepareOmakaseVibrato();

    qint16 Mode() const { return mode_; }
    qint16 Modulation() const { return modulation_; }
    const QStringList& SavedSettings() const { return saved_; }
    // The working parameters as the last preparations left them.
    const OmakasePasses::RunParams& Params() const { return params_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void SetModulation(int value);
    void ShowModulation(int value);
    void ApplyKana(const QString& value);
    void DrawPreview(PictureBox& picture, bool rising);

    qint16 mode_ = 0;
    float tempo_ = 0;
    qint16 modulation_ = 0;
    bool dragging_ = false;
    double dragY0_ = 0;
    int button_ = 0;
    QStringList saved_;
    OmakasePasses::RunParams params_;
    bool unloaded_ = false;
};
