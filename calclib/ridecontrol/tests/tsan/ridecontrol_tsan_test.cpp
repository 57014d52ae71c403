/*
 * Two tests run a short generated ride to its end through VRideRunner on the test's thread while a
 * second thread keeps polling the controller's published values, as the window would. In each, the
 * reader reaches the controller through runner.Control(), the flag done is set only after Run
 * returns, and the reader is joined before any check, so the polling covers the whole ride. The
 * first test also has the reader write: it resets positionUpdated and asks for notifications. The
 * second changes the route's start point so that frames are bound only at the end of the file.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "baselib/encoding.h"
#include "baselib/testing/tempdir.h"
#include "calclib/acquisition/testing/fakesensor.h"
#include "calclib/detectors/conditionmakers.h"
#include "calclib/detectors/wavecontext.h"
#include "calclib/detectors/wavesituation.h"
#include "calclib/oversteps/conditionmakers.h"
#include "calclib/ride/testing/generatedride.h"
#include "calclib/ride/testing/ridefakes.h"
#include "calclib/ride/testing/riderun.h"
#include "calclib/ridecontrol/riderunner.h"
#include "calclib/ridecontrol/testing/generatedriderun.h"
#include "calclib/situation/ridestart.h"

namespace ridecontrol_tsan_test {

// A short generated ride through the runner while another thread reads
// everything the window reads: the controller's shared values are touched
// only under their own locks.
TEST(RideControlThreads, RunnerAndAReaderOfThePublishedValues)
{
    // Two kilometres and no defects keep the ride short; the final check expects the result to
    // report exactly 2 km.
    testing_support::VGeneratedRideSpec spec = testing_support::MakeDefectRideSpec();
    spec.kilometres = 2;
    spec.defects.clear();
    testing_support::VGeneratedRide ride(spec);
    const testing_support::VRideProcessScope process(ride);
    testing_support::TempDir dir;
    const std::string frameFile = dir.file("ride.inm");
    ASSERT_TRUE(ride.WriteFrameFile(frameFile));
    std::filesystem::create_directories(dir.file("work"));
    std::filesystem::create_directories(dir.file("rides"));

    auto descr = testing_support::DescribeGeneratedRide(ride, frameFile, VTime());
    VRideControlSetup setup = testing_support::MakeTestRideSetup(dir.wfile(L"work"));
    // The runner owns the controller that the reader thread reaches by reference, so it is built
    // before that thread starts and outlives its join.
    VRideRunner runner(std::move(setup), dir.wfile(L"rides"));

    std::atomic<bool> done{false};
    std::thread reader([&] {
        VMvRideControl& c = runner.Control();
        while (!done.load()) {
            (void)c.rideState.get();
            (void)c.frameCount.get();
            (void)c.distance.get();
            (void)c.lastFrame.get();
            // The reader consumes the flag the way the window would, so this reset can cross a set
            // from the ride thread, not just a read of it.
            if (c.positionUpdated.get()) {
                c.positionUpdated.reset();
                (void)c.positionInfo.get();
            }
            (void)c.kmDirection.get();
            (void)c.moveDirection.get();
            (void)c.rideTime.GetSeconds();
            (void)c.GetGnssPoint(100.0);
            // The reader also issues requests, so the controller's values are written from both
            // sides.
            c.RequestNotifications();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // Run blocks this thread until the ride ends, and the reader polls for that whole time.
    const VRideRunResult result = runner.Run(descr);
    // Done is set only after Run returns and the reader is joined before the checks, so the
    // lambda's references to runner and done stay valid while it runs.
    done.store(true);
    reader.join();
    EXPECT_FALSE(result.failed) << WStringToUtf8(result.failure);
    // There is one data file for the one generated ride.
    EXPECT_EQ(result.dataFiles.size(), 1u);
    EXPECT_EQ(result.kilometres, 2);
}

// A ride whose start point never comes binds and records its frames at the
// end of the file, in the ride thread, while the window's thread reads what
// it publishes.
TEST(RideControlThreads, FramesBoundAtTheEndWhileTheWindowReads)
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
    std::filesystem::create_directories(dir.file("rides"));

    auto descr = testing_support::DescribeGeneratedRide(ride, frameFile, VTime());
    VRouteItem& item = descr->route.front();
    // The start point is copied into its own shared_ptr before it is marked, so the change does
    // not reach any other holder of the original point.
    item.startPoint = std::make_shared<VWayPoint>(*item.startPoint);
    item.startPoint->markFlag = 1;
    // Together with the marked start point, this setting gives the ride whose start the test's
    // comment describes.
    descr->config.StartKMS = false;
    VRideRunner runner(testing_support::MakeTestRideSetup(dir.wfile(L"work")), dir.wfile(L"rides"));

    std::atomic<bool> done{false};
    std::thread reader([&] {
        VMvRideControl& c = runner.Control();
        while (!done.load()) {
            (void)c.rideState.get();
            (void)c.frameCount.get();
            (void)c.lastFrame.get();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const VRideRunResult result = runner.Run(descr);
    done.store(true);
    reader.join();
    EXPECT_FALSE(result.failed) << WStringToUtf8(result.failure);
    EXPECT_EQ(result.dataFiles.size(), 1u);
    // The frames bound only at the end of the file still have to appear in the result's count.
    EXPECT_GT(result.frames, 3000);
}

}  // namespace ridecontrol_tsan_test
