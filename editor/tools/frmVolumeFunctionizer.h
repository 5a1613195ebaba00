// The volume functionizer window: a gain in dB, as text and slider, applied to the intensities of a range.
#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QPushButton;
class QSlider;

class frmVolumeFunctionizer : public QDialog {
    Q_OBJECT

public:
    explicit frmVolumeFunctionizer(QWidget* owner = nullptr);

    // Shows the window over owner; on OK applies the gain to the sung notes st..en of Datas.
    static bool ShowDialog(qint32 st, qint32 en, QStringList& Words, QStringList& Datas, QWidget* owner);

    QLineEdit* txtMul;
    QSlider* Slider1;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void Form_Load();
    void Form_Unload();
    void Slider1_Change();
    void txtMul_Change();
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    bool result_ = false;
    bool syncing_ = false;
};
