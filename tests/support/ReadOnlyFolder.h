// A folder that refuses new files and the removal of its files while it lives, also for root.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <utility>

#ifdef QT_CORE_LIB
#include <QString>
#endif

// Mode 0550, and for root (which passes over permissions) the immutable flag where the process may set
// it. Works() says whether it took.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::string path) : path_(std::move(path)) {
        ::chmod(path_.c_str(), 0550);
        if (::geteuid() == 0) immutable_ = SetImmutable(true);
        const std::string probe = path_ + "/.probe";
        works_ = !std::ofstream(probe).is_open();
        if (!works_) ::unlink(probe.c_str());
    }
#ifdef QT_CORE_LIB
    explicit ReadOnlyFolder(const QString& path) : ReadOnlyFolder(path.toStdString()) {}
#endif
    ~ReadOnlyFolder() {
        if (immutable_) SetImmutable(false);
        ::chmod(path_.c_str(), 0700);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool Works() const { return works_; }

private:
    bool SetImmutable(bool on) {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }

    std::string path_;
    bool immutable_ = false;
    bool works_ = false;
};
