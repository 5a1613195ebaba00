// The sound list: the voice folder's samples by alias, played by a click and inserted by a double click.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;
class SoundListOwner;

// Modeless: it stays open beside its owner, which goes on editing, and fills its list a chunk at a
// time so that a large bank never holds the window up.
class frmFromList : public QDialog {
    Q_OBJECT

public:
    // Shows the list of otoPath's samples beside owner, reusing an open list, and returns at once
    // before the list is filled. outToneNum is not used; the result is always empty.
    static QString ShowDialog(QString& otoPath, SoundListOwner& owner, qint32& outToneNum);
    // The open list, or nullptr.
    static frmFromList* Current();

    // Plays a sample file by its path; tests replace it.
    static std::function<void(const QString& path)> PlaySample;

    QListWidget* List1;
    QPushButton* CancelButton;
    QCheckBox* chkReplace;
    QCheckBox* chkSilent;
    QLabel* Label1;
    QLabel* Label2;
    QTimer* Timer1;

    QString ListFolder;
    SoundListOwner* OwnerWindow = nullptr;
    QString LastItem;
    float EstimateTempo = 120;
    bool StopFill = false;

    void Timer1_Timer();
    void List1_Click();
    void List1_DblClick();
    void CancelButton_Click();
    void Form_Unload();
    // True while samples are still to be listed.
    bool Filling() const;

    // Escape closes the window as "閉じる" does.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    explicit frmFromList(QWidget* owner);
    void FillNext(quint64 generation);
    // The selected item, which becomes LastItem, and the path of its sample; false when none is selected.
    bool TakeSelectedSample(QString& item, QString& samplePath);

    static QPointer<frmFromList>& Instance();

    // Each opening and the unloading start a new generation; a chunk of an older one does nothing.
    quint64 generation_ = 0;
    QStringList files_;
    qsizetype next_ = 0;
};
