#pragma once

#include <cstddef>

namespace quil {

// Memory for the list's big arrays. A block of 2 MB or more is asked of the system as huge
// pages where it offers them on request (transparent huge pages): a list of a million rows
// then takes a few hundred page faults to fill instead of a quarter of a million, each of
// which costs more than reading the row. Smaller blocks come from the ordinary heap.
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* block, std::size_t bytes);

template <typename T> struct HugePageAllocator {
    using value_type = T;

    HugePageAllocator() = default;
    template <typename U> HugePageAllocator(const HugePageAllocator<U>& /*other*/) {}

    T* allocate(std::size_t count) { return static_cast<T*>(AllocateLarge(count * sizeof(T))); }
    void deallocate(T* block, std::size_t count) { FreeLarge(block, count * sizeof(T)); }

    template <typename U> bool operator==(const HugePageAllocator<U>& /*other*/) const {
        return true;
    }
};

} // namespace quil
