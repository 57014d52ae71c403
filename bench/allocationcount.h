#pragma once

// Counts the allocations of the program: include in exactly one source file
// of a benchmark, which then reads AllocationCount() before and after the
// work it measures.

#include <cstdint>

#include "baselib/testing/countingnew.h"

namespace {

[[maybe_unused]] uint64_t AllocationCount()
{
    return testing_support::allocationTotal.load(std::memory_order_relaxed);
}

// Those of the calling thread alone, for work measured beside other threads.
[[maybe_unused]] uint64_t ThreadAllocationCount()
{
    return static_cast<uint64_t>(testing_support::allocationCount);
}

}  // namespace
