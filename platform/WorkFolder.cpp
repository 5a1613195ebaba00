// The per-instance work folder, made private to the user.
#include "WorkFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <cstring>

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

// Deeper folders than this are left (each level holds two descriptors open).
constexpr int kMaxDepth = 200;

// Removes what the folder open at folder holds, each entry by its name relative to it, so a folder
// swapped for a link on the way is never entered.
void EmptyFolder(int folder, int depth) {
    const int listing = dup(folder);
    if (listing < 0) return;
    DIR* dir = fdopendir(listing);
    if (!dir) {
        close(listing);
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        struct stat st {};
        if (fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISDIR(st.st_mode)) {
            unlinkat(folder, name, 0);
            continue;
        }
        if (depth >= kMaxDepth) continue;
        // A folder made read-only or closed is opened up: it is ours to remove.
        constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int sub = openat(folder, name, kFlags);
        if (sub < 0 && errno == EACCES && fchmodat(folder, name, 0700, 0) == 0)
            sub = openat(folder, name, kFlags);
        if (sub < 0) continue;
        fchmod(sub, 0700);
        EmptyFolder(sub, depth + 1);
        close(sub);
        unlinkat(folder, name, AT_REMOVEDIR);
    }
    closedir(dir);
}

}  // namespace

bool RemoveWhole(const QString& path) {
    if (!IsPrivate(path)) return false;
    const QByteArray native = QFile::encodeName(path);
    const int folder = open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return false;
    // A program still running may add files while the folder is emptied: a few more rounds take them.
    bool gone = false;
    for (int round = 0; round < 5 && !gone; ++round) {
        EmptyFolder(folder, 0);
        gone = rmdir(native.constData()) == 0;
    }
    close(folder);
    return gone;
}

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
