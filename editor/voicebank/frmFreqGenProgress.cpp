// The modeless window of a frequency-table generation: runs the resampler once per sample, one run
// after another, and shows how far it got. The editor stays usable meanwhile.
#include "frmFreqGenProgress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

#include "ErrorTrap.h"
#include "FileNames.h"
#include "Process.h"
#include "ProjectPaths.h"
#include "Prompts.h"
#include "Twips.h"
#include "modResource.h"

namespace {

QString Text(const char16_t* text) { return QString::fromUtf16(text); }

frmFreqGenProgress*& Current() {
    static frmFreqGenProgress* current = nullptr;
    return current;
}

}  // namespace

frmFreqGenProgress* frmFreqGenProgress::Running() { return Current(); }

frmFreqGenProgress* frmFreqGenProgress::Start(const QList<QStringList>& runs, bool closeAtEnd) {
    auto* window = new frmFreqGenProgress(runs, closeAtEnd);
    window->setAttribute(Qt::WA_DeleteOnClose);
    Current() = window;
    window->RideOn(QApplication::activeModalWidget());
    window->show();
    window->raise();
    window->activateWindow();
    window->Next();
    return window;
}

// A modal window blocks every window but its own children: the progress window becomes one while the
// modal window is open, and stands alone again once it closes.
void frmFreqGenProgress::RideOn(QWidget* owner) {
    if (QWidget* former = parentWidget()) former->removeEventFilter(this);
    const bool shown = isVisible();
    const QPoint at = pos();
    setParent(owner, windowFlags());
    if (owner) owner->installEventFilter(this);
    if (shown) {
        move(at);
        show();
    }
}

bool frmFreqGenProgress::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Hide) RideOn(nullptr);
    return QDialog::eventFilter(watched, event);
}

frmFreqGenProgress::frmFreqGenProgress(const QList<QStringList>& runs, bool closeAtEnd)
    : QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      runs_(runs),
      closeAtEnd_(closeAtEnd) {
    setObjectName(QStringLiteral("frmFreqGenProgress"));
    setWindowTitle(Text(u"周波数表の一括作成"));
    setModal(false);
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    Twips::Move(*lblCount, 120, 120, 4800, 255);
    lblSample = new QLabel(this);
    lblSample->setObjectName(QStringLiteral("lblSample"));
    Twips::Move(*lblSample, 120, 420, 4800, 255);
    CancelButton = new QPushButton(Text(u"中止"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    Twips::Move(*CancelButton, 3720, 780, 1200, 375);
    setFixedSize(Twips::ToPixels(5040), Twips::ToPixels(1320));
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
    modResource::LoadOwnTexts(this);
}

void frmFreqGenProgress::Next() {
    process_.reset();
    if (cancelled_ || index_ >= runs_.size()) return Finish();
    const QStringList& run = runs_[index_++];
    const QString count = QString::number(index_) + u'/' + QString::number(runs_.size());
    lblCount->setText(count);
    lblSample->setText(ProjectPaths::Shown(run.value(1)));
    emit Progress(count);
    before_ = FreqGenPlan::TableOf(run.value(1));
    const bool started = TrapErrors(
        [&] {
            // Only the resampler gets the path to a CP932 name's bytes: a 0x5C byte in it is no separator.
            QStringList arguments = run;
            arguments[1] = FileNames::ForProgram(run.value(1));
            pid_ = Process::Start(arguments, {.folder = {}, .quiet = true});
            process_ = ProcessHandle::Open(pid_);
        },
        QString());
    if (!started) {
        // A resampler that cannot start would fail the same way for every sample.
        failed_ << run.value(1);
        cancelled_ = true;
        return Finish();
    }
    timer_.start();
}

void frmFreqGenProgress::Poll() {
    if (process_ && process_->Wait(0) != ProcessHandle::WaitResult::Ended) return;
    timer_.stop();
    Judge();
    Next();
}

void frmFreqGenProgress::Judge() {
    const QStringList& run = runs_[index_ - 1];
    const int exitCode = Process::TakeExitCode(pid_).value_or(-1);
    const bool anew = run.value(5).startsWith(u'G');
    // Only missing tables are made: a sample that had one was skipped, neither made nor failed.
    if (!anew && before_.existed) return;
    if (FreqGenPlan::TableMade(before_, exitCode, anew))
        ++made_;
    else
        failed_ << run.value(1);
}

void frmFreqGenProgress::Finish() {
    timer_.stop();
    finished_ = true;
    if (Current() == this) Current() = nullptr;
    CancelButton->setText(Text(u"閉じる"));
    emit Done();
    // Failures are shown even when the window was to close at the end.
    if (closed_ || !isVisible() || (closeAtEnd_ && !cancelled_ && failed_.isEmpty())) {
        close();
        return;
    }
    lblCount->setText(cancelled_ ? Text(u"周波数表の生成を中止しました。")
                                 : Text(u"周波数表の生成が終了しました。"));
    lblSample->clear();
    raise();
    Prompts::Current().MsgBox(FreqGenPlan::EndMessage(made_, failed_, cancelled_),
                              failed_.isEmpty() ? MsgBoxStyle::Information : MsgBoxStyle::Exclamation, {});
}

void frmFreqGenProgress::CancelButton_Click() {
    if (finished_) {
        close();
        return;
    }
    cancelled_ = true;
}

void frmFreqGenProgress::closeEvent(QCloseEvent* event) {
    if (finished_) {
        event->accept();
        return;
    }
    // No table is cut off midway: the run in progress ends first, then the window goes.
    cancelled_ = true;
    closed_ = true;
    hide();
    event->ignore();
}
