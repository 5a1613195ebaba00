// What the main window calls of parts not built yet: each does the least that keeps the caller right.
#include "PendingServices.h"

#include "RuntimeError.h"

namespace PendingServices {

void CloseMidiIn() {}

void CloseMidiOut() {}

QStringList ScanPluginNames() { return {}; }

void OpenBatchProject(const QString& path) {
    throw RuntimeError(ErrInvalidCall,
                       QString::fromUtf16(u"プロジェクトバッチファイルはまだ開けません: ") + path);
}

}  // namespace PendingServices
