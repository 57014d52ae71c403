#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "calclib/intake/mvparameter.h"
#include "calclib/intake/framepool.h"

namespace framepool_test {

namespace {

VMvParameter Frame(int32_t number)
{
    VMvParameter f;
    f.frameNumber = number;
    f.absCoord = number * 0.25;
    f.level.value = static_cast<float>(number);
    f.markers[3] = number;
    return f;
}

}  // namespace

// A record let go leaves its block to the next record, which is a whole copy
// of its own frame (nothing of the record before shows through).
TEST(FramePool, NextRecordTakesTheBlockLetGoAndIsItsFrameOnly)
{
    VFramePool pool(4);
    std::shared_ptr<VMvParameter> first = pool.Make(Frame(7));
    first->computedFlag = true;
    first->markers[5] = 1;
    const VMvParameter* block = first.get();
    first.reset();
    EXPECT_EQ(pool.GetKeptCount(), 1u);

    const std::shared_ptr<VMvParameter> second = pool.Make(Frame(8));
    EXPECT_EQ(second.get(), block);
    EXPECT_EQ(pool.GetKeptCount(), 0u);
    EXPECT_EQ(second->frameNumber, 8);
    EXPECT_EQ(second->absCoord, 2.0);
    EXPECT_EQ(second->level.value, 8.0f);
    EXPECT_FALSE(second->computedFlag);
    EXPECT_EQ(second->markers, (std::map<std::int32_t, std::int64_t>{{3, 8}}));
}

// No more blocks kept than the bound: the rest go back to the heap.
TEST(FramePool, KeepsAtMostItsBound)
{
    VFramePool pool(3);
    std::vector<std::shared_ptr<VMvParameter>> held;
    for (int i = 0; i < 5; ++i)
        held.push_back(pool.Make(Frame(i)));
    held.resize(1);
    EXPECT_EQ(pool.GetKeptCount(), 3u);
    held.clear();
    EXPECT_EQ(pool.GetKeptCount(), 3u);
}

// The maker takes the blocks let go over all at once; those it has not used
// yet count against the bound, and it uses them before any new one.
TEST(FramePool, BlocksTakenOverByTheMakerCountAgainstTheBound)
{
    VFramePool pool(3);
    std::vector<std::shared_ptr<VMvParameter>> held;
    for (int i = 0; i < 6; ++i)
        held.push_back(pool.Make(Frame(i)));
    std::vector<const VMvParameter*> blocks;
    for (int i = 0; i < 3; ++i)
        blocks.push_back(held[static_cast<std::size_t>(i)].get());
    held.erase(held.begin(), held.begin() + 3);
    EXPECT_EQ(pool.GetKeptCount(), 3u);
    std::shared_ptr<VMvParameter> made = pool.Make(Frame(10));
    EXPECT_EQ(pool.GetKeptCount(), 2u);
    held.clear();
    EXPECT_EQ(pool.GetKeptCount(), 3u);
    // The next records take the blocks taken over first.
    const std::shared_ptr<VMvParameter> second = pool.Make(Frame(11));
    const std::shared_ptr<VMvParameter> third = pool.Make(Frame(12));
    for (const VMvParameter* r : {made.get(), second.get(), third.get()})
        EXPECT_NE(std::find(blocks.begin(), blocks.end(), r), blocks.end());
    EXPECT_EQ(pool.GetKeptCount(), 1u);
    EXPECT_EQ(third->frameNumber, 12);
}

// Records outlive their pool and may be let go on another thread; both the
// memory checks and the thread checks of the test builds watch this.
TEST(FramePool, RecordsOutliveThePoolAndGoOnAnyThread)
{
    std::vector<std::shared_ptr<VMvParameter>> held;
    {
        VFramePool pool(2);
        for (int i = 0; i < 4; ++i)
            held.push_back(pool.Make(Frame(i)));
        std::thread other([moved = std::vector<std::shared_ptr<VMvParameter>>(held.begin(), held.begin() + 2)]() mutable {
            moved.clear();
        });
        held.erase(held.begin(), held.begin() + 2);
        other.join();
        EXPECT_EQ(pool.GetKeptCount(), 2u);
        const std::shared_ptr<VMvParameter> reused = pool.Make(Frame(9));
        EXPECT_EQ(reused->frameNumber, 9);
    }
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0]->frameNumber, 2);
    EXPECT_EQ(held[1]->markers.at(3), 3);
    held.clear();
}

}  // namespace framepool_test
