// The suffix broker window: the suffix list, the "?" mode and the lyric rewrite of a range.
#include "frmSurffixBroker.h"

#include <QComboBox>
#include <QPushButton>

#include "ErrorTrap.h"
#include "LyricSuffix.h"
#include "ModalDialogs.h"
#include "ToolSettings.h"
#include "Twips.h"
#include "modResource.h"

namespace {

const QString kIni = QStringLiteral("suffixbroker.ini");
int Px(int twips) { return Twips::ToPixels(twips); }

}  // namespace

// Index 0 of cboSurffix is a fixed empty entry. Every list loop below starts at 1, so that entry
// is never matched, removed or saved. The combo is editable, but NoInsert keeps typed text out of
// the list until + is pressed. cboQu starts with no selection, so its index is -1 unless the user
// picks one.
frmSurffixBroker::frmSurffixBroker(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmSurffixBroker"));
    setWindowTitle(QStringLiteral("SurffixBroker"));
    setFixedSize(Px(4200), Px(1500));
    cboSurffix = new QComboBox(this);
    cboSurffix->setObjectName(QStringLiteral("cboSurffix"));
    cboSurffix->setEditable(true);
    cboSurffix->setInsertPolicy(QComboBox::NoInsert);
    cboSurffix->addItems({QString(), QStringLiteral("↑"), QStringLiteral("↓"), QStringLiteral("強"),
                          QStringLiteral("弱"), "1", "2", "3", "4", "5", "6"});
    cboSurffix->setGeometry(Px(120), Px(120), Px(1800), Px(315));
    cmdAdd = new QPushButton(QStringLiteral("+"), this);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdAdd->setGeometry(Px(1980), Px(120), Px(400), Px(315));
    cmdDel = new QPushButton(QStringLiteral("-"), this);
    cmdDel->setObjectName(QStringLiteral("cmdDel"));
    cmdDel->setGeometry(Px(2420), Px(120), Px(400), Px(315));
    cboQu = new QComboBox(this);
    cboQu->setObjectName(QStringLiteral("cboQu"));
    cboQu->addItems({QString(), QStringLiteral("+?"), QStringLiteral("-?")});
    cboQu->setCurrentIndex(-1);
    cboQu->setGeometry(Px(2940), Px(120), Px(1100), Px(315));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setGeometry(Px(1500), Px(840), Px(1200), Px(420));
    cmdCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(Px(2820), Px(840), Px(1200), Px(420));
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    modResource::LoadOwnTexts(this);
}

bool frmSurffixBroker::ShowDialog(qint32 st, qint32 en, QStringList& Words, QWidget* owner) {
    frmSurffixBroker form(owner);
    form.Form_Load();
    ModalDialogs::Exec(form);
    // result_ is set only by OK, so a title-bar close counts as cancel.
    if (form.result_) {
        const QString text = form.cboSurffix->currentText();
        // This text counts as no suffix, the same as the empty first entry.
        const QString suffix = text == u"（なし）" ? QString() : text;
        // The rewrite works on a copy. If RewriteRange throws, Words keeps its old contents.
        QStringList words = Words;
        // The index passed on is -1 (nothing picked), 0 (empty), 1 ("+?") or 2 ("-?").
        LyricSuffix::RewriteRange(st, en, words, suffix, form.cboQu->currentIndex());
        Words = words;
    }
    form.Form_Unload();
    return form.result_;
}

// Only the first entry's value is used, as a comma-separated list that replaces the built-in items
// after the empty entry. A read error is trapped and shown, and the built-in list stays.
void frmSurffixBroker::Form_Load() {
    TrapErrors([this] {
        const auto lines = ToolSettings::ReadIni(kIni);
        // With no settings file, or one without entries, the built-in list is kept.
        if (!lines || lines->isEmpty()) return;
        cboSurffix->clear();
        cboSurffix->addItem(QString());
        // An empty saved value splits into one empty string and so adds a second empty item.
        cboSurffix->addItems(lines->first().second.split(u','));
    });
}

// Written on every close; a failure is shown here so the rewritten lyrics still get their undo step.
void frmSurffixBroker::Form_Unload() {
    TrapErrors([this] {
        QStringList items;
        // Saves every item after the fixed empty entry. For example, "", "↑", "x" is written as
        // "↑,x".
        for (int k = 1; k < cboSurffix->count(); ++k) items << cboSurffix->itemText(k);
        ToolSettings::WriteIni(kIni, {{QStringLiteral("Surffixes"), items.join(u',')}});
    });
}

// Text already in the list after the first entry is ignored. New text goes to the end and stays in
// the edit field.
void frmSurffixBroker::cmdAdd_Click() {
    const QString text = cboSurffix->currentText();
    for (int k = 1; k < cboSurffix->count(); ++k) {
        if (cboSurffix->itemText(k) == text) return;
    }
    cboSurffix->addItem(text);
    cboSurffix->setEditText(text);
}

// Removes the first item after the fixed entry that equals the edit text. Text not in the list
// does nothing.
void frmSurffixBroker::cmdDel_Click() {
    const QString text = cboSurffix->currentText();
    for (int k = 1; k < cboSurffix->count(); ++k) {
        if (cboSurffix->itemText(k) == text) {
            cboSurffix->removeItem(k);
            return;
        }
    }
}

void frmSurffixBroker::cmdOK_Click() {
    result_ = true;
    done(QDialog::Accepted);
}

void frmSurffixBroker::cmdCancel_Click() {
    result_ = false;
    done(QDialog::Rejected);
}
