// The project settings dialog: project name, output, voice bank, tools and flags, with the cache and bank commands.
#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "ProjectSettings.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;

// Settings dialog shown through ShowDialog. The public members are read and written directly by
// that static function.
class Form3 : public QDialog {
    Q_OBJECT

public:
    // True on OK, with the edited values written back; on false nothing is written.
    static bool ShowDialog(QString& ProjectName, QString& OutFileName, QString& otoFolder, QString& otoName,
                           QString& tool1Path, QString& tool2Path, QString& CacheDir, QString& flags,
                           QWidget* owner);

    explicit Form3(QWidget* owner = nullptr);

    QLineEdit* txtProjectName;
    QLineEdit* txtOutputWavName;
    QComboBox* cboVoiceName;
    QPushButton* cmdInfo;
    QLineEdit* txtOtoFolder;
    QPushButton* cmdBrowsOtoDir;
    QLineEdit* txtFlags;
    QPushButton* cmdDeleteCache;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QLineEdit* txtTool1Path;
    QPushButton* cmdBrowsTool1;
    QLineEdit* txtTool2Path;
    QPushButton* cmdBrowsTool2;
    QPushButton* cmdDefault;
    QMenuBar* menuBar;
    QMenu* mnFile;
    QMenu* mnGen;
    // Slot 0 is the constructor's placeholder. Slot i matches combo row i after FillVoiceList
    // runs.
    std::vector<QAction*> mnVoice;
    QAction* mnSetDefault;
    QAction* mnVOpen;
    QAction* mnSetting;

    // Holds the parallel Names and Folders lists behind the combo rows. SelectVoiceFolder can
    // extend them for a folder that is not in the list.
    ProjectSettings::VoiceFolders VoiceFolders;
    // Set in Form_Load. Both the delete button and the stale-cache deletion in ShowDialog use it.
    QString CacheFolder;
    // Only cmdOK_Click sets this to true. Form_Load and cancel clear it.
    bool Confirmed = false;

    // Must run before the dialog is shown, because it fills the voice list and the cache folder
    // that the handlers rely on.
    void Form_Load(const QString& ProjectName, const QString& OutFileName, const QString& otoFolder,
                   const QString& tool1Path, const QString& tool2Path, const QString& CacheDir, const QString& flags);
    void FillVoiceList(const QString& name);
    void SelectVoiceFolder(const QString& folder, const QString& name);
    void UpdateDeleteCacheButton();
    void cboVoiceName_Click();
    void mnVoice_Click(int Index);
    void cmdDeleteCache_Click();
    void cmdBrowsOtoDir_Click();
    void cmdBrowsTool1_Click();
    void cmdBrowsTool2_Click();
    void cmdDefault_Click();
    void cmdInfo_Click();
    void mnSetDefault_Click();
    void mnVOpen_Click();
    void mnSetting_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    // Checks the voice menu item at index and unchecks all the others.
    void MarkVoiceItem(int index);
    // Opens the tool picker and writes the chosen path into box.
    void BrowseTool(QLineEdit* box);
};
