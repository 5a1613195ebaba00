// Windows-style path mapping, listings and whole-file access on POSIX.
#include "Fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "RuntimeError.h"

namespace {

QByteArray Encoded(const QString& nativePath) { return QFile::encodeName(nativePath); }

bool StatOf(const QString& nativePath, struct stat& st) {
    return ::stat(Encoded(nativePath).constData(), &st) == 0;
}

bool CaseLess(const QString& a, const QString& b) {
    int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

// Entry names of a folder, without "." and "..".
QStringList Entries(const QString& nativeFolder) {
    QStringList names;
    DIR* dir = ::opendir(Encoded(nativeFolder.isEmpty() ? QStringLiteral(".") : nativeFolder).constData());
    if (!dir) return names;
    while (dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        names << QFile::decodeName(e->d_name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), CaseLess);
    return names;
}

// Wildcard match on case-folded texts: "*" any run, "?" one character.
bool WildMatch(const QString& name, const QString& pattern) {
    const QString n = name.toCaseFolded(), p = pattern.toCaseFolded();
    qsizetype ni = 0, pi = 0, starP = -1, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == u'?' || p[pi] == n[ni])) {
            ++ni;
            ++pi;
        } else if (pi < p.size() && p[pi] == u'*') {
            starP = pi++;
            starN = ni;
        } else if (starP >= 0) {
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == u'*') ++pi;
    return pi == p.size();
}

[[noreturn]] void ThrowWriteError(const QString& nativePath) {
    QFileInfo info(nativePath);
    throw RuntimeError(info.dir().exists() ? ErrPathAccess : ErrPathNotFound);
}

}  // namespace

namespace Fs {

QString Native(const QString& path) {
    QString p = path;
    p.replace(u'\\', u'/');
    struct stat st;
    if (p.isEmpty() || StatOf(p, st)) return p;

    const bool absolute = p.startsWith(u'/');
    const bool trailing = p.endsWith(u'/') && p.size() > 1;
    const QStringList parts = p.split(u'/', Qt::SkipEmptyParts);
    QString done = absolute ? QStringLiteral("/") : QString();
    bool lost = false;  // once a component exists in no case, the rest cannot exist either
    for (const QString& part : parts) {
        QString name = part;
        const QString candidate = done + part;
        if (!lost && part != u"." && part != u".." && !StatOf(candidate, st)) {
            const QStringList entries = Entries(done);
            auto it = std::find_if(entries.begin(), entries.end(), [&](const QString& e) {
                return QString::compare(e, part, Qt::CaseInsensitive) == 0;
            });
            if (it != entries.end()) {
                name = *it;
            } else {
                lost = true;
            }
        }
        done += name + u'/';
    }
    if (!trailing && done.size() > 1) done.chop(1);
    return done;
}

bool Exists(const QString& path) {
    struct stat st;
    return !path.isEmpty() && StatOf(Native(path), st);
}

bool IsFile(const QString& path) {
    struct stat st;
    return !path.isEmpty() && StatOf(Native(path), st) && S_ISREG(st.st_mode);
}

bool IsDir(const QString& path) {
    struct stat st;
    return !path.isEmpty() && StatOf(Native(path), st) && S_ISDIR(st.st_mode);
}

bool Matches(const QString& name, const QString& pattern) {
    return WildMatch(name, pattern == u"*.*" ? QStringLiteral("*") : pattern);
}

QStringList List(const QString& folder, const QString& pattern, bool dirs) {
    const QString nativeFolder = Native(folder);
    const QString base =
        nativeFolder.isEmpty() || nativeFolder.endsWith(u'/') ? nativeFolder : nativeFolder + u'/';
    const QString pat = pattern == u"*.*" ? QStringLiteral("*") : pattern;
    QStringList out;
    for (const QString& name : Entries(nativeFolder)) {
        if (!WildMatch(name, pat)) continue;
        struct stat st;
        if (!StatOf(base + name, st)) continue;
        if (dirs ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)) out << name;
    }
    return out;
}

