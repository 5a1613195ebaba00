// The multi-line text dialog: it has no buttons, and closing it always hands the text back.
#include "frmEditBox.h"

#include <QKeyEvent>
#include <QPlainTextEdit>

#include "ModalDialogs.h"
#include "Twips.h"
#include "modResource.h"

frmEditBox::frmEditBox(const QString& text, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      Text1(new QPlainTextEdit(this)),
      text_(text) {
    setObjectName(QStringLiteral("frmEditBox"));
    Text1->setObjectName(QStringLiteral("Text1"));
    setWindowTitle(QStringLiteral("テキスト入力"));
    setFixedSize(Twips::ToPixels(6030), Twips::ToPixels(3195));
    Text1->setFont(QFont(QStringLiteral("ＭＳ ゴシック"), 9));
    Twips::Move(*Text1, 60, 60, 5895, 3075);
    // The box edits lines; the callers' texts break them with CR LF.
    QString shown = text_;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Text1->setPlainText(shown);
    Text1->selectAll();
    Text1->document()->setModified(false);
    modResource::LoadOwnTexts(this);
}

QString frmEditBox::Result() const {
    // Untouched, the text comes back exactly, whatever line breaks it held.
    if (!Text1->document()->isModified()) return text_;
    QString edited = Text1->toPlainText();
    edited.replace(u'\n', QStringLiteral("\r\n"));
    return edited;
}

void frmEditBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

QVariant frmEditBox::ShowDialog(QString& pText, QWidget* owner) {
    frmEditBox form(pText, owner);
    ModalDialogs::Exec(form);
    pText = form.Result();
    return QVariant();
}
