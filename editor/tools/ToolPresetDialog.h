// What the preset-keeping tool dialogs share: the preset row, the run button, the settings file read on
// load and written on every close, and the modal run.
#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

#include "ToolSettings.h"

class QComboBox;
class QPushButton;

class ToolPresetDialog : public QDialog {
    Q_OBJECT

public:
    QComboBox* Combo1;
    QPushButton* cmdSave;
    QPushButton* cmdLoad;
    QPushButton* cmdDel;
    QPushButton* cmdSet;

    void cmdSet_Click();
    void cmdSave_Click();
    void cmdLoad_Click();
    void cmdDel_Click();
    void Form_Load();
    // Writes the settings file once, on the first unload.
    void Form_Unload();

    bool Ran() const { return run_; }
    // The chosen preset, or -1 once a name is typed that is no item.
    int ListIndex() const;
    const QStringList& PresetLines() const { return presets_.lines; }

protected:
    ToolPresetDialog(QWidget* owner, const QString& iniName, const QString& fileErrorTitle);

    // Shows the dialog modally; after "実行" runs passes, then unloads. An error of the passes is passed
    // on after the unload. True when the dialog ran.
    bool RunModal(const std::function<void()>& passes);

    // The preset fields after the name.
    virtual QStringList PresetFields() const = 0;
    // Sets the controls from a preset's fields (name first), as many as the line has.
    virtual void LoadPreset(const QStringList& fields) = 0;
    // The settings lines written on unload, before the presets.
    virtual QList<ToolSettings::Line> SettingLines() const = 0;
    virtual void ReadSetting(const QString& key, const QString& value) = 0;

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString iniName_;
    QString fileErrorTitle_;
    ToolSettings::PresetList presets_;
    bool run_ = false;
    bool unloaded_ = false;
    int listIndex_ = -1;
};
