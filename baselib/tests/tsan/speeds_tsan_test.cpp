#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "baselib/speeds.h"

namespace speeds_tsan_test {

namespace {

VSpeeds MakeSection()
{
    return VSpeeds(VSpeed(120), VSpeed(90), VSpeed(80), VSpeed(200));
}

// Threads copy one set at once, read their copies, change some of them and
// let them go, while the owner reads it: every copy reads the set as it was
// given, the changed ones their change, and the set stays as it was.
TEST(SpeedsThreads, CopiesOfOneSetReadAndChangedOnManyThreads)
{
    const VSpeeds section = MakeSection();
    VSpeeds limited = MakeSection();
    limited.LimitTo(60);

    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::atomic<bool> go{false};
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            while (!go.load())
                std::this_thread::yield();
            for (int round = 0; round < kRounds; ++round) {
                VSpeeds copy = section;
                if (copy.GetMaxSpeed() != VSpeed(200) || copy != section)
                    ++wrong[t];
                if (round % 2 == t % 2) {
                    copy.LimitTo(60);
                    if (copy != limited)
                        ++wrong[t];
                }
            }
        });
    go = true;
    int ownerWrong = 0;
    for (int round = 0; round < kRounds; ++round)
        if (section != MakeSection() || section.GetSpeed(1) != VSpeed(90))
            ++ownerWrong;
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
    EXPECT_EQ(ownerWrong, 0);
    EXPECT_EQ(section, MakeSection());
}

// A frame's copy travels to another thread, which reads it and lets it go
// while the set it came from changes on the first: whoever holds the entries
// last, the change never shows in the copy and the copy's reads never race
// with the change.
TEST(SpeedsThreads, CopyLetGoOnAnotherThreadWhileTheOriginalChanges)
{
    constexpr int kRounds = 500;
    int wrong = 0;
    for (int round = 0; round < kRounds; ++round) {
        VSpeeds section = MakeSection();
        std::atomic<int> seen{0};
        std::thread reader([copy = VSpeeds(section), &seen]() mutable {
            seen = copy.GetSpeed(0).GetValue() + copy.GetSpeed(1).GetValue();
            copy = VSpeeds();
        });
        section.SetSpeed(0, 50);
        section.ReduceSpeed(1, 40);
        reader.join();
        if (seen != 120 + 90 || section.GetSpeed(0) != VSpeed(50) || section.GetSpeed(1) != VSpeed(50))
            ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace

}  // namespace speeds_tsan_test
