// A folder that refuses new files and the removal of its files while it lives, also for root.
#pragma once

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>

#ifdef QT_CORE_LIB
#include <QString>
#endif

// Mode 0550. Root passes over that mode only through CAP_DAC_OVERRIDE, so while the folder lives the
// calling thread sets that capability aside (it stays permitted and comes back at the end); root then
// meets the mode as the folder's owner, as any user does. No immutable flag, so it needs no capability
// of its own. Works() says whether the folder refuses a new file; Missing() names what let it through.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::string path) : path_(std::move(path)) {
        if (::chmod(path_.c_str(), 0550) != 0) {
            missing_ = "mode 0550 could not be set on " + path_ + ": " + std::strerror(errno);
            return;
        }
        if (!SetOverride(false, overrideDropped_)) {
            missing_ = std::string("CAP_DAC_OVERRIDE could not be set aside: ") + std::strerror(errno);
            return;
        }
        const std::string probe = path_ + "/.probe";
        works_ = !std::ofstream(probe).is_open();
        if (!works_) {
            ::unlink(probe.c_str());
            missing_ = "a file could still be made in " + path_ + " (uid " + std::to_string(::geteuid()) +
                       "): its file system ignores modes, or the folder is not the process's own";
        }
    }
#ifdef QT_CORE_LIB
    explicit ReadOnlyFolder(const QString& path) : ReadOnlyFolder(path.toStdString()) {}
#endif
    ~ReadOnlyFolder() {
        bool unused = false;
        if (overrideDropped_) SetOverride(true, unused);
        ::chmod(path_.c_str(), 0700);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool Works() const { return works_; }
    const std::string& Missing() const { return missing_; }

private:
    // Turns CAP_DAC_OVERRIDE in the thread's effective set on or off; changed says whether it was off
    // before (on) or on before (off), so the end gives back only what the start took.
    static bool SetOverride(bool on, bool& changed) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
        if (::syscall(SYS_capget, &header, data) != 0) return false;
        auto& effective = data[CAP_TO_INDEX(CAP_DAC_OVERRIDE)].effective;
        const std::uint32_t bit = CAP_TO_MASK(CAP_DAC_OVERRIDE);
        changed = ((effective & bit) != 0) != on;
        if (!changed) return true;
        effective = on ? effective | bit : effective & ~bit;
        return ::syscall(SYS_capset, &header, data) == 0;
    }

    std::string path_;
    bool overrideDropped_ = false;
    bool works_ = false;
    std::string missing_;
};
