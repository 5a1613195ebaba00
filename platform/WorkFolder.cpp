// The per-instance work folder, made private to the user.
#include "WorkFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstdlib>

namespace WorkFolder {

namespace {

bool OwnFolder(const QByteArray& path, struct stat& st) {
    return lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
}

// Makes the missing folders above path, each private to the user, as a fresh account's cache
// folder may not exist yet.
void MakeParents(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash <= 0) return;
    const QByteArray parent = path.left(slash);
    struct stat st {};
    if (stat(parent.constData(), &st) == 0) return;
    MakeParents(parent);
    mkdir(parent.constData(), 0700);
}

}  // namespace

bool IsPrivate(const QString& path) {
    struct stat st {};
    return OwnFolder(QFile::encodeName(path), st) && (st.st_mode & 077) == 0;
}

QString MakePrivate(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    int made = mkdir(native.constData(), 0700);
    if (made != 0 && errno == ENOENT) {
        MakeParents(native);
        made = mkdir(native.constData(), 0700);
    }
    if (made != 0 && errno != EEXIST) return path;
    struct stat st {};
    if (OwnFolder(native, st)) {
        if ((st.st_mode & 077) == 0 || chmod(native.constData(), 0700) == 0) return path;
    }
    QByteArray name = native + "-XXXXXX";
    if (mkdtemp(name.data()) == nullptr) return path;
    return QFile::decodeName(name);
}

}  // namespace WorkFolder
