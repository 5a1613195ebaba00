// The auto vibrato dialog: share, depth, length limit, cycle, bias and ride, presets, and the run.
#pragma once

#include "AutoVibrato.h"
#include "NoteToolDialog.h"

class QCheckBox;
class QLineEdit;
class QSlider;

class frmAutoBibrato : public NoteToolDialog<frmAutoBibrato> {
    Q_OBJECT

public:
    explicit frmAutoBibrato(QWidget* owner = nullptr);

    // Rewrites notes max(st, 0)..min(en, last).
    static constexpr auto Pass = &AutoVibrato::Run;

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
