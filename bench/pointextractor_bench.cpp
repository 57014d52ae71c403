// The point extractors that a detector set reads on every frame, over one
// million generated frames: points per second on one core, and the
// allocations they made (expected 0). The options and the track situation
// are installed as the program installs them, and a ride takes its context
// from them when it starts.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "baselib/singleton.h"
#include "bench/allocationcount.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/intake/testing/ridemaker.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/situation/pointextractors.h"
#include "calclib/situation/ridestart.h"
#include "calclib/situation/situation.h"

namespace {

// The number of frames measured; frame i reads pool[i % kPool].
constexpr std::size_t kFrames = 1000000;
// A pool of distinct frames that is reused cyclically, so the input stays a fixed size however
// many frames are measured.
constexpr std::size_t kPool = 4096;

using Extractor = VPointExtractors::Extractor;

// One entry of the detector set: the extractor member to call and the side it is called with (-1,
// 0 or 1, as in the table).
struct Use {
    const char* name;
    Extractor make;
    int side;
};

// The geometry, gauge, wear, gap and plan detectors with their graphs.
const Use kDetectorSet[] = {
    {"pit left", &VPointExtractors::MakePitPoint, -1},
    {"pit right", &VPointExtractors::MakePitPoint, 1},
    {"rich left", &VPointExtractors::MakeRichPoint, -1},
    {"rich right", &VPointExtractors::MakeRichPoint, 1},
    {"rich overstep", &VPointExtractors::MakeRichOverstepPoint, -1},
    {"level", &VPointExtractors::MakeLevelPoint, 0},
    {"level overstep", &VPointExtractors::MakeLevelOverstepPoint, 0},
    {"level anp", &VPointExtractors::MakeLevelPointAnp, 0},
    {"level graph", &VPointExtractors::MakeLevelGraphPoint, 1},
    {"width by source", &VPointExtractors::MakeWidthPointBySource, 0},
    {"diff width", &VPointExtractors::MakeDiffWidthPoint, 0},
    {"curve rich", &VPointExtractors::MakeCurveRichPoint, 0},
    {"curve rich anp", &VPointExtractors::MakeCurveRichPointAnp, 0},
    {"curvature as rich", &VPointExtractors::MakeCurvatureAsRichPoint, 0},
    {"rich with fallback", &VPointExtractors::MakeRichPointWithFallback, 0},
    {"wear left", &VPointExtractors::MakeWearPoint, -1},
    {"wear right", &VPointExtractors::MakeWearPoint, 1},
    {"gap left", &VPointExtractors::MakeZazorPoint, -1},
    {"acceleration", &VPointExtractors::MakeAccelerationPoint, 0},
    {"geometry corrupt", &VPointExtractors::MakeGeometryCorruptPoint, 0},
};

std::vector<VMvParameter> MakePool()
{
    testing_support::VRideMaker maker;
    std::vector<VMvParameter> pool;
    pool.reserve(kPool);
    for (std::size_t i = 0; i < kPool; ++i) {
        // The frame that the ride maker generates for index i.
        VMvParameter p(VMvImportedParameter(maker.Frame(i)));
        p.correctedAbsCoord = p.absCoord;
        for (std::size_t k = 0; k < p.computed.size(); ++k) {
            // The values depend on the entry and on the frame; for example, frame 10 gives entry k
            // the value k + 3.
            p.computed[k].value = static_cast<float>(k + i % 7);
            // About one entry in 97 is marked corrupt, moving diagonally across frames.
            p.computed[k].corrupt = (i + k) % 97 == 0;
        }
        // Every level weight is set to 0.5 and left readable.
        for (auto& w : p.levelWeights) {
            w.value = 0.5f;
            w.corrupt = false;
        }
        pool.push_back(p);
    }
    return pool;
}

}  // namespace

int main()
{
    // These must be set before MakeProcessRideContext is called.
    VSingleton<VDetectOptions>::SetInitialized();
    VSingleton<VCalcOptions>::SetInitialized();
    VSingleton<VSituation>::SetInitialized();
    const std::vector<VMvParameter> pool = MakePool();
    const VPointExtractors ride(MakeProcessRideContext());

    double sum = 0;
    // One call to each extractor on the first frame, made before the allocation count and the
    // clock are read, so one-time work is left out of both.
    for (const Use& u : kDetectorSet)
        sum += (ride.*u.make)(u.side, pool[0]).value;

    const uint64_t allocations = AllocationCount();
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < kFrames; ++i) {
        const VMvParameter& frame = pool[i % kPool];
        for (const Use& u : kDetectorSet) {
            const VPoint p = (ride.*u.make)(u.side, frame);
            // Corrupt points add nothing, so the checksum depends on the corrupt flags as well as
            // the values.
            sum += p.corrupt ? 0 : p.value;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Frames × the 20 entries of kDetectorSet: 20 000 000 points, so 2 s gives 10.0 million
    // points/s.
    const double points = double(kFrames) * (sizeof(kDetectorSet) / sizeof(kDetectorSet[0]));
    std::printf("%zu extractors x %zu frames: %.0f points in %.3f s, %.1f million points/s, %llu allocations "
                "(checksum %.1f)\n",
                sizeof(kDetectorSet) / sizeof(kDetectorSet[0]), kFrames, points, seconds, points / seconds / 1e6,
                static_cast<unsigned long long>(AllocationCount() - allocations), sum);

    // Each extractor alone.
    for (const Use& u : kDetectorSet) {
        // These loops fall outside the allocation count printed above.
        const auto t0 = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < kFrames; ++i)
            sum += (ride.*u.make)(u.side, pool[i % kPool]).value;
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("  %-20s %6.1f million points/s\n", u.name, kFrames / s / 1e6);
    }
    // The result depends on sum, so the extracted values are used and the loops cannot be dropped.
    return sum == 12345.678 ? 1 : 0;
}
