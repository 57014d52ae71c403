#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

// Replaces the program's global operator new and delete with a pair that
// counts every allocation, in all and on the calling thread. Include it, or a
// header that includes it, in exactly one source file of a program: the test
// programs through allocationcounter.h, the benchmarks through
// bench/allocationcount.h.

namespace testing_support {

inline std::atomic<uint64_t> allocationTotal{0};
inline thread_local long allocationCount = 0;

inline void CountAllocation()
{
    allocationTotal.fetch_add(1, std::memory_order_relaxed);
    ++allocationCount;
}

}  // namespace testing_support

// The compiler takes the replaced pair for a mismatch once it inlines them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    testing_support::CountAllocation();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

// The nothrow forms (std::stable_sort's buffer among others) must come from
// the same pair, or the sanitizer sees a mismatch, and are counted too.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    testing_support::CountAllocation();
    return std::malloc(size ? size : 1);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

#pragma GCC diagnostic pop
