// The options dialog: general rendering switches, registered voice banks, cache policy, tool paths and voice root, MIDI.
#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

class frmOptions : public QDialog {
    Q_OBJECT

public:
    // Opens on tab SelectTab (1..5; others leave the first) modally over owner; true after OK.
    static bool ShowDialog(qint16& SelectTab, QWidget* owner);

    // The MIDI device names the two boxes list; selected receives the index of the one the setting
    // name means, -1 for none. Without listers the boxes stay empty.
    using DeviceLister = std::function<QStringList(const QString& name, int& selected)>;
    static void SetDeviceListers(DeviceLister inputs, DeviceLister outputs);

    explicit frmOptions(QWidget* owner = nullptr);

    QTabWidget* tbsOptions;
    std::vector<QWidget*> picOptions;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    // General.
    QCheckBox* chkNoCopyVoiceParam;
    QCheckBox* chkExcludeVowelOnSetParam;
    QCheckBox* chkCheckVoiceFile;
    QCheckBox* chkEncPitchDatas;
    QCheckBox* chkOldTime;
    QCheckBox* chkNonBatchMode;
    // Registered voice banks.
    QListWidget* lstOtoList;
    QLineEdit* txtOtoName;
    QLineEdit* txtOtoPath;
    QPushButton* cmdOtoFolder;
    QPushButton* cmdOtoAdd;
    QPushButton* cmdOtoSet;
    QPushButton* cmdOtoDelete;
    // Cache.
    QCheckBox* chkCacheTemp;
    QRadioButton* optCacheNoDelete;
    QRadioButton* optCacheDeleteOnUnload;
    QRadioButton* optCacheDeleteBySize;
    QLineEdit* txtCacheLimitSize;
    QRadioButton* optCacheDeleteByDate;
    QLineEdit* txtCacheDeleteDays;
    // Paths.
    QLineEdit* txtTool1Path;
    QPushButton* cmdBrowsTool1;
    QLineEdit* txtTool2Path;
    QPushButton* cmdBrowsTool2;
    QPushButton* Command1;
    QCheckBox* chkVoiceRoot;
    QLineEdit* txtVoiceParent;
    QPushButton* cmdBrowsVFolder;
    // MIDI.
    QComboBox* cboMidiDev;
    QComboBox* cboMidiOutDev;
    QCheckBox* chkMidiSendNote;
    QCheckBox* chkMidiSendPC;
    QComboBox* cboMidiProgram;

    bool Confirmed = false;

    void Form_Load();
    void EnableCacheOptions(bool enabled);
    void ReadProgramList();
    void lstOtoList_Click();
    void txtOto_Change();
    void cmdOtoAdd_Click();
    void cmdOtoSet_Click();
    void cmdOtoDelete_Click();
    void cmdOtoFolder_Click();
    void cmdBrowsTool1_Click();
    void cmdBrowsTool2_Click();
    void Command1_Click();
    void cmdBrowsVFolder_Click();
    void chkVoiceRoot_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* Page(const QString& caption);
    void BrowseTool(QLineEdit* box);
};
