// The auto vibrato dialog: share, depth, length limit, cycle, bias and ride, presets, and the run.
#pragma once

#include <QList>
#include <QStringList>

#include "AutoVibrato.h"
#include "ToolPresetDialog.h"

class QCheckBox;
class QLineEdit;
class QSlider;

class frmAutoBibrato : public ToolPresetDialog {
    Q_OBJECT

public:
    explicit frmAutoBibrato(QWidget* owner = nullptr);

    // Shows the dialog over owner; after "実行" rewrites notes max(st, 0)..min(en, last) with Tempo.
    // True when it ran. An error leaves the arrays as they were and is passed on.
    static bool ShowDialog(float& Tempo, qint32 st, qint32 en, QList<qint32>& Notes, QList<qint32>& Lengs,
                           QStringList& Words, QStringList& Datas, QWidget* owner);

    QLineEdit* txtStart;
    QLineEdit* txtDepth;
    QLineEdit* txtLimit;
    QLineEdit* txtLength;
    QSlider* Slider1;
    QCheckBox* chkRideFlag;

    AutoVibrato::Params ReadParams() const;

protected:
    QStringList PresetFields() const override;
    void LoadPreset(const QStringList& fields) override;
    QList<ToolSettings::Line> SettingLines() const override;
    void ReadSetting(const QString& key, const QString& value) override;
};
