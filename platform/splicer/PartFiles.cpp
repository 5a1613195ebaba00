// Mixing into and appending to the data part, and keeping its header current.
#include "PartFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int64_t kBlock = 65536;
// A WAV file's sizes are 32-bit: the RIFF size (36 + data bytes) must fit.
constexpr int64_t kMaxDataBytes = 0xFFFFFFFFLL - 36;

void PutLe(unsigned char* p, uint32_t value, int n) {
    for (int i = 0; i < n; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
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

bool PartFiles::Write(int64_t position, const int16_t* samples, size_t n, std::string& error) {
    std::vector<unsigned char> bytes(n * 2);
    for (size_t i = 0; i < n; ++i) PutLe(&bytes[i * 2], static_cast<uint16_t>(samples[i]), 2);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = pwrite(fd_, bytes.data() + done, bytes.size() - done, position * 2 + done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            error = Reason("cannot write", dataPath_);
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    return true;
}

bool PartFiles::Place(int64_t start, int64_t count, const std::function<double(int64_t)>& sampleAt,
                      std::string& error) {
    int64_t end = std::max(samples_, start + count);
    if (end * 2 > kMaxDataBytes) {
        error = "the output would exceed the size of a WAV file";
        return false;
    }
    std::vector<int16_t> block;
    for (int64_t at = samples_; at < start; at += kBlock) {
        block.assign(static_cast<size_t>(std::min(kBlock, start - at)), 0);
        if (!Write(at, block.data(), block.size(), error)) return false;
    }
    std::vector<unsigned char> existing;
    for (int64_t at = std::max<int64_t>(start, 0); at < start + count; at += kBlock) {
        size_t n = static_cast<size_t>(std::min(kBlock, start + count - at));
        block.assign(n, 0);
        size_t old = static_cast<size_t>(std::clamp<int64_t>(samples_ - at, 0, static_cast<int64_t>(n)));
        if (old > 0) {
            existing.assign(old * 2, 0);
            ssize_t got = pread(fd_, existing.data(), existing.size(), at * 2);
            if (got != static_cast<ssize_t>(existing.size())) {
                error = Reason("cannot read", dataPath_);
                return false;
            }
            for (size_t i = 0; i < old; ++i) {
                block[i] = static_cast<int16_t>(existing[i * 2] | (existing[i * 2 + 1] << 8));
            }
        }
        for (size_t i = 0; i < n; ++i) {
            double mixed = std::round(block[i] + sampleAt(at + static_cast<int64_t>(i) - start));
            if (std::isnan(mixed)) mixed = block[i];
            block[i] = static_cast<int16_t>(std::clamp(mixed, -32768.0, 32767.0));
        }
        if (!Write(at, block.data(), n, error)) return false;
    }
    samples_ = end;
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
    int fd = open(headerPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = Reason("cannot write", headerPath_);
        return false;
    }
    bool ok = write(fd, h, sizeof h) == static_cast<ssize_t>(sizeof h);
    if (!ok) error = Reason("cannot write", headerPath_);
    if (close(fd) != 0 && ok) {
        error = Reason("cannot write", headerPath_);
        ok = false;
    }
    return ok;
}
