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

#include "Fs.h"
#include "InstanceCounter.h"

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

RenderLock::RenderLock(const QString& output) {
    const QString folder = LockFolder();
    if (folder.isEmpty()) {
        held_ = true;
        return;
    }
    const QByteArray hash = QCryptographicHash::hash(Key(output).toUtf8(), QCryptographicHash::Sha1).toHex();
    const QByteArray path = QFile::encodeName(folder + u'/') + hash + ".lock";
    fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
        held_ = true;
        return;
    }
    int result;
    while ((result = ::flock(fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    held_ = result == 0;
}

RenderLock::~RenderLock() {
    if (fd_ >= 0) ::close(fd_);
}

QString RenderLock::BusyText(const QString& output) {
    return output + QStringLiteral(
                        "\nは別のレンダリングで作成中です。そのレンダリングが終わってからもう一度実行してください。");
}
