#pragma once

#include <cstdlib>
#include <new>

// Counts the allocations of the calling thread, so that a test can show that
// the code it runs allocates nothing. Include this header in exactly one
// source file of a test program: it replaces the program's global
// operator new and delete.

namespace testing_support {

inline thread_local long allocationCount = 0;

// The number of allocations this thread has made so far.
inline long CountAllocations()
{
    return allocationCount;
}

}  // namespace testing_support

// The compiler takes the replaced pair for a mismatch once it inlines them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    ++testing_support::allocationCount;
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
// the same pair, or the sanitizer sees a mismatch.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    ++testing_support::allocationCount;
    return std::malloc(size ? size : 1);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

#pragma GCC diagnostic pop
