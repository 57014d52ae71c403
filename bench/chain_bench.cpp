// The processing chain's own cost: shared pointers to a frame-sized record
// pumped through a chain of 50 pass-through stages, beside a plain loop over
// 50 double-ended queues that makes the same moves, on one core.
//
//   build/bench/bench/chain_bench [items] [runs]

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

#include "baselib/processing.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kStages = 50;

// About the size of a chain frame record: the raw frame and its values.
struct FrameRecord {
    std::array<std::uint8_t, 512> raw{};
    std::array<double, 200> values{};
    double absCoord = 0;
};
using Item = std::shared_ptr<FrameRecord>;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Fed one item at a time and drained after every item, as the ride processor
// pumps its chains. Returns the sum of the coordinates taken, so that the
// work cannot be left out.
double RunChain(const std::vector<Item>& pool, std::size_t count)
{
    VDataChain<Item> chain;
    for (std::size_t i = 0; i < kStages; ++i)
        chain.AddStage(std::make_shared<VDummyProcessor<Item>>());
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        chain.Put(pool[i % pool.size()]);
        while (chain.Ready()) {
            sum += chain.Front()->absCoord;
            chain.Pop();
        }
    }
    return sum;
}

// The same moves on plain queues, without the stage interface.
double RunDeques(const std::vector<Item>& pool, std::size_t count)
{
    std::vector<std::deque<Item>> queues(kStages);
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        queues[0].push_back(pool[i % pool.size()]);
        for (std::size_t k = 1; k < kStages; ++k) {
            std::deque<Item>& source = queues[k - 1];
            std::deque<Item>& target = queues[k];
            while (!source.empty()) {
                target.push_back(source.front());
                source.pop_front();
            }
        }
        std::deque<Item>& last = queues.back();
        while (!last.empty()) {
            sum += last.front()->absCoord;
            last.pop_front();
        }
    }
    return sum;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 2000000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;

    std::vector<Item> pool(4096);
    for (std::size_t i = 0; i < pool.size(); ++i) {
        pool[i] = std::make_shared<FrameRecord>();
        pool[i]->absCoord = 0.25 * double(i);
    }

    // The best of a few runs of each side: on a shared machine the fastest
    // run comes nearest to what one free core does.
    double chainTime = 1e300;
    double dequeTime = 1e300;
    double chainSum = 0;
    double dequeSum = 0;
    for (int run = 0; run < runs; ++run) {
        auto t0 = Clock::now();
        chainSum = RunChain(pool, count);
        auto t1 = Clock::now();
        dequeSum = RunDeques(pool, count);
        auto t2 = Clock::now();
        chainTime = std::min(chainTime, Seconds(t0, t1));
        dequeTime = std::min(dequeTime, Seconds(t1, t2));
    }
    if (chainSum != dequeSum) {
        std::printf("the chain and the plain queues gave different items\n");
        return 1;
    }

    const double n = double(count);
    std::printf("%zu items of %zu bytes through %zu stages, best of %d runs\n", count, sizeof(FrameRecord), kStages,
                runs);
    std::printf("chain of pass-through stages: %10.0f items/s  %7.1f ns/item  %5.2f ns/item/stage\n", n / chainTime,
                1e9 * chainTime / n, 1e9 * chainTime / n / double(kStages));
    std::printf("plain loop over deques:       %10.0f items/s  %7.1f ns/item  %5.2f ns/item/stage\n", n / dequeTime,
                1e9 * dequeTime / n, 1e9 * dequeTime / n / double(kStages));
    std::printf("chain / plain loop: %.2f\n", chainTime / dequeTime);
    return 0;
}
