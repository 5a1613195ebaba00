// Large blocks of a command-line program from one region of transparent huge pages.
#pragma once

#include <cstddef>

// On the virtual machines the programs run on, the first touch of each fresh 4 KB page costs some
// 10 us, and a note's buffers span hundreds of them; a 2 MB huge page is faulted in once. The region
// hands blocks out one after the other and takes back only the last: a run makes a handful of large
// blocks and ends soon after. Not for use from several threads.
class ProgramHeap {
public:
    // Reserves `capacity` bytes (whole huge pages); blocks smaller than `smallest` are left to malloc.
    ProgramHeap(std::size_t capacity, std::size_t smallest);
    ~ProgramHeap();
    ProgramHeap(const ProgramHeap&) = delete;
    ProgramHeap& operator=(const ProgramHeap&) = delete;

    // A block of `size` bytes aligned to 64, or nullptr when it is small, the region is full or could
    // not be reserved.
    void* Allocate(std::size_t size);
    // True when p lies in the region; the last block handed out is then taken back.
    bool Release(void* p);

private:
    void* mapping_ = nullptr;
    std::size_t mapped_ = 0;
    char* base_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t smallest_;
    std::size_t used_ = 0;
    std::size_t last_ = 0;
};
