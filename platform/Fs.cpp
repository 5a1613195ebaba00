// Windows-style path mapping, listings and whole-file access on POSIX.
#include "Fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QUtf8StringView>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <utility>

#include "FileNames.h"
#include "RuntimeError.h"

namespace {

using Fs::WriteStep;

QByteArray Encoded(const QString& nativePath) { return FileNames::ForSystem(nativePath); }

bool StatOf(const QString& nativePath, struct stat& st) {
    return ::stat(Encoded(nativePath).constData(), &st) == 0;
}

bool CaseLess(const QString& a, const QString& b) {
    int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

// An entry of a folder: the name a listing shows, the name that reaches it, and whether its bytes are
// UTF-8 text (not the CP932 bytes of a Windows archive).
struct Entry {
    QString shown;
    QString native;
    bool text;
};

// Entries of a folder, without "." and "..".
QList<Entry> Entries(const QString& nativeFolder) {
    QList<Entry> entries;
    DIR* dir = ::opendir(Encoded(nativeFolder.isEmpty() ? QStringLiteral(".") : nativeFolder).constData());
    if (!dir) return entries;
    while (dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        const QByteArray bytes(e->d_name);
        entries.append(
            {FileNames::Shown(bytes), FileNames::Native(bytes), QUtf8StringView(bytes).isValidUtf8()});
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return CaseLess(a.shown, b.shown); });
    return entries;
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

std::function<int(Fs::WriteStep)>& FaultHook() {
    static std::function<int(Fs::WriteStep)> hook;
    return hook;
}

// The errno a test makes the step fail with, 0 to let it run.
int Fault(Fs::WriteStep step) { return FaultHook() ? FaultHook()(step) : 0; }

int ErrorNumberOf(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
        case EIO:
        case EFBIG:
            return ErrDeviceIo;
        case ENOENT:
        case ENOTDIR:
            return ErrPathNotFound;
        default:
            return ErrPathAccess;
    }
}

// The file a chain of symbolic links ends at (which need not exist); empty for a loop.
QByteArray ThroughLinks(QByteArray path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        QByteArray to(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.constData(), to.data(), size_t(to.size()));
        if (n <= 0 || n >= to.size()) return {};
        to.truncate(n);
        const qsizetype slash = path.lastIndexOf('/');
        path = to.startsWith('/') || slash < 0 ? to : path.left(slash + 1) + to;
    }
    return {};
}

// Temporary names of the writer: the mark, the writing process's id, "-" and random letters.
constexpr char kTempMark[] = ".~voko-";

QByteArray TempName(const QByteArray& folder) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = folder + '/' + kTempMark + QByteArray::number(qint64(::getpid())) + '-';
    for (int i = 0; i < 8; ++i) name += letters[QRandomGenerator::system()->bounded(62)];
    return name;
}

// Names of the writer left in folder by a process that no longer runs (killed between its last two
// steps, or writing where unnamed files are not supported).
void RemoveStaleTemps(const QByteArray& folder) {
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return;
    const size_t markLength = std::strlen(kTempMark);
    while (dirent* e = ::readdir(dir)) {
        if (std::strncmp(e->d_name, kTempMark, markLength) != 0) continue;
        char* end = nullptr;
        const long pid = std::strtol(e->d_name + markLength, &end, 10);
        if (end == e->d_name + markLength || *end != '-' || pid <= 0) continue;
        // Our own names may be in use by a write that makes a backup copy; others' only while they run.
        if (pid == ::getpid() || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        ::unlinkat(::dirfd(dir), e->d_name, 0);
    }
    ::closedir(dir);
}

[[noreturn]] void Abandon(const QByteArray& temp, int error) {
    ::unlink(temp.constData());
    throw RuntimeError(ErrorNumberOf(error));
}

// The new bytes in the target's folder: an unnamed file that gets a name only once it is whole.
class NewFile {
public:
    explicit NewFile(QByteArray folder) : folder_(std::move(folder)) {}
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!name_.isEmpty() && !kept_) ::unlink(name_.constData());
    }

    // Writes, syncs and names the file; RuntimeError with nothing left behind when a step fails.
    void Write(const QByteArray& bytes, mode_t mode) {
        Step(WriteStep::Create, [&] {
            fd_ = ::open(folder_.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
            if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
                // This file system has no unnamed files: a named one, removed on failure here and
                // by the next write after a kill.
                RemoveStaleTemps(folder_);
                QByteArray pattern = TempName(folder_) + "XXXXXX";
                fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
                if (fd_ >= 0) name_ = pattern;
            }
            return fd_ >= 0;
        });
        Step(WriteStep::Write, [&] {
            for (qsizetype done = 0; done < bytes.size();) {
                const ssize_t n = ::write(fd_, bytes.constData() + done, size_t(bytes.size() - done));
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) return false;
                done += n;
            }
            return true;
        });
        Step(WriteStep::Sync, [&] { return ::fchmod(fd_, mode) == 0 && ::fsync(fd_) == 0; });
        if (name_.isEmpty()) {
            RemoveStaleTemps(folder_);
            Step(WriteStep::Link, [&] {
                // Unprivileged processes link an unnamed file through its /proc entry.
                const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
                for (int tries = 0; tries < 16; ++tries) {
                    const QByteArray name = TempName(folder_);
                    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) ==
                        0) {
                        name_ = name;
                        return true;
                    }
                    if (errno != EEXIST) return false;
                }
                return false;
            });
        }
        const int fd = std::exchange(fd_, -1);
        // Some file systems report a failed write only when the file is closed.
        if (::close(fd) != 0) Fail(errno);
        kept_ = true;
    }

    const QByteArray& Name() const { return name_; }

