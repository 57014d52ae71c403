#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "baselib/datatree.h"

namespace datatree_tsan_test {

namespace {

// A tree shared read-only: readers walking it in different orders each find
// every value (the look-up remembers where it found the last name).
TEST(DataTreeThreads, SharedReadersFindEveryName)
{
    constexpr int kNames = 2000;
    VDataTree tree;
    for (int i = 0; i < kNames; ++i)
        tree.SetInt64(L"item." + std::to_wstring(i), i);

    constexpr int kThreads = 4;
    std::atomic<bool> go{false};
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            while (!go.load())
                std::this_thread::yield();
            for (int round = 0; round < 5; ++round)
                for (int k = 0; k < kNames; ++k) {
                    const int i = t % 2 == 0 ? k : kNames - 1 - k;
                    if (tree.GetInt64(L"item." + std::to_wstring(i), -1) != i)
                        ++wrong[t];
                }
        });
    go = true;
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(wrong[t], 0) << "reader " << t;
}

}  // namespace

}  // namespace datatree_tsan_test
