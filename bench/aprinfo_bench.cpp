// Coordinate conversion and look-ups on a way of 300 kilometres with pickets:
// conversions per second in ride order and at random, look-ups per second,
// and the number of allocations made by the conversions (expected 0).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/allocationcount.h"
#include "calclib/aprinfo/aprinfo.h"

namespace {

constexpr int kKilometres = 300;
// Ten million conversions at about 300 000 m come to a few centimetres between coordinates in ride
// order.
constexpr uint64_t kConversions = 10'000'000;
constexpr uint64_t kLookupCoordinates = 1'000'000;

// Sets the range fields that every a-priori record type used below has, whatever its other members
// are.
template <class T>
T Rec(double base, double end)
{
    T r;
    r.base = base;
    r.end = end;
    return r;
}

// Kilometres numbered from first by step, with a few of irregular length,
// and some lists the look-ups read.
VAprinfo MakeWay(int first, int step)
{
    VAprinfo a(1);
    double x = 0;
    for (int i = 0; i < kKilometres; ++i) {
        // The i % 37 test comes first, so an index that meets both tests gets 1070 m; for example,
        // index 5 is 1070 m and index 7 is 930 m.
        const float length = i % 37 == 5 ? 1070.0f : i % 53 == 7 ? 930.0f : 1000.0f;
        auto km = Rec<VAprinfoKmRecord>(x, x + length);
        km.km = first + step * i;
        // With falling numbers the length is stored negative, so the second way runs its
        // kilometres backwards.
        km.len = step > 0 ? length : -length;
        // Called after base, end and len are set, since the pickets are built from that kilometre
        // record.
        km.BuildPickets();
        a.kmList.Add(km);
        x += length;
    }
    a.absCoordBase = 0;
    a.absCoordEnd = x;
    for (double b = 0; b < x; b += 25000) {
        auto pch = Rec<VAprinfoDistRecord>(b, std::min(b + 25000, x));
        pch.pchCode = L"12";
        a.pchList.Add(pch);
    }
    // At b = 0, 1500, 3000 and so on, b % 3000 is 0 on every other step, so the switch flag
    // alternates along the way.
    for (double b = 0; b < x; b += 1500) {
        auto bridge = Rec<VAprinfoIndexRecord>(b, b + 40);
        bridge.value = 1;
        a.bridgeList.Add(bridge);
        auto open = Rec<VAprinfoIndexRecord>(b + 40, b + 1500);
        a.bridgeList.Add(open);
        auto sw = Rec<VAprinfoSwitchRecord>(b, b + 1500);
        sw.isThere = static_cast<int>(b) % 3000 == 0;
        a.switchList.Add(sw);
    }
    for (double b = 0; b < x; b += 8000) {
        // Each 8 km block opens with a 2 km station whose code equals its start metre, followed by
        // a record with no station up to the block's end.
        auto station = Rec<VAprinfoPntRecord>(b, b + 2000);
        station.isThere = true;
        station.code = static_cast<int>(b);
        a.pntList.Add(station);
        a.pntList.Add(Rec<VAprinfoPntRecord>(b + 2000, std::min(b + 8000, x)));
        auto width = Rec<VAprinfoIndexRecord>(b, std::min(b + 8000, x));
        width.value = 1520;
        a.nwidthStraightList.Add(width);
        auto spala = Rec<VAprinfoSpalaRecord>(b, std::min(b + 8000, x));
        spala.value = 2;
        a.spalaList.Add(spala);
        auto rail = Rec<VAprinfoRailRecord>(b, std::min(b + 8000, x));
        rail.value = 2;
        a.railsType.Add(rail);
        auto area = Rec<VAprinfoControlAreaRecord>(b, b + 500);
        area.isThere = true;
        a.checkSections[1].Add(area);
        a.checkSections[1].Add(Rec<VAprinfoControlAreaRecord>(b + 500, std::min(b + 8000, x)));
    }
    return a;
}

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

struct Result {
    double seconds;
    uint64_t allocations;
    double checksum;
};

template <class Coordinates>
Result Convert(const VAprinfo& a, uint64_t count, Coordinates coordinate)
{
    double sum = 0;
    const uint64_t before = AllocationCount();
    const auto start = std::chrono::steady_clock::now();
    for (uint64_t i = 0; i < count; ++i) {
        // The sum is printed as the checksum so that the conversions feed into the output.
        const VWayCoord wc = a.GetRealCoord(coordinate(i));
        sum += wc.km + wc.m;
    }
    // The allocation count is program-wide and is read on both sides of the timed loop only.
    return {Seconds(start), AllocationCount() - before, sum};
}

void Report(const char* what, uint64_t count, const Result& r)
{
    std::printf("%-44s %12.0f /s  (%.3f s, %llu allocations, checksum %.6g)\n", what, count / r.seconds, r.seconds,
                static_cast<unsigned long long>(r.allocations), r.checksum);
}

}  // namespace

int main()
{
    const VAprinfo rising = MakeWay(1, 1);
    const VAprinfo falling = MakeWay(300, -1);
    const double length = rising.absCoordEnd;
    std::printf("way: %d km, %.0f m, %zu pickets in km 1\n", kKilometres, length, rising.kmList.At(0).pk.size());

    // Ride order: one frame every few centimetres from the start to the end.
    const double step = length / kConversions;
    Report("GetRealCoord, ride order", kConversions,
           Convert(rising, kConversions, [&](uint64_t i) { return i * step; }));
    Report("GetRealCoord, ride order, falling numbers", kConversions,
           Convert(falling, kConversions, [&](uint64_t i) { return i * step; }));

    // Random coordinates over the way and a little beyond its ends.
    std::vector<double> random(1 << 20);
    // An xorshift generator; its state must not start at zero, because zero maps only to zero.
    uint64_t state = 0x9E3779B97F4A7C15ULL;
    for (double& x : random) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // The draw is scaled into [0, length + 4000) and moved down by 2000, so coordinates reach
        // 2 km beyond each end of the way.
        x = (static_cast<double>(state >> 11) / 9007199254740992.0) * (length + 4000) - 2000;
    }
    // The table size is a power of two, so i & mask walks through it and starts over every 2^20
    // conversions.
    const uint64_t mask = random.size() - 1;
    Report("GetRealCoord, random", kConversions,
           Convert(rising, kConversions, [&](uint64_t i) { return random[i & mask]; }));

    // A sample of look-ups per coordinate, in ride order.
    const double lookupStep = length / kLookupCoordinates;
    double sum = 0;
    const uint64_t before = AllocationCount();
    const auto start = std::chrono::steady_clock::now();
    for (uint64_t i = 0; i < kLookupCoordinates; ++i) {
        const double x = i * lookupStep;
        // The flags add as 0 or 1; the sum is the checksum that carries every look-up's result
        // into the output.
        sum += rising.GetBridgeValue(x) + rising.GetNormWidthStraight(x) + rising.GetSpalaHeight(x) +
               rising.GetRailHeight(x) + rising.IsSwitch(x) + rising.GetStationCode(x) +
               rising.IsCheckSection(1, x) + rising.GetThread(x) + rising.GetWayClass(x) + rising.GetPk(x).pk +
               rising.IsInDirection(x);
    }
    const Result lookups{Seconds(start), AllocationCount() - before, sum};
    Report("11 look-ups per coordinate (coordinates)", kLookupCoordinates, lookups);
    // Each coordinate runs 11 look-ups, so this rate is the coordinate rate times 11.
    std::printf("%-44s %12.0f /s\n", "  single look-ups", 11 * kLookupCoordinates / lookups.seconds);
    return 0;
}
