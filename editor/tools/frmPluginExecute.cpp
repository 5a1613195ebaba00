// The modal window shown while a plug-in runs; closing it can give up the wait.
#include "frmPluginExecute.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include "ModalDialogs.h"
#include "Module1.h"
#include "PluginScan.h"
#include "Prompts.h"
#include "Twips.h"
#include "modResource.h"

frmPluginExecute::frmPluginExecute(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmPluginExecute"));
    setWindowTitle(QStringLiteral("VOKO - プラグイン実行中"));
    setFixedSize(Twips::ToPixels(4200), Twips::ToPixels(1200));
    Label1 = new QLabel(QStringLiteral("プラグイン実行中です"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(Twips::ToPixels(360), Twips::ToPixels(360), Twips::ToPixels(3480), Twips::ToPixels(360));
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(false);
    connect(Timer1, &QTimer::timeout, this, &frmPluginExecute::Timer1_Timer);
}

// Runs the whole exchange inside one modal display. The wait flag is cleared before Form_Load so
// that Form_Load schedules the run. The timer tick does the work within the event loop that Exec
// starts. After Exec returns, the timer is stopped and closing_ is set, so a later close asks
// nothing. Any error caught during the tick is rethrown here, outside the event loop.
QString frmPluginExecute::go(const QString& pName, const QString& pDatas, QWidget* owner) {
    frmPluginExecute form(owner);
    form.name_ = pName;
    form.datas_ = pDatas;
    Module1::PluginWaitCancel = 0;
    form.closing_ = false;
    form.Form_Load();
    ModalDialogs::Exec(form);
    form.Timer1->stop();
    form.closing_ = true;
    if (form.error_) std::rethrow_exception(form.error_);
    return form.answer_;
}

void frmPluginExecute::Form_Load() {
    modResource::LoadOwnTexts(this);
    // When the wait is already given up, no run is scheduled and the window only waits to be
    // closed.
    if (Module1::PluginWaitCancel != 0) return;
    // The short delay lets the modal display start and show the window before the plug-in runs.
    Timer1->setInterval(10);
    Timer1->start();
}

void frmPluginExecute::Timer1_Timer() {
    // Stopping the repeating timer first keeps a further tick from starting the plug-in a second
    // time.
    Timer1->stop();
    Timer1->setInterval(0);
    // An error may not cross the event loop: go passes it on once the modal display has ended.
    try {
        answer_ = PluginScan::RunPluginByName(name_, datas_);
    } catch (...) {
        error_ = std::current_exception();
    }
    // Ends Exec whether the run returned or failed; go tells the two apart by error_.
    done(QDialog::Accepted);
}

// Asks only while the run is pending. "No" sets the wait flag to -1 and lets the close go on.
// "Yes" and "Cancel" both set Cancel, which keeps the window open.
void frmPluginExecute::Form_Unload(qint16& Cancel) {
    if (closing_) return;
    const int answer = Prompts::Current().MsgBox(
        QStringLiteral("作業を再開するには実行中のプラグインを終了してください。\n"
                       "「いいえ」をクリックするとプラグインを無視して再開します。"),
        MsgBoxStyle::YesNoCancel | MsgBoxStyle::Exclamation, {});
    if (answer == MsgBoxAnswer::No) {
        Module1::PluginWaitCancel = -1;
    } else {
        Cancel = 1;
    }
}

void frmPluginExecute::closeEvent(QCloseEvent* event) {
    qint16 cancel = 0;
    Form_Unload(cancel);
    if (cancel != 0) {
        event->ignore();
        return;
    }
    event->accept();
}

void frmPluginExecute::keyPressEvent(QKeyEvent* event) {
    // Escape would end the modal display without the plug-in's answer.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

void frmPluginExecute::showEvent(QShowEvent* event) {
    // Centres the window on the owner's top-level window rather than on the owner widget itself.
    if (QWidget* owner = parentWidget()) move(owner->window()->frameGeometry().center() - rect().center());
    QDialog::showEvent(event);
}
