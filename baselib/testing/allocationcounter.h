#pragma once

#include <gtest/gtest.h>

#include <string>

#include "baselib/testing/countingnew.h"

// Counts the allocations of the calling thread, so that a test can show that
// the code it runs allocates nothing. Include this header in exactly one
// source file of a test program: it replaces the program's global
// operator new and delete.

namespace testing_support {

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
    const uint64_t totalBefore = allocationTotal.load();
    // One asked for by the program's own code (a call, which the compiler
    // may not leave out as it may an unused new-expression), one without
    // exceptions, one inside the compiled standard library.
    void* own = ::operator new(sizeof(long));
    void* nothrow = ::operator new(sizeof(long), std::nothrow);
    std::wstring grown;
    grown.reserve(1000);
    const long counted = CountAllocations() - before;
    const uint64_t countedInAll = allocationTotal.load() - totalBefore;
    ::operator delete(nothrow, std::nothrow);
    ::operator delete(own);
    EXPECT_EQ(counted, 3) << "the replaced operator new does not count in this program";
    // Other threads may allocate meanwhile: the total counts at least these.
    EXPECT_GE(countedInAll, 3u);
    EXPECT_GE(grown.capacity(), 1000u);
}

}  // namespace testing_support
