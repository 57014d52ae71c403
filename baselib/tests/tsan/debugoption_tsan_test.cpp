/*
 * Releases eight threads together so each makes the first call to MEAN_PROFILE_BASE::Instance at
 * nearly the same moment. Every thread must get the same object, with its value already 60 when
 * read.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "baselib/debugoption.h"

namespace debugoption_tsan_test {

namespace {

TEST(TuningOptionsThreads, ConcurrentFirstUseBuildsOneObject)
{
    constexpr int kThreads = 8;
    std::atomic<bool> go{false};
    std::vector<const MEAN_PROFILE_BASE*> seen(kThreads, nullptr);
    std::vector<double> values(kThreads, 0.0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            // Spinning until the flag is raised makes the first calls overlap instead of running
            // one after another.
            while (!go.load())
                std::this_thread::yield();
            const MEAN_PROFILE_BASE& option = MEAN_PROFILE_BASE::Instance();
            seen[i] = &option;
            values[i] = option.value;  // read without a lock
        });
    go = true;
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(seen[i], seen[0]);
        EXPECT_EQ(values[i], 60.0);
    }
}

}  // namespace

}  // namespace debugoption_tsan_test
