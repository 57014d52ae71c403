// The frame decoders on one million generated frames (smooth ride values, one
// frame in 50 with NaN, infinite or out-of-range values): frames per second
// of each decoder, of a ride's decoding that carries the value runs, and of
// that decoding plus the chain record made from each frame, beside a plain
// memcpy of the same bytes, each the best of five runs by the wall clock and
// by processor time; and the allocations the decoding made (expected 0).

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "bench/allocationcount.h"
#include "bench/resourceusage.h"
#include "calclib/intake/framedecoder.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/intake/testing/ridemaker.h"

namespace {

constexpr std::size_t kFrames = 1000000;
constexpr std::size_t kPool = 16384;  // 8 MB of frames, more than the caches hold

std::vector<VMeasurementFrame> MakePool()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    testing_support::VRideMaker maker({}, [=](std::size_t i, testing_support::VFrameBuilder& b) {
        switch (i % 50) {
        case 7: b.Set(L"width", nan).Set(L"zazorLeft", nan); break;
        case 19: b.Set(L"level", 900).Set(L"pitLeft", -inf).Set(L"shnl02", nan); break;
        case 31: b.Set(L"pprWidth", 1700).Set(L"wearVertLeft", 45).Set(L"gpsLat", nan); break;
        case 43: b.Set(L"corrupt", 0xFFFF).Set(L"corrPPR", 0x1FFF).Set(L"rkvLeft", inf); break;
        default: break;
        }
    });
    return maker.Frames(kPool);
}

constexpr int kRuns = 5;

// The best of kRuns runs of the body, by wall clock and by processor time
// (a loaded machine only ever adds time), and the allocations of one run.
template <class Body>
void Measure(const char* what, Body body)
{
    double bestWall = 0;
    double bestCpu = 0;
    uint64_t allocations = 0;
    double check = 0;
    for (int run = 0; run < kRuns; ++run) {
        const uint64_t allocationsBefore = AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadProcessorSeconds();
        check = body();
        const double cpu = ThreadProcessorSeconds() - cpuStart;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        allocations = AllocationCount() - allocationsBefore;
        if (run == 0 || wall < bestWall)
            bestWall = wall;
        if (run == 0 || cpu < bestCpu)
            bestCpu = cpu;
    }
    std::printf("%-40s %11.0f frames/s  %6.1f ns/frame (processor %6.1f)  allocations %llu  (check %.0f)\n", what,
                kFrames / bestWall, bestWall * 1e9 / kFrames, bestCpu * 1e9 / kFrames,
                static_cast<unsigned long long>(allocations), check);
}

}  // namespace

int main()
{
    const std::vector<VMeasurementFrame> pool = MakePool();
    VFrameDecodeContext context;
    context.offsetPositive = 3.0;
    context.offsetNegative = 2.0;
    VFrameDecodeContext pprContext = context;
    pprContext.pprOnly = true;

    Measure("memcpy of the frame bytes", [&] {
        double sum = 0;
        VMeasurementFrame frame;
        for (std::size_t i = 0; i < kFrames; ++i) {
            std::memcpy(frame.Data(), pool[i % kPool].Data(), VMeasurementFrame::kSize);
            sum += frame.Data()[i & 511];
        }
        return sum;
    });
    Measure("full decoder, lone frames", [&] {
        double sum = 0;
        for (std::size_t i = 0; i < kFrames; ++i) {
            VMvImportedParameter record;
            DecodeFrameFull(record, pool[i % kPool], context);
            sum += record.width.value;
        }
        return sum;
    });
    Measure("rail-profile-only decoder, lone frames", [&] {
        double sum = 0;
        for (std::size_t i = 0; i < kFrames; ++i) {
            VMvImportedParameter record;
            DecodeFramePprOnly(record, pool[i % kPool], pprContext);
            sum += record.ppr.width.value;
        }
        return sum;
    });
    Measure("full decoder, ride (runs carried)", [&] {
        double sum = 0;
        VFrameDecoder ride(context);
        for (std::size_t i = 0; i < kFrames; ++i)
            sum += ride.Decode(pool[i % kPool]).width.value;
        return sum;
    });
    Measure("ride decoding + chain record", [&] {
        double sum = 0;
        VFrameDecoder ride(context);
        for (std::size_t i = 0; i < kFrames; ++i) {
            const VMvParameter chain(ride.Decode(pool[i % kPool]));
            sum += chain.width.value;
        }
        return sum;
    });
    return 0;
}
