// The modeless window of a frequency-table generation: runs the resampler once per sample, one run
// after another, and shows how far it got. The editor stays usable meanwhile.
#pragma once

#include <QDialog>
#include <QStringList>
#include <QTimer>
#include <optional>

#include "ProcessHandle.h"

class QLabel;
class QPushButton;

class frmFreqGenProgress : public QDialog {
    Q_OBJECT

public:
    // The generation running now, if any; only one runs at a time.
    static frmFreqGenProgress* Running();
    // Starts the runs in a new window that deletes itself once it is closed after the end.
    static frmFreqGenProgress* Start(const QList<QStringList>& runs, bool closeAtEnd);

    QLabel* lblCount;
    QLabel* lblSample;
    QPushButton* CancelButton;

    // Stops after the run in progress; the window closes then.
    void CancelButton_Click();
    bool Finished() const { return finished_; }

signals:
    // "n/m" as each run starts.
    void Progress(const QString& count);
    void Done();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    frmFreqGenProgress(const QList<QStringList>& runs, bool closeAtEnd);
    void Next();
    void Poll();
    void Finish();

    QList<QStringList> runs_;
    int index_ = 0;
    bool closeAtEnd_ = false;
    bool cancelled_ = false;
    bool finished_ = false;
    std::optional<ProcessHandle> process_;
    QTimer timer_;
};
