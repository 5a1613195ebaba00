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

void* ProgramHeap::Allocate(std::size_t size) {
    if (!base_ || size < smallest_ || size > capacity_ - used_) return nullptr;
    const std::size_t rounded = (size + kAlign - 1) & ~(kAlign - 1);
    if (rounded > capacity_ - used_) return nullptr;
    last_ = used_;
    used_ += rounded;
    return base_ + last_;
}

bool ProgramHeap::Release(void* p) {
    char* c = static_cast<char*>(p);
    if (!base_ || c < base_ || c >= base_ + capacity_) return false;
    if (c == base_ + last_) used_ = last_;
    return true;
}
