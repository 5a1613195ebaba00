// A file written beside its target and renamed over it only when every byte has reached it.
#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)) {
    struct stat info {};
    if (stat(target_.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        fd_ = open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    } else {
        const std::size_t slash = target_.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
        // A clean-up deletes such a file when no writer holds its lock, as a killed writer left it: the
        // lock is held until the file has its name, and a file deleted before it was taken is made anew.
        for (int attempt = 0; attempt < 16; ++attempt) {
            temp_ = folder + "." + name + ".XXXXXX";
            fd_ = mkostemp(temp_.data(), O_CLOEXEC);
            if (fd_ < 0) {
                temp_.clear();
                break;
            }
            struct stat held {};
            if (flock(fd_, LOCK_EX) != 0) break;  // a file system without locks: written unheld
            if (fstat(fd_, &held) == 0 && held.st_nlink > 0) {
                lock_ = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
                break;
            }
            close(fd_);
            fd_ = -1;
            temp_.clear();
        }
    }
    if (fd_ < 0) errno_ = errno != 0 ? errno : EEXIST;
}

AtomicFile::~AtomicFile() {
    if (fd_ >= 0) close(fd_);
    if (!temp_.empty()) unlink(temp_.c_str());
    if (lock_ >= 0) close(lock_);
}

bool AtomicFile::Write(std::string_view bytes) {
    while (errno_ == 0 && !bytes.empty()) {
        const ssize_t n = write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            errno_ = n < 0 ? errno : EIO;
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return errno_ == 0;
}

bool AtomicFile::Commit(std::string& error) {
    if (errno_ == 0 && !temp_.empty()) {
        struct stat info {};
        mode_t mode;
        if (stat(target_.c_str(), &info) == 0) {
            mode = info.st_mode & 07777;
        } else {
            const mode_t mask = umask(0);
            umask(mask);
            mode = 0666 & ~mask;
        }
        if (fchmod(fd_, mode) != 0) errno_ = errno;
    }
    if (fd_ >= 0 && close(fd_) != 0 && errno_ == 0) errno_ = errno;
    fd_ = -1;
    if (errno_ == 0 && !temp_.empty()) {
        if (rename(temp_.c_str(), target_.c_str()) != 0) {
            errno_ = errno;
        } else {
            temp_.clear();
        }
    }
    if (lock_ >= 0) close(lock_);
    lock_ = -1;
    if (errno_ != 0) error = "cannot write " + target_ + ": " + std::strerror(errno_);
    return errno_ == 0;
}
