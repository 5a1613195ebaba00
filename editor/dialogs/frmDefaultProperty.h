// The note defaults dialog: intensity, modulation and flags that new notes get.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// The caller runs Form_Load, shows the dialog and reads DialogResult; OK writes the volume,
// modulation and flags into GlobalSettings::App().
class frmDefaultProperty : public QDialog {
    Q_OBJECT

public:
    explicit frmDefaultProperty(QWidget* owner = nullptr);

    // 1 after OK, 0 after Cancel.
    qint16 DialogResult = 0;

    QLabel* Label1;
    QLineEdit* txtVolume;
    QSlider* sldVolume;
    QLabel* Label2;
    QLineEdit* txtModulation;
    QSlider* sldModulation;
    QPushButton* cmdClear;
    QLabel* Label16;
    // Its text is the flag string that OK saves.
    QLabel* lblFlagResult;
    QLabel* Label4;
    QCheckBox* chkBre;
    QSlider* sldBre;
    QCheckBox* chkNoFilter;
    QCheckBox* chkGFactor;
    QSlider* sldGFactor;
    QCheckBox* chkYFlag;
    QSlider* sldYFlag;
    QLabel* Label3;
    QLineEdit* txtOtherFlags;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // Reads the settings into the controls.
    void Form_Load();
    // Recomposes lblFlagResult from the flag check boxes, sliders and txtOtherFlags; the sliders,
    // check boxes and free-text box call it on every change.
    void RebuildFlags();
    // Clamps the box's number to its slider and writes the result back; eventFilter calls it when
    // the box loses focus.
    void txtVolume_LostFocus();
    void txtModulation_LostFocus();
    void cmdClear_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
};
