// The auto pitch dialog: glide settings for rising and falling boundaries, presets, and the run.
#pragma once

#include "AutoPitch.h"
#include "NoteToolDialog.h"

class QCheckBox;
class QLineEdit;

class frmAutoPitch : public NoteToolDialog<frmAutoPitch> {
    Q_OBJECT

public:
    explicit frmAutoPitch(QWidget* owner = nullptr);

    // Rewrites the boundaries of notes max(st, 1)..min(en, last).
    static constexpr auto Pass = &AutoPitch::Run;

    QCheckBox* chkUpper;
    QLineEdit* txtUpperStart;
    QLineEdit* txtUpperWidth;
    QLineEdit* txtUpStartEx;
    QLineEdit* txtUpWidthEx;
    QCheckBox* chkDown;
    QLineEdit* txtDownStart;
    QLineEdit* txtDownWidth;
    QLineEdit* txtDnStartEx;
    QLineEdit* txtDnWidthEx;
    QCheckBox* chkReset;
    QCheckBox* chkUseParams;

    // A box whose text is no number gets its replacement when it loses the focus.
    void TextBox_LostFocus(QLineEdit* box);
    void txtUpperStart_LostFocus() { TextBox_LostFocus(txtUpperStart); }
    void txtUpperWidth_LostFocus() { TextBox_LostFocus(txtUpperWidth); }
    void txtUpStartEx_LostFocus() { TextBox_LostFocus(txtUpStartEx); }
    void txtUpWidthEx_LostFocus() { TextBox_LostFocus(txtUpWidthEx); }
    void txtDownStart_LostFocus() { TextBox_LostFocus(txtDownStart); }
    void txtDownWidth_LostFocus() { TextBox_LostFocus(txtDownWidth); }
    void txtDnStartEx_LostFocus() { TextBox_LostFocus(txtDnStartEx); }
    void txtDnWidthEx_LostFocus() { TextBox_LostFocus(txtDnWidthEx); }
    // The settings as the controls hold them now.
    AutoPitch::Params ReadParams() const;

protected:
    QStringList PresetFields() const override;
    void LoadPreset(const QStringList& fields) override;
    QList<ToolSettings::Line> SettingLines() const override;
    void ReadSetting(const QString& key, const QString& value) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The eight number boxes with their file keys and replacement texts.
    struct Box {
        QLineEdit* edit;
        const char* key;
        const char* replacement;
    };
    QList<Box> boxes_;
};
