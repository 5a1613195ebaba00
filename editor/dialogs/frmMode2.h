// The Mode2 pitch control dialog: portamento and vibrato of one note, of a range, or of new notes.
#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class ThreeStateBox;

class frmMode2 : public QDialog {
    Q_OBJECT

public:
    // The tempo in force at a note.
    using TempoAt = std::function<float(int)>;

    // st < 0: the defaults of new notes; st = en: one note; st < en: a range. On OK writes the
    // notes' options (all of the range or none: an error leaves every note as it was) or the
    // settings. Returns True on OK.
    static QVariant ShowDialog(qint32& st, qint32& en, QList<qint32>& Notes, QList<qint32>& Lengs,
                               QStringList& Datas, QStringList& Words, QWidget* owner, const TempoAt& GetTempo);

    explicit frmMode2(QWidget* owner = nullptr);

    bool Confirmed = false;

    ThreeStateBox* chkPortamento;
    QRadioButton* optPorPreset;
    QComboBox* cboPPreset;
    QPushButton* cmdSetPortamentoDefault;
    QRadioButton* optPorCustom;
    QLabel* lblPorWidth;
    QLineEdit* txtPorWidth;
    QLabel* lblPorWidthUnit;
    QSlider* sldPorWidth;
    QLabel* lblPorStart;
    QLineEdit* txtPorStart;
    QLabel* lblPorStartUnit;
    QSlider* sldPorStart;
    QRadioButton* optPointAdd;
    QLabel* lblPoints;
    QComboBox* cboPPoints;
    QCheckBox* chkKinto;

    ThreeStateBox* chkVibrato;
    QLineEdit* txtVLength;
    QSlider* sldVLength;
    QLineEdit* txtVCycle;
    QSlider* sldVCycle;
    QLineEdit* txtVDepth;
    QSlider* sldVDepth;
    QLineEdit* txtVStart;
    QLineEdit* txtVEnd;
    QLineEdit* txtVHeight;
    QLineEdit* txtVPhase;
    QLineEdit* txtVIntensity;
    QComboBox* cboVPreset;
    QComboBox* cboExcludeTarget;
    QPushButton* cmdUpdateDefault;
    QList<QLabel*> VibratoLabels;

    QPushButton* OKButton;
    QPushButton* CancelButton;

    // The eight VBR boxes in item order.
    QList<QLineEdit*> VibratoBoxes() const;
    // Fills the dialog for the mode; record is the note's record in the one-note mode.
    void Open(qint32 st, qint32 en, const QString& record);

    void OKButton_Click();
    void CancelButton_Click();
    void chkPortamento_Click();
    void chkVibrato_Click();
    void cmdSetPortamentoDefault_Click();
    void cmdUpdateDefault_Click();
    void cboVPreset_Click();
    // Leaving a vibrato box with a slider puts back the slider's value when the two differ.
    void VibratoBox_LostFocus(QLineEdit* box);

    // The start and width OK applies, by the selected option.
    void PortamentoValues(double& start, double& width) const;
    // The eight VBR values as OK writes them.
    QString VibratoText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void Sync(QLineEdit* box, QSlider* slider, bool custom);
    void TextToSlider(QLineEdit* box, QSlider* slider);
    void SliderToText(QLineEdit* box, QSlider* slider);

    bool guard_ = false;
    QList<QWidget*> portamentoGroup_;
    QList<QWidget*> vibratoGroup_;
};
