#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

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

// Every program that counts allocations runs this: a counter that stopped
// counting would let each "allocates nothing" check pass whatever the code
// under test does.
TEST(AllocationCounter, CountsTheAllocationsOfThisThread)
{
    const long before = CountAllocations();
    // One asked for by the program's own code (a call, which the compiler
    // may not leave out as it may an unused new-expression), one inside the
    // compiled standard library.
    void* own = ::operator new(sizeof(long));
    std::wstring grown;
    grown.reserve(1000);
    const long counted = CountAllocations() - before;
    ::operator delete(own);
    EXPECT_EQ(counted, 2) << "the replaced operator new does not count in this program";
    EXPECT_GE(grown.capacity(), 1000u);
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
