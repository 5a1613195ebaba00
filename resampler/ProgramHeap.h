// Large blocks of a command-line program from one region of transparent huge pages.
#pragma once

#include <array>
#include <cstddef>

// On the virtual machines the programs run on, the first touch of each fresh 4 KB page costs some
// 10 us, and a note's buffers span hundreds of them; a 2 MB huge page is faulted in once. The region
// hands blocks out one after the other; a freed block is handed out again for a block of its size (the
// analysis makes the same few sizes frame after frame), the last one also for any size. Not for use
// from several threads.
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
    // True when p lies in the region; its block is then taken back.
    bool Release(void* p);

private:
    void* mapping_ = nullptr;
    std::size_t mapped_ = 0;
    char* base_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t smallest_;
    std::size_t used_ = 0;
    // Where the block handed out last begins (its size in front of it).
    std::size_t last_ = 0;
    // Freed blocks of one size, each holding the next one's address.
    struct Shelf {
        std::size_t size = 0;
        void* first = nullptr;
    };
    std::array<Shelf, 16> shelves_{};
};
