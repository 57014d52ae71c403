#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "baselib/testing/tempdir.h"
#include "calclib/ride/testing/generatedride.h"
#include "calclib/ridecontrol/ridecontrol.h"
#include "calclib/ridecontrol/testing/fakerideoutput.h"
#include "calclib/ridecontrol/testing/generatedriderun.h"

namespace ridepause_tsan_test {

template <class Condition>
bool Within(int seconds, Condition condition)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A simulated ride paused and let on again and again by the window while
// its replay reads on, and a reader of what the window shows: the toggles
// cross three threads (window, ride, replay), each taken in one step, and
// however they fall the ride reaches the end of its file with every frame.
TEST(RidePauseThreads, PausesWhileTheReplayReadsOn)
{
    testing_support::VGeneratedRideSpec spec = testing_support::MakeDefectRideSpec();
    spec.kilometres = 1;
    spec.defects.clear();
    testing_support::VGeneratedRide ride(spec);
    const testing_support::VRideProcessScope process(ride);
    testing_support::TempDir dir;
    const std::string frameFile = dir.file("ride.inm");
    ASSERT_TRUE(ride.WriteFrameFile(frameFile));
    std::filesystem::create_directories(dir.file("work"));

    auto descr = testing_support::DescribeGeneratedRide(ride, frameFile, VTime());
    descr->dataSource = kDataSourceInmRide;
    const int64_t range = static_cast<int64_t>(descr->inm.lastFrame - descr->inm.firstFrame + 1);
    VRideControlSetup setup = testing_support::MakeTestRideSetup(dir.wfile(L"work"));
    setup.makeOutputs = [] { return std::make_shared<testing_support::FakeRideOutput>(); };
    VMvRideControl control(std::move(setup));

    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done.load()) {
            (void)control.rideState.get();
            (void)control.frameCount.get();
            (void)control.rideTime.GetSeconds();
            (void)control.TakeMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    ASSERT_TRUE(control.Start(descr));
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(Within(30, [&] { return control.rideState.get() == kRideDecoding || control.finished.get(); }));
        if (control.finished.get())
            break;
        control.pauseToggle.set();
        // Once the end of the file is seen the ride is finishing and pauses
        // no more.
        ASSERT_TRUE(Within(30, [&] { return control.rideState.get() == kRidePaused || control.finished.get(); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(i * 7 % 20));
        control.pauseToggle.set();
    }
    const bool ended = Within(60, [&] { return control.finished.get() || control.failed_flag.get(); });
    done.store(true);
    reader.join();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(control.finished.get());
    EXPECT_EQ(control.frameCount.get() + 1, range);
    control.Stop();
}

}  // namespace ridepause_tsan_test
