// The whole processing of a ride on one core: a generated 100 km ride at
// 0.25 m (400 000 frames; a pit, an alignment bump, a gauge widening or a
// cross-level bump every 250 m, of sizes across the degrees; a kilometre
// post marked every kilometre) through the measurement collector, the
// coordinate binder and the ride processor with the default decoding modes
// (every detector on), the writer recording with the ride recorder into a
// segment folder (under the benchmark's own folder, removed at the end). The frames
// of each kilometre are made and decoded before its timing. Prints frames per
// second by processor time and by the wall clock, the allocations per frame,
// the deviations and kilometres that came out with a digest of their
// descriptions (equal digests, equal results), and the peak resident memory
// after 10 km and at the end.
//
//   build/bench/bench/ride_bench [km]

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/allocationcount.h"
#include "bench/resourceusage.h"
#include "calclib/dataset/segmentfiles.h"
#include "calclib/ride/testing/generatedride.h"
#include "calclib/ride/testing/riderun.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace testing_support;

}  // namespace

int main(int argc, char** argv)
{
    const int km = argc > 1 ? std::atoi(argv[1]) : 100;
    // The ride folder and the recording under a folder of their own (the
    // program's folders in it, never the user's); the report's workbooks are
    // written there when the session ends, after the timing.
    char folder[] = "/tmp/ride_bench_XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string path(folder);
    // The ride folder and the workbooks the session writes as it ends go
    // with the benchmark's folder, after the session.
    struct RemoveAtEnd {
        std::string path;
        ~RemoveAtEnd()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } removeAtEnd{path};
    setenv("HOME", folder, 1);
    unsetenv("USERPROFILE");
    const VGeneratedRide ride(MakeLongRideSpec(km));
    VGeneratedRideScope scope(ride);
    VRideSession session(ride, std::wstring(path.begin(), path.end()));
    session.KeepResults(false);

    const std::size_t perKm = static_cast<std::size_t>(1000.0 / VGeneratedRide::kFrameStep);
    std::vector<VMvImportedParameter> frames;
    frames.reserve(perKm);
    double wall = 0, processor = 0;
    uint64_t allocations = 0;
    long peakAt10 = 0;
    for (int k = 0; k < km; ++k) {
        frames.clear();
        for (std::size_t i = 0; i < perKm; ++i)
            frames.emplace_back(ride.Maker().Frame(k * perKm + i));
        const uint64_t a0 = AllocationCount();
        const double c0 = ProcessorSeconds();
        const auto t0 = Clock::now();
        session.Feed(frames.data(), frames.size(), {100});
        if (k + 1 == km)
            session.End();
        wall += std::chrono::duration<double>(Clock::now() - t0).count();
        processor += ProcessorSeconds() - c0;
        allocations += AllocationCount() - a0;
        if (k + 1 == 10)
            peakAt10 = PeakKilobytes();
    }
    const double n = static_cast<double>(ride.FrameCount());
    std::printf("%d km, %.0f frames at 0.25 m, %zu planted defects\n", km, n, ride.Spec().defects.size());
    std::printf("collector, binder, ride processor: %9.0f frames/s (processor time), %9.0f frames/s (wall clock)\n",
                n / processor, n / wall);
    std::printf("%.1f allocations per frame; %zu deviations, %zu kilometres, %zu rail gaps, %zu frames recorded\n",
                static_cast<double>(allocations) / n, session.DeviationCount(), session.KilometreCount(),
                session.RailGapCount(), session.RecordedCount());
    std::printf("result digest %016llx\n", static_cast<unsigned long long>(session.ResultDigest()));
    std::printf("peak memory: %ld kB after 10 km, %ld kB at the end\n", peakAt10, PeakKilobytes());
    session.Processor().FinalizeRecording();
    DeleteSegmentFolder(session.Outcome().recordingFolder);
    return 0;
}
