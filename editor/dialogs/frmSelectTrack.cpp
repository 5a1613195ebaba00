// The track chooser of the SMF and VSQ imports.
#include "frmSelectTrack.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "EventHook.h"
#include "ModalDialogs.h"
#include "modResource.h"

namespace {
// Sizes are given in twips, 15 to a pixel at 96 dpi, so Px(5400) makes the form 360 pixels wide
// and Px(3600) 240 high.
constexpr int kTwipsPerPixel = 15;
int Px(int twips) { return twips / kTwipsPerPixel; }
}  // namespace

// The flags leave only a title and a close box, with no minimize or maximize; the close box
// rejects without touching confirmed_, so Result then gives -1.
frmSelectTrack::frmSelectTrack(const QStringList& Trks, QWidget* owner, int row)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      List1(new QListWidget(this)),
      OKButton(new QPushButton(QStringLiteral("OK"), this)),
      CancelButton(new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this)),
      Label1(new QLabel(QStringLiteral("取込むトラックを選択してください。"), this)) {
    setObjectName(QStringLiteral("frmSelectTrack"));
    List1->setObjectName(QStringLiteral("List1"));
    OKButton->setObjectName(QStringLiteral("OKButton"));
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    Label1->setObjectName(QStringLiteral("Label1"));
    setWindowTitle(QStringLiteral("トラックを選択"));
    setFixedSize(Px(5400), Px(3600));
    Label1->setGeometry(Px(120), Px(120), Px(5160), Px(300));
    List1->setGeometry(Px(120), Px(480), Px(3840), Px(2940));
    OKButton->setGeometry(Px(4080), Px(480), Px(1200), Px(375));
    CancelButton->setGeometry(Px(4080), Px(960), Px(1200), Px(375));
    // With no default button, QDialog has nothing to press on Return; only the list's filter below
    // turns Return into OK.
    for (QPushButton* button : {OKButton, CancelButton}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(OKButton, &QPushButton::clicked, this, &frmSelectTrack::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &frmSelectTrack::CancelButton_Click);
    // As in any list dialog, Return on the chosen row or a double click on a row confirms it.
    connect(List1, &QListWidget::itemDoubleClicked, this, &frmSelectTrack::OKButton_Click);
    EventHook::Install(*List1, [this](QEvent& e) {
        if (e.type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent&>(e).key();
        // Without a selected row the key is left to the list and then reaches keyPressEvent, which
        // ignores it; returning true keeps the list from also handling the confirming key.
        if ((key != Qt::Key_Return && key != Qt::Key_Enter) || List1->selectedItems().isEmpty()) return false;
        OKButton_Click();
        return true;
    });
    Form_Load(Trks, row);
}

void frmSelectTrack::Form_Load(const QStringList& Trks, int row) {
    List1->clear();
    List1->addItems(Trks);
    // The given track is chosen, so Return imports it at once (Down alone cannot choose a single row).
    if (List1->count() > 0) List1->setCurrentRow(row >= 0 && row < List1->count() ? row : 0);
    modResource::LoadOwnTexts(this);
}

void frmSelectTrack::OKButton_Click() {
    // Set before accept so that Result, read after the modal run ends, can tell OK from Cancel.
    confirmed_ = true;
    accept();
}

void frmSelectTrack::CancelButton_Click() {
    confirmed_ = false;
    reject();
}

qint16 frmSelectTrack::Result() const {
    if (!confirmed_) return -1;
    // A current row without a selection (as focus alone gives) counts as no choice.
    const QList<QListWidgetItem*> chosen = List1->selectedItems();
    // Rows count from 0 but the answer counts from 1: the third row gives 3.
    return qint16(chosen.isEmpty() ? 0 : List1->row(chosen.first()) + 1);
}

void frmSelectTrack::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Ignoring these keys stops QDialog's own handling, where Escape rejects and Return
            // presses the default button.
            event->ignore();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

qint16 frmSelectTrack::ShowDialog(const QStringList& Trks, QWidget* owner, int row) {
    // The form lives on the stack until the return, so Result can still read its list after Exec.
    frmSelectTrack form(Trks, owner, row);
    ModalDialogs::Exec(form);
    return form.Result();
}
