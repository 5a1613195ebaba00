// Mixing into and appending to the data part, and keeping its header current.
#include "PartFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr int kRate = 44100;
// A WAV file's sizes are 32-bit: the RIFF size (36 + data bytes) must fit.
constexpr int64_t kMaxDataBytes = 0xFFFFFFFFLL - 36;

void PutLe(unsigned char* p, uint32_t value, int n) {
    for (int i = 0; i < n; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Moves size bytes with io(bytes done so far), which reads or writes the rest; false on an error or
// at the end of the file.
template <typename Io>
bool Whole(size_t size, Io io) {
    size_t done = 0;
    while (done < size) {
        const ssize_t moved = io(done);
        if (moved < 0 && errno == EINTR) continue;
        if (moved <= 0) return false;
        done += static_cast<size_t>(moved);
    }
    return true;
}

std::string Reason(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

PartFiles::~PartFiles() {
    if (fd_ >= 0) close(fd_);
}

bool PartFiles::Open(const std::string& headerPath, const std::string& dataPath, std::string& error) {
    headerPath_ = headerPath;
    dataPath_ = dataPath;
    fd_ = open(dataPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        error = Reason("cannot open", dataPath);
        return false;
    }
    if (flock(fd_, LOCK_EX) != 0) {
        error = Reason("cannot lock", dataPath);
        return false;
    }
    struct stat info {};
    if (fstat(fd_, &info) != 0) {
        error = Reason("cannot read", dataPath);
        return false;
    }
    samples_ = info.st_size / 2;
    // A stray odd byte would shift every later sample by half a sample.
    if (info.st_size % 2 != 0 && ftruncate(fd_, samples_ * 2) != 0) {
        error = Reason("cannot write", dataPath);
        return false;
    }
    return true;
}

bool PartFiles::Fits(int64_t end, std::string& error) const {
    if (end * 2 <= kMaxDataBytes) return true;
    error = "the output would exceed the size of a WAV file";
    return false;
}

bool PartFiles::FillGap(int64_t start, std::string& error) {
    if (start <= samples_) return true;
    // A file grown past its end reads as zeros there.
    if (ftruncate(fd_, start * 2) != 0) {
        error = Reason("cannot write", dataPath_);
        return false;
    }
    return true;
}

bool PartFiles::ReadExisting(int64_t at, unsigned char* bytes, size_t n, std::string& error) const {
    const size_t old = static_cast<size_t>(std::clamp<int64_t>(samples_ - at, 0, static_cast<int64_t>(n)));
    if (!Whole(old * 2,
               [&](size_t done) { return pread(fd_, bytes + done, old * 2 - done, at * 2 + done); })) {
        error = Reason("cannot read", dataPath_);
        return false;
    }
    std::memset(bytes + old * 2, 0, (n - old) * 2);
    return true;
}

bool PartFiles::Write(int64_t at, const unsigned char* bytes, size_t n, std::string& error) {
    if (!Whole(n * 2, [&](size_t done) { return pwrite(fd_, bytes + done, n * 2 - done, at * 2 + done); })) {
        error = Reason("cannot write", dataPath_);
        return false;
    }
    return true;
}

bool PartFiles::WriteHeader(std::string& error) const {
    unsigned char h[44];
    uint32_t dataBytes = static_cast<uint32_t>(samples_ * 2);
    std::memcpy(h, "RIFF", 4);
    PutLe(h + 4, 36 + dataBytes, 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    PutLe(h + 16, 16, 4);
    PutLe(h + 20, 1, 2);  // PCM
    PutLe(h + 22, 1, 2);  // mono
    PutLe(h + 24, kRate, 4);
    PutLe(h + 28, kRate * 2, 4);
    PutLe(h + 32, 2, 2);
    PutLe(h + 34, 16, 2);
    std::memcpy(h + 36, "data", 4);
    PutLe(h + 40, dataBytes, 4);
    // Written over in place rather than emptied first: a file emptied and written again is flushed to
    // the disk on close by some file systems, once per note.
    int fd = open(headerPath_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = Reason("cannot write", headerPath_);
        return false;
    }
    struct stat info {};
    bool ok = pwrite(fd, h, sizeof h, 0) == static_cast<ssize_t>(sizeof h) && fstat(fd, &info) == 0 &&
              (info.st_size == sizeof h || ftruncate(fd, sizeof h) == 0);
    if (!ok) error = Reason("cannot write", headerPath_);
    if (close(fd) != 0 && ok) {
        error = Reason("cannot write", headerPath_);
        ok = false;
    }
    return ok;
}
