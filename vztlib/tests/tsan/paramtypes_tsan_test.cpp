/*
 * Six threads wait on a shared flag, then each looks up every code from -1 through 266, checking
 * that a nonzero block type maps back to its code and that every name is non-empty; each thread
 * counts failures in its own slot.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "vztlib/paramtypes.h"

namespace paramtypes_tsan_test {

namespace {

TEST(ParameterTypeRegistryThreads, ConcurrentLookupsWithoutLocks)
{
    constexpr int kThreads = 6;
    std::atomic<bool> go{false};
    // One slot per thread, so no two threads write the same counter.
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            // Spinning until go is set makes the threads start their lookups together, so they
            // overlap.
            while (!go.load())
                std::this_thread::yield();
            for (int code = -1; code <= 266; ++code) {
                const int block = GetParameterBlockType(code);
                // A block type of 0 skips the round-trip check.
                if (block != 0 && GetParameterByBlockType(block) != code)
                    ++mismatches[i];
                if (std::wstring(GetParameterName(code)).empty())
                    ++mismatches[i];
            }
        });
    go = true;
    for (auto& t : threads)
        t.join();
    for (int m : mismatches)
        EXPECT_EQ(m, 0);
}

}  // namespace

}  // namespace paramtypes_tsan_test
