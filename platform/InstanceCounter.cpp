// The instance counter "VOKO File Map" on flock'ed files.
#include "InstanceCounter.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kKey[] = "EXEC_COUNT";
constexpr int kKeyLength = 10;

// Increment runs at the very start of the editor and in forked test children, so it keeps to plain
// system calls and stack buffers.
bool Lock(int fd, int operation) {
    while (flock(fd, operation) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

// A folder only this user can enter, so no one else can plant the block or hold its locks.
bool MakeOwnFolder(const char* path) {
    if (mkdir(path, 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (lstat(path, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
    if ((st.st_mode & 077) != 0 && chmod(path, 0700) != 0) return false;
    return true;
}

// The leading decimal number of text (sign, digits, fraction), 0 when it has none.
double LeadingNumber(const char* text, int length) {
    int i = 0;
    double sign = 1;
    if (i < length && (text[i] == '+' || text[i] == '-')) sign = text[i++] == '-' ? -1 : 1;
    double value = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
    if (i < length && text[i] == '.') {
        double scale = 0.1;
        for (++i; i < length && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10) {
            value += (text[i] - '0') * scale;
        }
    }
    return sign * value;
}

}  // namespace

InstanceCounter::InstanceCounter(const QString& folder) {
    const QString dir = folder.isEmpty() ? DefaultFolder() : folder;
    folder_ = QFile::encodeName(dir).toStdString();
    blockPath_ = folder_ + "/voko-file-map";
    alivePath_ = folder_ + "/voko-file-map.alive";
}

InstanceCounter::~InstanceCounter() { Close(); }

QString InstanceCounter::DefaultFolder() {
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QDir(base).exists()) {
        base = qEnvironmentVariable("XDG_CACHE_HOME");
        if (base.isEmpty()) base = QDir::homePath() + "/.cache";
        QDir().mkpath(base);
    }
    return base + "/voko";
}

int InstanceCounter::Advance(char* block) {
    int n = 1;
    if (std::memcmp(block + 2, kKey, kKeyLength) == 0) {
        int length = static_cast<unsigned char>(block[0]) | (static_cast<signed char>(block[1]) << 8);
        length = std::max(0, std::min(length, kBlockSize - 2));
        const char* text = block + 2;
        const char* equals = static_cast<const char*>(std::memchr(text, '=', length));
        double next = 1;
        if (equals) next = LeadingNumber(equals + 1, static_cast<int>(text + length - equals - 1)) + 1;
        next = std::nearbyint(next);  // half to even, the default rounding mode
        // A block spoilt beyond a usable number starts the count again rather than stopping start-up.
        n = next >= 1 && next <= 2147483647.0 ? static_cast<int>(next) : 1;
    }
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%s=%d", kKey, n);
    block[0] = static_cast<char>(length & 0xff);
    block[1] = static_cast<char>(length >> 8);
    std::memcpy(block + 2, text, length);
    return n;
}

int InstanceCounter::Increment() {
    if (!MakeOwnFolder(folder_.c_str())) return static_cast<int>(getpid());
    const int blockFd = open(blockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (blockFd < 0) return static_cast<int>(getpid());
    int n = static_cast<int>(getpid());
    if (Lock(blockFd, LOCK_EX)) {
        bool ok = true;
        if (aliveFd_ < 0) {
            // O_CLOEXEC: a child that outlives the editor must not keep the block alive.
            aliveFd_ = open(alivePath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            ok = aliveFd_ >= 0;
            // Taking the exclusive lock means no one else holds the block: it starts as new.
            if (ok && flock(aliveFd_, LOCK_EX | LOCK_NB) == 0) ok = ftruncate(blockFd, 0) == 0;
            // Other starters wait on blockFd, so turning the lock shared cannot race with them.
            ok = ok && Lock(aliveFd_, LOCK_SH);
            if (!ok) Close();
        }
        char block[kBlockSize] = {};
        if (ok) {
            ssize_t got = 0;
            while ((got = pread(blockFd, block, kBlockSize, 0)) < 0 && errno == EINTR) {
            }
            ok = got >= 0;
        }
        if (ok) {
            const int next = Advance(block);
            if (pwrite(blockFd, block, kBlockSize, 0) == kBlockSize) n = next;
        }
    }
    close(blockFd);  // also drops the exclusive lock
    return n;
}

void InstanceCounter::Close() {
    if (aliveFd_ >= 0) close(aliveFd_);
    aliveFd_ = -1;
}
