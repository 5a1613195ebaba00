// One render per output file at a time, across windows and editors, for as long as its batch runs.
#include "RenderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "Fs.h"
#include "InstanceCounter.h"
#include "ProjectPaths.h"

namespace {

// The lock files live in a folder of this user's own, named after the output's whole path, so a
// read-only output folder can still be locked and no one else can hold or plant a lock.
QString LockFolder() {
    const QString folder = InstanceCounter::DefaultFolder() + QStringLiteral("/render-locks");
    const QByteArray path = QFile::encodeName(folder);
    QDir().mkpath(InstanceCounter::DefaultFolder());
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return {};
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return {};
    return folder;
}

// One name for one file, however the path is written: the folder resolved, the file name as found.
QString Key(const QString& output) {
    const QFileInfo info(Fs::Native(output));
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName();
}

}  // namespace

RenderLock::RenderLock(const QStringList& paths) {
    const QString folder = LockFolder();
    if (folder.isEmpty()) return;
    for (const QString& path : paths) {
        const QByteArray hash =
            QCryptographicHash::hash(Key(path).toUtf8(), QCryptographicHash::Sha1).toHex();
        const QByteArray file = QFile::encodeName(folder + u'/') + hash + ".lock";
        const int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) continue;
        // The same file named twice is one lock, and a second flock of it would fail against the first.
        struct stat st {};
        const bool again =
            ::fstat(fd, &st) == 0 && std::any_of(fds_.begin(), fds_.end(), [&](int held) {
                struct stat other {};
                return ::fstat(held, &other) == 0 && other.st_ino == st.st_ino && other.st_dev == st.st_dev;
            });
        if (again) {
            ::close(fd);
            continue;
        }
        fds_.push_back(fd);
        int result;
        while ((result = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (result != 0) {
            busy_ = path;
            break;
        }
    }
}

RenderLock::~RenderLock() {
    for (const int fd : fds_) ::close(fd);
}

QString RenderLock::BusyText(const QString& path) {
    return ProjectPaths::Shown(path) +
           QStringLiteral(
               "\nは別のレンダリングで作成中です。そのレンダリングが終わってからもう一度実行してください。");
}
