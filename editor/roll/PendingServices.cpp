// What the main window calls of parts not built yet: each does the least that keeps the caller right.
#include "PendingServices.h"

#include "RuntimeError.h"

namespace PendingServices {

namespace {

[[noreturn]] void NotAvailable(const char16_t* what) {
    throw RuntimeError(ErrInvalidCall, QString::fromUtf16(what) + QString::fromUtf16(u"はまだ使えません。"));
}

}  // namespace

void CloseMidiIn() {}

void CloseMidiOut() {}

void NoteEnvelopeCommand(const QString& what) {
    throw RuntimeError(ErrInvalidCall, what + QString::fromUtf16(u"はまだ使えません。"));
}

qint16 OmakaseShowDialog(float, qint32, qint32, QList<qint32>&, QList<qint32>&, QStringList&, QStringList&,
                         QWidget*) {
    NotAvailable(u"おま☆かせ");
}

}  // namespace PendingServices
