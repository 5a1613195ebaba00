// The instance counter "VOKO File Map": numbers running editors, starting again at 1 once none runs.
#pragma once

#include <QString>
#include <string>

// The 1024-byte block lives in a file; a shared lock on a second file, held for the life of each
// instance, tells a starting instance whether any other still runs. The kernel drops both locks when
// a process ends, also by a crash, so a stale block never outlives its last holder.
class InstanceCounter {
public:
    static constexpr int kBlockSize = 1024;

    // folder: where the block and its lock live; empty means DefaultFolder().
    explicit InstanceCounter(const QString& folder = {});
    ~InstanceCounter();
    InstanceCounter(const InstanceCounter&) = delete;
    InstanceCounter& operator=(const InstanceCounter&) = delete;

    // Opens the block (holding it until Close), advances its count and returns the new number.
    // When the block cannot be used at all the process id stands in, so the number still differs
    // from every other running instance's.
    int Increment();
    // Releases the block; once no instance holds it, the next Increment anywhere gives 1.
    void Close();

    // The per-user runtime folder (or, without one, the user's cache folder) followed by "/voko".
    static QString DefaultFolder();
    // Reads the block's text, writes the advanced count back into it and returns the new number.
    static int Advance(char* block);

private:
    std::string blockPath_;
    std::string alivePath_;
    std::string folder_;
    int aliveFd_ = -1;
};
