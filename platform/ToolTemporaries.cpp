// The hidden files the tools write beside their targets, and the clean-up of those killed tools left.
#include "ToolTemporaries.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileNames.h"
#include "Fs.h"

namespace ToolTemporaries {

namespace {

// The name a tool's temporary file was to be renamed to; empty for any other name.
QString TemporaryTarget(const QString& name) {
    constexpr qsizetype kTail = 7;
    if (name.size() <= 1 + kTail || !name.startsWith(u'.') || name[name.size() - kTail] != u'.') return {};
    return name.mid(1, name.size() - 1 - kTail);
}

// Deletes a tool's temporary file unless a tool is still writing it.
void DropIfStale(const QString& path) {
    const int fd = ::open(FileNames::ForSystem(Fs::Native(path)).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        Fs::Remove(path);
    ::close(fd);
}

}  // namespace

void DropStale(const QString& folder, const QString& pattern) {
    if (folder.isEmpty()) return;
    for (const QString& name : Fs::List(folder, QStringLiteral(".*"))) {
        const QString target = TemporaryTarget(name);
        if (!target.isEmpty() && Fs::Matches(target, pattern)) DropIfStale(folder + u'\\' + name);
    }
}

}  // namespace ToolTemporaries
