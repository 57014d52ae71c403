// Penalty look-ups: FindPenalty on each of the eight penalty tables over one
// million random arguments (norms 0, 1520 to 1540 and 1522; speeds -1 to 260;
// values across and beyond the bands; lengths -1 to 60; radii 0 to 5000;
// about 2 % of values and 1 % of lengths not a number), and the two length
// adjustments: look-ups per second on one core (best of five runs) and the
// allocations they made (expected 0). Target: 2 million look-ups per second
// on the alignment table, the largest.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "bench/allocationcount.h"
#include "calclib/norms/detecttables.h"

namespace {

constexpr std::size_t kLookups = 1'000'000;
constexpr int kRuns = 5;

struct Arguments {
    int32_t norm;
    int32_t speed;
    double value;
    double length;
    double radius;
};

// Gauge tables take the measured gauge (1500 to 1560 mm), the others a
// deviation of 0 to 100 mm.
std::vector<Arguments> MakeArguments(bool gauge, std::mt19937_64& random)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::uniform_int_distribution<int> pick(0, 99);
    std::uniform_int_distribution<int32_t> speed(-1, 260);
    std::uniform_int_distribution<int32_t> norm(1520, 1540);
    std::uniform_real_distribution<double> value(gauge ? 1500 : 0, gauge ? 1560 : 100);
    std::uniform_real_distribution<double> length(-1, 60);
    std::uniform_real_distribution<double> radius(0, 5000);
    std::vector<Arguments> args(kLookups);
    for (Arguments& a : args) {
        const int n = pick(random);
        a.norm = n < 25 ? 0 : n < 40 ? 1522 : norm(random);
        if (gauge && n < 25)
            a.norm = 1520;
        a.speed = speed(random);
        // Whole millimetres hit the band ends.
        a.value = pick(random) < 2 ? nan : n % 2 ? value(random) : static_cast<double>(static_cast<int>(value(random)));
        a.length = pick(random) < 1 ? nan : length(random);
        a.radius = radius(random);
    }
    return args;
}

template <class Work>
double BestRate(std::size_t count, Work work)
{
    double best = 0;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::max(best, static_cast<double>(count) / seconds);
    }
    return best;
}

}  // namespace

int main()
{
    const VDetectTables tables;
    using Accessor = const VPenaltyTable& (VDetectTables::*)() const;
    const struct {
        const char* name;
        Accessor get;
        bool gauge;
    } cases[] = {
        {"WidenTable", &VDetectTables::GetWidenTable, true},
        {"NarrowTable", &VDetectTables::GetNarrowTable, true},
        {"Narrow1520Table", &VDetectTables::GetNarrow1520Table, true},
        {"DistortionTable", &VDetectTables::GetDistortionTable, false},
        {"ShortDistortionTable", &VDetectTables::GetShortDistortionTable, false},
        {"PitTable", &VDetectTables::GetPitTable, false},
        {"LevelTable", &VDetectTables::GetLevelTable, false},
        {"RichTable", &VDetectTables::GetRichTable, false},
    };
    std::mt19937_64 random(46);
    std::printf("%-22s %6s %14s %10s %12s\n", "table", "rows", "look-ups/s", "scored %", "allocations");
    int64_t checksum = 0;
    for (const auto& c : cases) {
        const VPenaltyTable& table = (tables.*c.get)();
        const std::vector<Arguments> args = MakeArguments(c.gauge, random);
        std::size_t scored = 0;
        const uint64_t before = AllocationCount();
        const double rate = BestRate(args.size(), [&] {
            scored = 0;
            for (const Arguments& a : args) {
                const int32_t points = table.FindPenalty(a.norm, a.speed, a.value, a.length, a.radius);
                scored += points != 0;
                checksum += points;
            }
        });
        const uint64_t allocations = AllocationCount() - before;
        std::printf("%-22s %6zu %14.0f %10.1f %12llu\n", c.name, table.GetRows().size(), rate,
                    100.0 * static_cast<double>(scored) / static_cast<double>(args.size()),
                    static_cast<unsigned long long>(allocations));
    }

    // The adjustments: points the tables give and a few they never give.
    const int32_t points[] = {0, 1, 2, 3, 4, 5, 6, 7, 10, 18, 20, 24, 32, 50, 60, 100};
    std::uniform_int_distribution<std::size_t> pickPoints(0, std::size(points) - 1);
    std::uniform_real_distribution<double> length(-1, 160);
    std::vector<std::pair<double, int32_t>> adjust(kLookups);
    for (auto& a : adjust)
        a = {length(random), points[pickPoints(random)]};
    const struct {
        const char* name;
        int32_t (*adjust)(double, int32_t);
    } adjustments[] = {
        {"AdjustLevelPenalty", &AdjustLevelPenaltyByLength},
        {"AdjustGaugePenalty", &AdjustGaugePenaltyByLength},
    };
    for (const auto& a : adjustments) {
        const uint64_t before = AllocationCount();
        const double rate = BestRate(adjust.size(), [&] {
            for (const auto& [l, p] : adjust)
                checksum += a.adjust(l, p);
        });
        std::printf("%-22s %6s %14.0f %10s %12llu\n", a.name, "", rate, "",
                    static_cast<unsigned long long>(AllocationCount() - before));
    }
    std::printf("checksum %lld\n", static_cast<long long>(checksum));
    return 0;
}
