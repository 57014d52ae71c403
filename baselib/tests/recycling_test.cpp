#include "baselib/recycling.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace recycling_test {

// Containers and shared records on the allocator hold what they are given,
// blocks of every size (small ones kept, large ones from the heap) included.
TEST(RecyclingAllocator, ContainersAndSharedRecords)
{
    std::deque<int, VRecyclingAllocator<int>> queue;
    std::multimap<double, double, std::less<double>, VRecyclingAllocator<std::pair<const double, double>>> index;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 5000; ++i) {
            queue.push_back(i);
            index.emplace(i % 17, i);
        }
        long sum = 0;
        while (!queue.empty()) {
            sum += queue.front();
            queue.pop_front();
        }
        EXPECT_EQ(sum, 5000L * 4999 / 2);
        EXPECT_EQ(index.count(3), 294u * (round + 1));  // 3, 20, ..., 4984
    }
    auto big = std::allocate_shared<std::array<char, 4000>>(VRecyclingAllocator<std::array<char, 4000>>());
    big->fill('x');
    EXPECT_EQ((*big)[3999], 'x');
}

// Without the address checker the block given back is the next one taken
// of its size; under it every block is the heap's, so that a use after free
// is still found.
TEST(RecyclingAllocator, GivenBackIsTakenAgain)
{
    VRecyclingAllocator<std::array<char, 40>> allocator;
    auto* first = allocator.allocate(1);
    allocator.deallocate(first, 1);
    auto* second = allocator.allocate(1);
#if defined(__SANITIZE_ADDRESS__)
    SUCCEED();
#else
    EXPECT_EQ(first, second);
#endif
    allocator.deallocate(second, 1);
}

// A record made on one thread may be dropped on another, and a thread that
// ends releases what it kept.
TEST(RecyclingAllocator, RecordsCrossThreads)
{
    std::vector<std::shared_ptr<std::vector<int>>> made;
    std::thread maker([&] {
        for (int i = 0; i < 1000; ++i)
            made.push_back(std::allocate_shared<std::vector<int>>(VRecyclingAllocator<std::vector<int>>(), 3, i));
    });
    maker.join();
    std::thread dropper([&] {
        for (std::size_t i = 0; i < made.size(); ++i)
            EXPECT_EQ((*made[i])[2], static_cast<int>(i));
        made.clear();
    });
    dropper.join();
    EXPECT_TRUE(made.empty());
}

}  // namespace recycling_test