bool Remove(const QString& path) {
    const QString p = Native(path);
    struct stat st;
    if (::lstat(Encoded(p).constData(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return ::unlink(Encoded(p).constData()) == 0;
}

bool RemoveDir(const QString& path) { return ::rmdir(Encoded(Native(path)).constData()) == 0; }

bool MakeDir(const QString& path) {
    const QString p = Native(path);
    return QDir().mkpath(p) && IsDir(p);
}

bool Copy(const QString& from, const QString& to) {
    std::error_code ec;
    std::filesystem::copy_file(std::filesystem::path(Encoded(Native(from)).toStdString()),
                               std::filesystem::path(Encoded(Native(to)).toStdString()),
                               std::filesystem::copy_options::overwrite_existing, ec);
    return !ec;
}

bool Rename(const QString& from, const QString& to) {
    // The new name is taken as written, so a rename that changes only letter case works.
    const QString folder = FolderOf(to);
    QString dst = folder.isEmpty() && !to.startsWith(u'/') && !to.startsWith(u'\\')
                      ? QString()
                      : Native(folder.isEmpty() ? QStringLiteral("/") : folder);
    if (!dst.isEmpty() && !dst.endsWith(u'/')) dst += u'/';
    dst += FileName(to);
    const QString src = Native(from);
    struct stat a, b;
    if (!StatOf(src, a)) return false;
    if (StatOf(dst, b) && (a.st_dev != b.st_dev || a.st_ino != b.st_ino)) return false;
    return ::rename(Encoded(src).constData(), Encoded(dst).constData()) == 0;
}

QByteArray ReadAll(const QString& path) {
    const QString p = Native(path);
    struct stat st;
    if (path.isEmpty() || !StatOf(p, st)) throw RuntimeError(ErrFileNotFound);
    QFile f(p);
    if (S_ISDIR(st.st_mode) || !f.open(QIODevice::ReadOnly)) throw RuntimeError(ErrPathAccess);
    return f.readAll();
}

QByteArray ReadRegularFile(const QString& path, qint64 maxBytes) {
    const QString p = Native(path);
    if (path.isEmpty()) throw RuntimeError(ErrFileNotFound);
    // Non-blocking: opening a FIFO with no writer would otherwise wait for good.
    const int fd = ::open(Encoded(p).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) throw RuntimeError(ErrFileNotFound);
        if (errno == ELOOP) throw RuntimeError(ErrPathAccess, QStringLiteral("リンクは読みません: ") + p);
        throw RuntimeError(ErrPathAccess);
    }
    const struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw RuntimeError(ErrPathAccess);
    if (!S_ISREG(st.st_mode))
        throw RuntimeError(ErrPathAccess, QStringLiteral("通常のファイルではありません: ") + p);
    const QString tooLarge = QStringLiteral("ファイルが %1 バイトを超えています: ").arg(maxBytes) + p;
    if (st.st_size > maxBytes) throw RuntimeError(ErrPathAccess, tooLarge);
    // The file may still grow while it is read: no more than one byte past the bound is taken.
    QByteArray bytes;
    bytes.resize(qsizetype(std::min<qint64>(st.st_size, maxBytes) + 1));
    qsizetype done = 0;
    for (;;) {
        if (done == bytes.size()) {
            if (done > maxBytes) throw RuntimeError(ErrPathAccess, tooLarge);
            bytes.resize(qsizetype(std::min<qint64>(qint64(done) * 2, maxBytes + 1)));
        }
        const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw RuntimeError(ErrPathAccess);
        if (n == 0) break;
        done += n;
    }
    bytes.truncate(done);
    return bytes;
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    const QString p = Native(path);
    QFile f(p);
    if (path.isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate)) ThrowWriteError(p);
    // The last buffered bytes reach the file only at flush: a full disk shows there.
    if (f.write(bytes) != bytes.size() || !f.flush()) throw RuntimeError(ErrDeviceIo);
}

void WriteAllAtomic(const QString& path, const QByteArray& bytes) {
    const QString p = Native(path);
    if (path.isEmpty()) throw RuntimeError(ErrBadFileName);
    QString folder = QFileInfo(p).path();
    if (!QFileInfo(folder).isDir()) throw RuntimeError(ErrPathNotFound);
    const QString temp = MakeTempFile(folder, u'.' + QFileInfo(p).fileName() + u'.');
    int fd = ::open(Encoded(temp).constData(), O_WRONLY | O_CLOEXEC);
    bool ok = fd >= 0;
    for (qsizetype done = 0; ok && done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        done += ok ? n : 0;
    }
    if (ok) {
        // The new file keeps the old one's permissions, or gets the usual ones for a new file.
        struct stat st;
        mode_t mode;
        if (StatOf(p, st)) {
            mode = st.st_mode & 07777;
        } else {
            mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        ok = ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    }
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (!ok || ::rename(Encoded(temp).constData(), Encoded(p).constData()) != 0) {
        ::unlink(Encoded(temp).constData());
        throw RuntimeError(ok ? ErrPathAccess : ErrDeviceIo);
    }
}

QString MakeTempFile(const QString& folder, const QString& prefix) {
    QString base = Native(folder);
    if (!base.isEmpty() && !base.endsWith(u'/')) base += u'/';
    QByteArray templ = Encoded(base + prefix) + "XXXXXX";
    int fd = ::mkostemp(templ.data(), O_CLOEXEC);
    if (fd < 0) throw RuntimeError(errno == ENOENT || errno == ENOTDIR ? ErrPathNotFound : ErrPathAccess);
    ::close(fd);
    return QFile::decodeName(templ);
}

qint64 Size(const QString& path) {
    struct stat st;
    return !path.isEmpty() && StatOf(Native(path), st) ? qint64(st.st_size) : -1;
}

QDateTime Modified(const QString& path) {
    QFileInfo info(Native(path));
    return !path.isEmpty() && info.exists() ? info.lastModified() : QDateTime();
}

QString FileName(const QString& path) {
    qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return path.mid(cut + 1);
}

QString FolderOf(const QString& path) {
    qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return cut < 0 ? QString() : path.left(cut);
}

}  // namespace Fs
