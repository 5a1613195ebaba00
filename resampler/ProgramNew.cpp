// The command-line programs' operator new: large blocks (the note-length buffers) from huge pages.
#include <cstdlib>
#include <new>

#include "ProgramHeap.h"

namespace {

// Made on first use (static initialisers allocate too) and never destroyed: blocks may still be
// freed after the static destructors ran.
ProgramHeap& Heap() {
    alignas(ProgramHeap) static unsigned char storage[sizeof(ProgramHeap)];
    static ProgramHeap* heap = new (storage) ProgramHeap(std::size_t(64) << 20, std::size_t(4) << 10);
    return *heap;
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = Heap().Allocate(size)) return p;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
    if (p && !Heap().Release(p)) std::free(p);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
