// Whether a voice bank's readme was shown on this computer: the bank's "$read" marker file.
#include "ReadmeMarker.h"

#include <QSysInfo>

#include "Fs.h"

namespace ReadmeMarker {

namespace {

// One line per computer that showed the readme, so a bank copied from elsewhere shows it again here.
QByteArray ThisComputer() {
    QByteArray id = QSysInfo::machineUniqueId();
    if (id.isEmpty()) id = QSysInfo::machineHostName().toUtf8();
    return id;
}

QString MarkerOf(const QString& folder) { return folder + QStringLiteral("\\$read"); }

}  // namespace

QString ReadmeOf(const QString& folder) {
    for (const char* name : {"readme.txt", "read me.txt"}) {
        const QString path = folder + QLatin1Char('\\') + QLatin1String(name);
        if (Fs::IsFile(path)) return path;
    }
    return {};
}

bool IsReadmeUnread(const QString& folder) {
    if (ReadmeOf(folder).isEmpty()) return false;
    const QString marker = MarkerOf(folder);
    if (!Fs::IsFile(marker)) return true;
    try {
        return !Fs::ReadAll(marker).split('\n').contains(ThisComputer());
    } catch (...) {
        return true;
    }
}

bool MarkReadmeShown(const QString& folder) {
    if (!IsReadmeUnread(folder)) return true;
    const QString marker = MarkerOf(folder);
    try {
        QByteArray text = Fs::IsFile(marker) ? Fs::ReadAll(marker) : QByteArray();
        if (!text.isEmpty() && !text.endsWith('\n')) text += '\n';
        Fs::WriteAll(marker, text + ThisComputer() + '\n');
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace ReadmeMarker
