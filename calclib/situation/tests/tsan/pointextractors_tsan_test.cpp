#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "calclib/intake/mvparameter.h"
#include "calclib/options/calcoptions.h"
#include "calclib/situation/pointextractors.h"
#include "calclib/situation/ridestart.h"
#include "calclib/situation/situation.h"
#include "calclib/situation/tests/situation_testing.h"

namespace pointextractors_tsan_test {

using namespace situation_testing;

// The window's thread changes and publishes the decoding modes while rides
// start one after the other on another thread and extract points: no data
// race, and every point follows one published state of the switch whole.
TEST(PointExtractorThreads, PublishWhileExtracting)
{
    const SituationScope scope;
    VSingleton<VCalcOptions>::SetInitialized();
    VSingleton<VSituation>::Instance() = VSituation(MakeAprinfo());
    VSingleton<VSituation>::SetInitialized();

    VMvParameter frame;
    frame.correctedAbsCoord = 1500;
    frame.pitLeft.value = 3;
    frame.pitLeft.corrupt = false;
    frame.level.value = 20;
    frame.level.corrupt = false;

    std::atomic<bool> stop{false};
    std::atomic<long> wrong{0};
    std::atomic<long> points{0};
    std::thread ride([&] {
        while (!stop.load()) {
            const VPointExtractors extract(MakeProcessRideContext());
            const VPoint pit = extract.MakePitPoint(-1, frame);
            if (pit.corrupt ? pit.value != 0 : pit.value != 3)
                ++wrong;
            if (extract.MakePitPoint(-1, frame).corrupt != pit.corrupt)
                ++wrong;
            extract.MakeWearPoint(0, frame);
            extract.MakeLevelFromZeroPoint(0, frame);
            extract.MakeDiffWidthPoint(0, frame);
            ++points;
        }
    });
    for (int i = 0; i < 300; ++i)
        SetDetectOption(L"USE_PIT_LEFT", i % 2 ? L"Да" : L"Нет");
    while (points.load() < 100)
        std::this_thread::yield();
    stop = true;
    ride.join();
    EXPECT_EQ(0, wrong.load());
    SetDetectOption(L"USE_PIT_LEFT", L"Да");
}

}  // namespace pointextractors_tsan_test
