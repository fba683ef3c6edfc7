/*
 * Splits requests at 2 MB: smaller ones use operator new, and larger ones use aligned_alloc on 2
 * MB boundaries. FreeLarge therefore needs the same byte count to release each block the matching
 * way.
 */
#include "HugePageAllocator.h"

#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace quil {
namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

std::size_t Rounded(std::size_t bytes) {
    // aligned_alloc needs a multiple of the alignment: 3 MB becomes (3 + 2 - 1) / 2 * 2 = 4 MB.
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

} // namespace

void* AllocateLarge(std::size_t bytes) {
    if (bytes < kHugePage)
        return ::operator new(bytes);
    void* block = std::aligned_alloc(kHugePage, Rounded(bytes));
    if (!block)
        throw std::bad_alloc();
    // Only a request: without huge pages the block is ordinary memory.
    madvise(block, Rounded(bytes), MADV_HUGEPAGE);
    return block;
}

void FreeLarge(void* block, std::size_t bytes) {
    if (bytes < kHugePage)
        ::operator delete(block);
    else
        std::free(block);
}

} // namespace quil
