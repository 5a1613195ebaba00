// The small "running" window shown while a render batch runs, with its button to stop waiting.
#include "frmShowRunning.h"

#include <QLabel>
#include <QPushButton>

#include "Module1.h"
#include "modResource.h"

namespace {

constexpr int Px(int twips) { return twips / 15; }

}  // namespace

frmShowRunning::frmShowRunning(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName("frmShowRunning");
    setWindowTitle("wavファイルの作成");
    setFixedSize(Px(4800), Px(1680));
    Label1 = new QLabel("外部プロセス実行中です...", this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(Px(240), Px(240), Px(4320), Px(360));
    OKButton = new QPushButton("待機をやめる", this);
    OKButton->setObjectName("OKButton");
    OKButton->setGeometry(Px(1560), Px(840), Px(1680), Px(480));
    connect(OKButton, &QPushButton::clicked, this, &frmShowRunning::OKButton_Click);
    // The close box and Escape only hide the window: the wait goes on without it.
    modResource::LoadOwnTexts(this);
}

void frmShowRunning::OKButton_Click() { Module1::ProcessWaitCancel = 1; }

void frmShowRunning::showEvent(QShowEvent* event) {
    if (QWidget* owner = parentWidget()) {
        const QRect frame = owner->window()->frameGeometry();
        move(frame.center() - rect().center());
    }
    QDialog::showEvent(event);
}