private:
    template <class Body>
    void Step(WriteStep step, Body body) {
        const int error = Fault(step);
        if (error) Fail(error);
        if (!body()) Fail(errno);
    }
    [[noreturn]] void Fail(int error) { throw RuntimeError(ErrorNumberOf(error)); }

    QByteArray folder_;
    QByteArray name_;
    int fd_ = -1;
    bool kept_ = false;
};

// Devices and pipes are written as they are: nothing can be renamed over them.
void WriteInPlace(const QByteArray& target, const QByteArray& bytes) {
    QFile f(FileNames::Native(target));
    if (!f.open(QIODevice::WriteOnly)) throw RuntimeError(ErrPathAccess);
    if (f.write(bytes) != bytes.size() || !f.flush()) throw RuntimeError(ErrDeviceIo);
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
            const QList<Entry> entries = Entries(done);
            const auto finds = [&](const Entry& e) {
                return QString::compare(e.shown, part, Qt::CaseInsensitive) == 0;
            };
            // A UTF-8 name before one in CP932 bytes that reads the same, however the folder lists them.
            auto it = std::find_if(entries.begin(), entries.end(),
                                   [&](const Entry& e) { return e.text && finds(e); });
            if (it == entries.end()) it = std::find_if(entries.begin(), entries.end(), finds);
            if (it != entries.end()) {
                name = it->native;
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
    QStringList out;
    for (const Entry& entry : Entries(nativeFolder)) {
        if (!Matches(entry.shown, pattern)) continue;
        struct stat st;
        if (!StatOf(base + entry.native, st)) continue;
        if (dirs ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)) out << entry.shown;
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
    // Qt gets the text: whether it names a file at all is decided here, as for every other call.
    return !Encoded(p).isEmpty() && QDir().mkpath(p) && IsDir(p);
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
    const int fd = S_ISDIR(st.st_mode) ? -1 : ::open(Encoded(p).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw RuntimeError(ErrPathAccess);
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            throw RuntimeError(ErrPathAccess);
        }
        if (n == 0) break;
        bytes.append(buffer, n);
    }
    ::close(fd);
    return bytes;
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

void WriteAllAtomic(const QString& path, const QByteArray& bytes, const QString& backup) {
    if (path.isEmpty()) throw RuntimeError(ErrBadFileName);
    const QByteArray named = Encoded(Native(path));
    // A path that names no file has no folder either (the empty name's would be the current one).
    if (named.isEmpty()) throw RuntimeError(ErrPathNotFound);
    const QByteArray target = ThroughLinks(named);
    if (target.isEmpty()) throw RuntimeError(ErrPathAccess);
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    struct stat st;
    if (::stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) throw RuntimeError(ErrPathNotFound);
    mode_t mode;
    if (::stat(target.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) throw RuntimeError(ErrPathAccess);
        if (!S_ISREG(st.st_mode)) return WriteInPlace(target, bytes);
        // The write bits are looked at too, so a file marked read-only is kept also for root.
        if ((st.st_mode & 0222) == 0 || ::access(target.constData(), W_OK) != 0)
            throw RuntimeError(ErrPathAccess);
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    NewFile file(folder);
    file.Write(bytes, mode);
    const QByteArray temp = file.Name();
    QByteArray kept;  // the backup made by this write, taken back when the write fails
    if (!backup.isEmpty() && ::access(target.constData(), F_OK) == 0) {
        kept = Encoded(Native(backup));
        int error = Fault(WriteStep::Backup);
        if (!error && ::unlink(kept.constData()) != 0 && errno != ENOENT) error = errno;
        // A link keeps the old bytes without a copy; across file systems they are copied.
        if (!error && ::link(target.constData(), kept.constData()) != 0) {
            if (errno != EXDEV && errno != EPERM && errno != EMLINK) Abandon(temp, errno);
            try {
                WriteAllAtomic(backup, ReadAll(FileNames::Native(target)));
            } catch (const RuntimeError&) {
                ::unlink(temp.constData());
                throw;
            }
        }
        if (error) Abandon(temp, error);
    }
    int error = Fault(WriteStep::Replace);
    if (!error && ::rename(temp.constData(), target.constData()) != 0) error = errno;
    if (error) {
        if (!kept.isEmpty()) ::unlink(kept.constData());
        Abandon(temp, error);
    }
}

void SetWriteFaultHook(std::function<int(WriteStep)> hook) { FaultHook() = std::move(hook); }

QString MakeTempFile(const QString& folder, const QString& prefix) {
    QString base = Native(folder);
    if (!base.isEmpty() && !base.endsWith(u'/')) base += u'/';
    const QString name = base + prefix;
    QByteArray templ = Encoded(name);
    // A name that names no file has no folder to make one in; "XXXXXX" alone would make it here.
    if (templ.isEmpty() && !name.isEmpty()) throw RuntimeError(ErrPathNotFound);
    templ += "XXXXXX";
    int fd = ::mkostemp(templ.data(), O_CLOEXEC);
    if (fd < 0) throw RuntimeError(errno == ENOENT || errno == ENOTDIR ? ErrPathNotFound : ErrPathAccess);
    ::close(fd);
    return FileNames::Native(templ);
}

qint64 Size(const QString& path) {
    struct stat st;
    return !path.isEmpty() && StatOf(Native(path), st) ? qint64(st.st_size) : -1;
}

QDateTime Modified(const QString& path) {
    struct stat st;
    if (path.isEmpty() || !StatOf(Native(path), st)) return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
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
