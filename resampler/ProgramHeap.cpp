// Large blocks of a command-line program from one region of transparent huge pages.
#include "ProgramHeap.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kAlign = 64;

}  // namespace

ProgramHeap::ProgramHeap(std::size_t capacity, std::size_t smallest) : smallest_(smallest) {
    capacity = (capacity + kHugePage - 1) & ~(kHugePage - 1);
    // One huge page more, so the region can start on a huge-page boundary. Nothing is committed
    // until touched.
    void* p = mmap(nullptr, capacity + kHugePage, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return;
    mapping_ = p;
    mapped_ = capacity + kHugePage;
    const auto at = (reinterpret_cast<std::uintptr_t>(p) + kHugePage - 1) & ~(kHugePage - 1);
    base_ = reinterpret_cast<char*>(at);
    capacity_ = capacity;
    // Without huge pages (not enabled, none free) the region still works with small ones.
#ifdef MADV_HUGEPAGE
    madvise(base_, capacity_, MADV_HUGEPAGE);
#endif
}

ProgramHeap::~ProgramHeap() {
    if (mapping_) munmap(mapping_, mapped_);
}

// Each block has kAlign bytes in front holding its size, rounded up to kAlign.
void* ProgramHeap::Allocate(std::size_t size) {
    if (!base_ || size < smallest_ || size > capacity_) return nullptr;
    const std::size_t rounded = (size + kAlign - 1) & ~(kAlign - 1);
    for (Shelf& shelf : shelves_) {
        if (shelf.size == rounded && shelf.first) {
            void* block = shelf.first;
            shelf.first = *static_cast<void**>(block);
            return block;
        }
    }
    if (rounded + kAlign > capacity_ - used_) return nullptr;
    *reinterpret_cast<std::size_t*>(base_ + used_) = rounded;
    last_ = used_;
    used_ += rounded + kAlign;
    return base_ + last_ + kAlign;
}

bool ProgramHeap::Release(void* p) {
    char* block = static_cast<char*>(p);
    if (!base_ || block < base_ || block >= base_ + capacity_) return false;
    const std::size_t size = *reinterpret_cast<const std::size_t*>(block - kAlign);
    if (block == base_ + last_ + kAlign && used_ == last_ + kAlign + size) {
        used_ = last_;
        return true;
    }
    Shelf* shelf = nullptr;
    for (Shelf& s : shelves_) {
        if (s.size == size || (!shelf && !s.first)) shelf = &s;
        if (s.size == size) break;
    }
    // With every shelf taken by other sizes the block stays unused until the run ends.
    if (shelf) {
        shelf->size = size;
        *reinterpret_cast<void**>(block) = shelf->first;
        shelf->first = block;
    }
    return true;
}
