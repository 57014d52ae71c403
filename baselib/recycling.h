#pragma once

// An allocator that keeps the small blocks it is given back and hands them
// out again, so that a stage making and dropping records at every point
// (waves, extrema, queue chunks, tree nodes) stops calling the heap once it
// has reached its steady state.
//
// Blocks up to kMaxSize bytes are kept in free lists by size class (16-byte
// steps), one set of lists per thread: a block goes to the list of the
// thread that frees it, so no lock is taken and a record made on one thread
// and dropped on another is still fine. Each list keeps at most kMaxKept
// bytes; beyond that, and for larger requests, the heap serves directly.
// A thread's lists are released when it ends.
//
// Errors: std::bad_alloc as from operator new. Threads: any.

#include <cstddef>
#include <new>

namespace recycling_detail {

constexpr std::size_t kStep = 16;
constexpr std::size_t kMaxSize = 1024;
constexpr std::size_t kMaxKept = 256 * 1024;

// A block of the size class (bytes rounded up to kStep); the heap's when the
// class is empty or too large.
void* Take(std::size_t bytes);
// Keeps the block for the next Take of its class, or frees it.
void Give(void* block, std::size_t bytes) noexcept;

}  // namespace recycling_detail

template <class T>
class VRecyclingAllocator {
public:
    using value_type = T;
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned types go to the heap allocator");

    VRecyclingAllocator() noexcept = default;
    template <class U>
    VRecyclingAllocator(const VRecyclingAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(recycling_detail::Take(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { recycling_detail::Give(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const VRecyclingAllocator<U>&) const noexcept
    {
        return true;
    }
};
