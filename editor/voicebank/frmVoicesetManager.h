// The voice set manager window: the oto.ini entries of one bank, their commands and table tools.
#pragma once

#include <QDialog>
#include <QPoint>
#include <functional>
#include <vector>

#include "VoicesetModel.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class frmVoicesetManager : public QDialog {
    Q_OBJECT

public:
    // Shows the manager modally without an owner; true when left with OK, by when the bank's oto.ini
    // files are written. OK writes them and closes only when that succeeded.
    static bool ShowDialog(const QString& otoFolder, const QString& Target, const QString& Target2,
                           const QString& CacheDir, const QString& tool2Path, bool noFolderMatching);

    frmVoicesetManager();

    // Puts the selected row into the text boxes.
    void ShowParams();

    VoicesetModel Model;
    bool OkFlag = false;

    // ---- Controls ----
    QMenuBar* MenuBar;
    QWidget* Client;
    QLineEdit* txtOtoPath;
    QTreeWidget* ListView1;
    QLabel* Label2;
    QLineEdit* txtName;
    QLabel* Label3;
    QLineEdit* txtAlias;
    QLineEdit* txtOffset;
    QLineEdit* txtFixedLen;
    QLineEdit* txtEndBlank;
    QLineEdit* txtOffset2;
    QLineEdit* txtOverlap;
    QPushButton* cmdSet;
    QPushButton* cmdClear;
    QPushButton* cmdCopy;
    QPushButton* cmdEditGUI;
    QPushButton* cmdDel;
    QPushButton* cmdFreqList;
    QLabel* Label18;
    QPushButton* cmdDeleteFreqList;
    QPushButton* cmdOK;
    QPushButton* cmdClose;
    std::vector<QLabel*> Labels;  // the captions that only explain

    QMenu* mnFile;
    QAction* mnOpen;
    QAction* mnSaveAs;
    QAction* mnReload;
    QAction* mnOpenFolder;
    QAction* mnOpenOther;
    QAction* mnQuit;
    QMenu* mnSettei;
    QAction* mnEdit;
    QAction* mnClear;
    QAction* mnDup;
    QAction* mnDel;
    QAction* mnEditFreq;
    QAction* mnInitFreq;
    QAction* mnMultiSelect;
    QAction* mnSelectAll;
    QMenu* mnTool;
    QAction* mnReloadEntry;

    // Shows the edit menu at a screen point; tests replace it.
    std::function<void(QMenu&, QPoint)> PopupMenu;

    // ---- Handlers ----
    void Form_Load();
    void cmdSet_Click();
    void cmdClear_Click();
    void cmdCopy_Click();
    void cmdDel_Click();
    void cmdEditGUI_Click();
    void cmdOK_Click();
    void cmdClose_Click();
    void Label3_DblClick();
    void txtAlias_DblClick();
    void ListView1_Click();
    void ListView1_KeyUp(int keyCode);
    void ListView1_KeyDown(int keyCode, Qt::KeyboardModifiers shift);
    void ListView1_MouseUp(Qt::MouseButton button, QPoint pos);
    void ListView1_ColumnClick(int column);
    void ListView1_DblClick();
    void mnOpen_Click();
    void mnSaveAs_Click();
    void mnReload_Click();
    void mnOpenOther_Click();
    void mnReloadEntry_Click();
    void mnMultiSelect_Click();
    void mnSelectAll_Click();
    void mnOpenFolder_Click();
    void cmdFreqList_Click();
    void cmdDeleteFreqList_Click();
    void Label18_DblClick();
    // A double-click on the window's free area.
    void Form_DblClick();
    void EstimateOtoParams();
    // Runs the resampler to make the table of the row's sample; false when the sample is missing.
    bool MakeFrqTable(const QString& rowText);

    // ---- List helpers (rows of the list are the model's rows, in order) ----
    void SetMultiSelect(bool on);
    bool MultiSelect() const;
    // The list's selected row, -1 for none.
    int SelectedRow() const;
    QList<int> SelectedRows() const;
    void SelectRow(int row);
    bool SelectOtoEntry(const QString& key);
    // Fills the list from the model, sorting and repainting off.
    void FillList();
    void UpdateRow(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildMenus();
    void ConnectHandlers();
    // The row the single-row commands act on, -1 for none; a right-clicked row wins over the selection.
    int CurrentRow();
    QList<int> AllOrSelectedRows() const;
    QTreeWidgetItem* Item(int row) const;
    void ShowRowValues(int row);
    void ClearValueBoxes();
    void RegenerateOne(int row);
    // Says which files hold bytes that are not CP932 text, after a listing.
    void WarnNotCp932();
    void RegenerateSelected();
};
