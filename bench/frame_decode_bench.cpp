// The frame decoders on one million generated frames (smooth ride values, one
// frame in 50 with NaN, infinite or out-of-range values): frames per second
// of each decoder, of a ride's decoding that carries the value runs, and of
// that decoding plus the chain record made from each frame, beside a plain
// memcpy of the same bytes; and the allocations the decoding made (expected 0).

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

template <class Body>
void Measure(const char* what, Body body)
{
    const uint64_t allocationsBefore = AllocationCount();
    const auto start = std::chrono::steady_clock::now();
    const double check = body();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-44s %12.0f frames/s  %8.1f ns/frame  allocations %llu  (check %.0f)\n", what, kFrames / seconds,
                seconds * 1e9 / kFrames, static_cast<unsigned long long>(AllocationCount() - allocationsBefore),
                check);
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
