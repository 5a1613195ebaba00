// The prefix map editor: a bank's prefix.map as a three-column list, set, cleared and written back.
#pragma once

#include <QDialog>

#include "PrefixMapModel.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;

class frmPrefixmap : public QDialog {
    Q_OBJECT

public:
    // True when "OK" wrote the file during this showing. A prefix.map that exists but cannot be read
    // is reported and nothing opens.
    static bool ShowDialog(QString& otoPath, QWidget* owner);

    explicit frmPrefixmap(QWidget* owner = nullptr);

    QString otoPath;
    bool Result = false;
    PrefixMapModel Map;

    QTreeWidget* ListView1;
    QPushButton* cmdReload;
    QLineEdit* txtKey;
    QLineEdit* txtPrefix;
    QLineEdit* txtSuffix;
    QPushButton* cmdSet;
    QPushButton* cmdClear;
    QPushButton* cmdSelAll;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // Reads the file into the list; false (the error shown) when it cannot be read.
    bool Form_Load();
    void cmdReload_Click();
    void ListView1_ItemClick();
    void cmdSet_Click();
    void cmdClear_Click();
    void cmdSelAll_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    QList<int> SelectedRows() const;

private:
    bool ReadRows();
    void FillList();
};
