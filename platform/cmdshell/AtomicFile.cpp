// A file written beside its target and renamed over it only when every byte has reached it.
#include "AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AsciiCase.h"

namespace {

// The length of the random part mkstemp puts after the target's name and a dot.
constexpr std::size_t kRandom = 6;

// The target a writer's new file was to be renamed to, or empty for any other name.
std::string TargetOf(std::string_view name) {
    if (name.size() <= 2 + kRandom || name.front() != '.' || name[name.size() - kRandom - 1] != '.')
        return {};
    for (const char c : name.substr(name.size() - kRandom)) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return {};
    }
    return std::string(name.substr(1, name.size() - kRandom - 2));
}

}  // namespace

void AtomicFile::RemoveAbandoned(const std::string& folder, std::string_view ending) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        const std::string target = TargetOf(entry->d_name);
        if (target.empty() || !AsciiCase::EndsWith(target, ending)) continue;
        const int fd = openat(dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        // A writer holds its file locked until it has its name; one that was killed let go of it.
        struct stat info {};
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlinkat(dirfd(dir), entry->d_name, 0);
        close(fd);
    }
    closedir(dir);
}

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)) {
    struct stat info {};
    const bool exists = stat(target_.c_str(), &info) == 0;
    if (exists && S_ISREG(info.st_mode) &&
        ((info.st_mode & 0222) == 0 || access(target_.c_str(), W_OK) != 0)) {
        // A file marked read-only is kept, as the editor keeps it: root's rename would replace it.
        errno_ = EACCES;
        return;
    }
    if (exists && !S_ISREG(info.st_mode)) {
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
