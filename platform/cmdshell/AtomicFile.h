// A file written beside its target and renamed over it only when every byte has reached it.
#pragma once

#include <string>
#include <string_view>

class AtomicFile {
public:
    // Opens a new hidden file in target's folder, locked (flock) until it is renamed or removed, so a
    // clean-up can tell it from one that a killed writer left. A target that exists and is not a regular file
    // (a device such as /dev/null) is written directly instead, as nothing can be renamed over it. A regular
    // target without write bits, or one this process may not write, is refused (also for root): nothing
    // is written and Commit fails.
    explicit AtomicFile(std::string target);
    ~AtomicFile();  // removes the new file unless committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool Write(std::string_view bytes);
    // Closes the new file and renames it over the target; the target keeps its permissions (a new one
    // gets those of any new file). False with a reason when any step failed; the target is untouched then.
    bool Commit(std::string& error);

    // Deletes the new files that killed writers left in folder (empty: the current one) for targets whose
    // name ends with ending (letter case ignored); those a running writer holds stay.
    static void RemoveAbandoned(const std::string& folder, std::string_view ending);

private:
    std::string target_;
    std::string temp_;  // empty when writing the target directly
    int fd_ = -1;
    int lock_ = -1;  // holds the new file's lock from its making until it has its name
    int errno_ = 0;  // the first failure
};
