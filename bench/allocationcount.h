#pragma once

// Counts the allocations of the program: include in exactly one source file
// of a benchmark, which then reads AllocationCount() before and after the
// work it measures.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

std::atomic<uint64_t> g_allocations{0};
// Those of the calling thread alone, for work measured beside other threads.
thread_local uint64_t g_threadAllocations = 0;

[[maybe_unused]] uint64_t AllocationCount()
{
    return g_allocations.load(std::memory_order_relaxed);
}

[[maybe_unused]] uint64_t ThreadAllocationCount()
{
    return g_threadAllocations;
}

}  // namespace

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    ++g_threadAllocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// The replacement new takes its memory from malloc, so free is the matching
// release; the compiler cannot see that pairing and would warn.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop
