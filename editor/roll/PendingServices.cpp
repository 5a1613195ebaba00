// What the main window calls of parts not built yet: each does the least that keeps the caller right.
#include "PendingServices.h"

#include "RuntimeError.h"

namespace PendingServices {

void CloseMidiIn() {}

void CloseMidiOut() {}

void NoteEnvelopeCommand(const QString& what) {
    throw RuntimeError(ErrInvalidCall, what + QString::fromUtf16(u"はまだ使えません。"));
}

}  // namespace PendingServices
