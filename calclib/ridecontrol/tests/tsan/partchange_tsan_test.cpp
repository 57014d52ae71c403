#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/testing/tempdir.h"
#include "calclib/acquisition/testing/fakesensor.h"
#include "calclib/intake/measurementframe.h"
#include "calclib/ride/testing/generatedride.h"
#include "calclib/ridecontrol/broadcast.h"
#include "calclib/ridecontrol/ridecontrol.h"
#include "calclib/ridecontrol/testing/generatedriderun.h"
#include "calclib/ridecontrol/testing/udpcatcher.h"

namespace partchange_tsan_test {

using Clock = std::chrono::steady_clock;

// Sets the request and waits (bounded) until the ride thread cleared it.
bool Request(VMvRideControl& control, threads::safe_flag& flag)
{
    flag.set();
    const auto limit = Clock::now() + std::chrono::seconds(20);
    while (flag.get() && !control.failed_flag.get() && Clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return !flag.get();
}

// A network ride on loopback whose parts change while it runs: a restart and
// an emergency change carried out at once, asked for from the window's
// thread, which also reads what the ride publishes; the notices broadcast to
// a catcher and the exchange packets sent to another, each draining its
// socket on a thread of its own.
TEST(RideControlThreads, NetworkRideChangingPartsWhileSending)
{
    testing_support::VGeneratedRideSpec spec = testing_support::MakeDefectRideSpec();
    spec.kilometres = 2;
    spec.defects.clear();
    testing_support::VGeneratedRide ride(spec);
    const testing_support::VRideProcessScope process(ride);
    testing_support::TempDir dir;
    const std::string frameFile = dir.file("ride.inm");
    ASSERT_TRUE(ride.WriteFrameFile(frameFile));
    std::filesystem::create_directories(dir.file("work"));

    testing_support::UdpCatcher packets("127.0.0.1");
    testing_support::UdpCatcher notices("127.0.0.1");
    testing_support::VFakeSensor sensor;
    VRideControlSetup setup = testing_support::MakeTestRideSetup(dir.wfile(L"work"));
    setup.receiver->port = sensor.Port();
    setup.receiver->reconnectPauseMs = 20;
    setup.exchangePort = packets.Port();
    const uint16_t noticePort = notices.Port();
    setup.broadcast = [noticePort](uint16_t, const std::wstring& text) {
        BroadcastUdpMessage(noticePort, text, "127.0.0.1");
    };
    VMvRideControl control(std::move(setup));
    auto descr = testing_support::DescribeGeneratedRide(ride, frameFile, VTime());
    descr->dataSource = kDataSourceNetwork;
    descr->config.Sensor = std::wstring(L"127.0.0.1");
    descr->config.Recv1 = std::wstring(L"127.0.0.1");
    descr->config.ImmediateChroute = true;
    descr->config.ExtraChrouteKeepGoing = true;
    descr->formText = L"json";
    // Made before the ride: the route is the ride thread's while it runs.
    const auto target = std::make_shared<VRouteItem>(descr->route.front());
    ASSERT_TRUE(control.Start(descr));
    ASSERT_TRUE(sensor.Accept());

    std::atomic<bool> done{false};
    std::atomic<int> carriedOut{0};
    std::vector<std::wstring> closed;
    std::vector<bool> closedByEnd;
    std::thread window([&] {
        while (control.frameCount.get() < 100 && !done.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (Request(control, control.restartRequest))
            ++carriedOut;
        control.emergencyTarget.set(target);
        if (Request(control, control.emergencyChangeRequest))
            ++carriedOut;
        while (!done.load()) {
            (void)control.rideState.get();
            (void)control.lastFrame.get();
            (void)control.positionInfo.get();
            (void)control.partFinished.get();
            (void)control.closedPartFolder.get();
            (void)control.rideId.get();
            for (VMvClosedRecording& part : control.TakeClosedRecordings()) {
                closed.push_back(std::move(part.folder));
                closedByEnd.push_back(part.rideEnded);
            }
            control.TakeMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });

    const std::size_t total = 1200;
    for (std::size_t burst = 0; burst < total; burst += 50) {
        std::string bytes;
        for (std::size_t i = burst; i < burst + 50; ++i) {
            const VMeasurementFrame f = ride.Maker().Frame(i);
            bytes.append(reinterpret_cast<const char*>(f.Data()), VMeasurementFrame::kSize);
        }
        ASSERT_TRUE(sensor.Send(bytes.data(), bytes.size()));
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    // Until both changes are done and the frames sent are positioned.
    const auto limit = Clock::now() + std::chrono::seconds(60);
    int64_t seen = -1;
    for (int quiet = 0; quiet < 30 && !control.failed_flag.get() && Clock::now() < limit;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const int64_t now = control.frameCount.get();
        quiet = now == seen && now > 0 && carriedOut.load() == 2 ? quiet + 1 : 0;
        seen = now;
    }
    control.RequestStop();
    while (!control.finished.get() && !control.failed_flag.get() && Clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    done.store(true);
    window.join();
    EXPECT_TRUE(control.finished.get());
    EXPECT_EQ(carriedOut.load(), 2);
    const std::size_t positioned = static_cast<std::size_t>(control.frameCount.get()) + 1;
    control.Stop();
    EXPECT_EQ(descr->route.size(), 3u);
    // The three parts' recordings, each once, as they closed.
    for (VMvClosedRecording& part : control.TakeClosedRecordings()) {
        closed.push_back(std::move(part.folder));
        closedByEnd.push_back(part.rideEnded);
    }
    EXPECT_EQ(closed.size(), 3u);
    // Only the last, closed by the ride's end, is marked so.
    EXPECT_EQ(closedByEnd, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(std::set<std::wstring>(closed.begin(), closed.end()).size(), 3u);
    EXPECT_EQ(packets.WaitFor(positioned, std::chrono::seconds(5)).size(), positioned);
    // One JSON notice per part, three sends each.
    EXPECT_EQ(notices.WaitFor(9, std::chrono::seconds(5)).size(), 9u);
}

}  // namespace partchange_tsan_test
