// The modeless window of a frequency-table generation: runs the resampler once per sample, one run
// after another, and shows how far it got. The editor stays usable meanwhile.
#pragma once

#include <QDialog>
#include <QStringList>
#include <QTimer>
#include <optional>

#include "FreqGenPlan.h"
#include "ProcessHandle.h"

class QLabel;
class QPushButton;

class frmFreqGenProgress : public QDialog {
    Q_OBJECT

public:
    // The generation running now, if any; only one runs at a time.
    static frmFreqGenProgress* Running();
    // Starts the runs in a new window that deletes itself once it is closed after the end. Started while
    // a modal window runs, it rides on that window, so it stands in front and takes input.
    static frmFreqGenProgress* Start(const QList<QStringList>& runs, bool closeAtEnd);

    QLabel* lblCount;
    QLabel* lblSample;
    QPushButton* CancelButton;

    // Stops after the run in progress; the end message then says how far it got.
    void CancelButton_Click();
    bool Finished() const { return finished_; }
    int Made() const { return made_; }
    // The samples whose runs failed (ended non-zero or left no new table), in run order.
    const QStringList& Failed() const { return failed_; }

signals:
    // "n/m" as each run starts.
    void Progress(const QString& count);
    void Done();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    frmFreqGenProgress(const QList<QStringList>& runs, bool closeAtEnd);
    void Next();
    void Poll();
    void Finish();
    // Ends the run in progress: counts its table or its failure.
    void Judge();
    void RideOn(QWidget* owner);

    QList<QStringList> runs_;
    int index_ = 0;
    bool closeAtEnd_ = false;
    bool cancelled_ = false;
    bool closed_ = false;  // closed by its close box while running: ends without a message
    bool finished_ = false;
    int made_ = 0;
    QStringList failed_;
    qint64 pid_ = 0;
    FreqGenPlan::TableBefore before_;
    std::optional<ProcessHandle> process_;
    QTimer timer_;
};
