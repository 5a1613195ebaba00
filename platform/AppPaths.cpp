// Program, writable, home and temporary folders.
#include "AppPaths.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Fs.h"

namespace {

// Kept in a function-local static so the override is set up on first use; an empty value means the
// executable's folder is used.
QString& ProgramFolderOverride() {
    static QString folder;
    return folder;
}

QString EnvPath(const char* name) { return QFile::decodeName(qgetenv(name)); }

}  // namespace

namespace AppPaths {

QString ProgramFolder() {
    if (!ProgramFolderOverride().isEmpty()) return ProgramFolderOverride();
    // Resolves the /proc link of the running executable once and keeps its folder for the rest of
    // the process; a non-empty override is checked first and still wins.
    static const QString folder = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).path();
    return folder;
}

QString WritableFolder() {
    const QString program = ProgramFolder();
    // access tests write permission on the program folder; when it is granted, files are written
    // beside the executable.
    if (::access(QFile::encodeName(program).constData(), W_OK) == 0) return program;
    QString config = EnvPath("XDG_CONFIG_HOME");
    // Falls back to HOME/.config when XDG_CONFIG_HOME is unset or empty.
    if (config.isEmpty()) config = HomeFolder() + QStringLiteral("/.config");
    const QString folder = config + QStringLiteral("/voko");
    Fs::MakeDir(folder);
    return folder;
}

QString ReadPath(const QString& name) {
    const QString writable = WritableFolder() + u'/' + name;
    // A copy in the writable folder shadows the program folder's one.
    return Fs::Exists(writable) ? writable : ProgramFolder() + u'/' + name;
}

QString WritePath(const QString& name) { return WritableFolder() + u'/' + name; }

QString HomeFolder() {
    const QString home = EnvPath("HOME");
    return home.isEmpty() ? QDir::homePath() : home;
}

QString TempRoot() {
    QString temp = EnvPath("TEMP");
    if (!temp.isEmpty()) return temp;
    temp = EnvPath("XDG_CACHE_HOME");
    // TEMP wins when set; an empty XDG_CACHE_HOME counts as unset.
    return temp.isEmpty() ? HomeFolder() + QStringLiteral("/.cache") : temp;
}

void SetProgramFolderForTests(const QString& folder) { ProgramFolderOverride() = folder; }

}  // namespace AppPaths
