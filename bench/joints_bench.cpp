// Rail joints of a long ride: a gap every 25 m on each rail over 300 km,
// paired into joints, then asked for joints near 100 000 places.

#include <chrono>
#include <cstdio>
#include <vector>

#include "calclib/joints/complexjoint.h"

namespace {

VJointSide Half(double coord, int64_t index)
{
    VJointSide side;
    side.index = index;
    side.gap = 5.0f;
    side.corrupt = 0;
    side.counter = static_cast<uint32_t>(index);
    side.coord = coord;
    side.jointKind = (index % 7 == 0) ? JOINT_KIND_WELDED : JOINT_KIND_BOLTED;
    return side;
}

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

} // namespace

int main()
{
    const double length = 300000.0;
    std::vector<VJointSide> left, right;
    for (int64_t i = 0; i * 25.0 < length; ++i) {
        left.push_back(Half(i * 25.0, i * 100));
        // The right rail's joints are staggered a little; every tenth is far off.
        const double shift = (i % 10 == 0) ? 7.0 : 0.6;
        right.push_back(Half(i * 25.0 + shift, i * 100 + 3));
    }
    VComplexJointList list;
    list.SetDetectionRange(6.0);

    const auto t0 = std::chrono::steady_clock::now();
    list.Pair(left, right);
    const auto t1 = std::chrono::steady_clock::now();

    const int queries = 100000;
    size_t near = 0, welded = 0;
    for (int q = 0; q < queries; ++q) {
        const double x = (q * 2999.0);
        const double at = x - static_cast<int64_t>(x / length) * length;
        near += list.HasJointNear(at);
        welded += list.HasWeldedJointNear(at, q % 2 ? 1 : -1);
    }
    const auto t2 = std::chrono::steady_clock::now();

    std::printf("halves: %zu left, %zu right; joints: %zu\n", left.size(), right.size(), list.GetJoints().size());
    std::printf("pairing: %.3f s\n", Seconds(t1 - t0));
    std::printf("%d HasJointNear + HasWeldedJointNear: %.3f ms, %.3f us per query pair (near %zu, welded %zu)\n",
                queries, Seconds(t2 - t1) * 1e3, Seconds(t2 - t1) * 1e6 / queries, near, welded);
    return 0;
}
