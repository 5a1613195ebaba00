// Whether a voice bank's readme was shown on this computer: the bank's "$read" marker file.
#include "ReadmeMarker.h"

#include <QCryptographicHash>
#include <QSysInfo>
#include <optional>

#include "Fs.h"
#include "TextFile.h"

namespace ReadmeMarker {

namespace {

QString& MachineIdFile() {
    static QString path;
    return path;
}

QString MarkerOf(const QString& folder) { return folder + QStringLiteral("\\$read"); }

// The first line of the marker, or nothing when it cannot be read.
std::optional<QString> MarkerLine(const QString& folder) {
    const QString marker = MarkerOf(folder);
    if (!Fs::IsFile(marker)) return std::nullopt;
    try {
        return TextFile::SplitLines(QString::fromLatin1(Fs::ReadAll(marker))).value(0);
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

void SetMachineIdFileForTests(const QString& path) { MachineIdFile() = path; }

QString ThisComputer() {
    QByteArray id;
    try {
        id = Fs::ReadAll(MachineIdFile().isEmpty() ? QStringLiteral("/etc/machine-id") : MachineIdFile()).trimmed();
    } catch (...) {
    }
    if (id.isEmpty()) id = QSysInfo::machineHostName().toUtf8();
    return QString::fromLatin1(
        QCryptographicHash::hash("voko readme marker\n" + id, QCryptographicHash::Sha256).toHex());
}

QString ReadmeOf(const QString& folder) {
    for (const char* name : {"readme.txt", "read me.txt"}) {
        const QString path = folder + QLatin1Char('\\') + QLatin1String(name);
        if (Fs::IsFile(path)) return path;
    }
    return {};
}

bool IsReadmeUnread(const QString& folder) {
    if (ReadmeOf(folder).isEmpty()) return false;
    return MarkerLine(folder) != ThisComputer();
}

void MarkReadmeRead(const QString& folder) {
    if (ReadmeOf(folder).isEmpty() || MarkerLine(folder) == ThisComputer()) return;
    try {
        Fs::WriteAllAtomic(MarkerOf(folder), (ThisComputer() + QStringLiteral("\r\n")).toLatin1());
    } catch (...) {
        // A read-only bank keeps no marker: its readme shows again next time.
    }
}

bool MarkReadmeShown(const QString& folder) {
    MarkReadmeRead(folder);
    return !IsReadmeUnread(folder);
}

}  // namespace ReadmeMarker
