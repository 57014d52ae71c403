/*
 * Runs both receiver modes against a second thread, so that shared use of the queue, the stream
 * origin, the dump folder, the side-track flag and the pause toggle overlaps with the receiver's
 * own thread. In the network test the test thread drains the queue while a sensor thread sends and
 * reconnects. In the replay test it drains and toggles pause until about half the file has been
 * taken.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "baselib/testing/tempdir.h"
#include "calclib/acquisition/receiverasio.h"
#include "calclib/acquisition/testing/fakesensor.h"
#include "calclib/intake/testing/framefile.h"
#include "calclib/intake/testing/ridemaker.h"

namespace receiverasio_tsan_test {

namespace {

using testing_support::WaitFor;

// The ride thread drains, reads the stream origin, sets the dump folder and
// the side-track flag while the receiver thread reads, decodes, dumps and
// queues, and a connection breaks and comes back on the way.
TEST(ReceiverThreads, NetworkReceiverAgainstTheRideThread)
{
    testing_support::TempDir dir;
    testing_support::VFakeSensor sensor;
    VReceiverSettings s;
    s.port = sensor.Port();
    s.dumpInm = 2;
    // A 5 ms reconnect pause keeps the gap between the two connections short.
    s.reconnectPauseMs = 5;
    s.hasDecodeContext = true;
    VMvReceiverASIO rx(s);
    const VMvRideDescr ride;
    ASSERT_TRUE(rx.Start(ride, L"127.0.0.1"));

    const testing_support::VRideMaker maker;
    const size_t total = 2000;
    std::atomic<bool> sent{false};
    // Plays the sensor over two connections of 1000 frames each. A send goes out once more than
    // 3000 bytes are buffered, which is every 6 frames (3072 bytes). That makes 166 sends, then 4
    // frames (2048 bytes) at the end of the round. Closing the connection makes the receiver
    // reconnect for round two.
    std::thread computer([&] {
        for (int round = 0; round < 2; ++round) {
            // If Accept fails, the thread returns with sent still false, which fails the check
            // below.
            if (!sensor.Accept())
                return;
            std::string bytes;
            for (size_t i = round * total / 2; i < (round + 1) * total / 2; ++i) {
                const VMeasurementFrame f = maker.Frame(i);
                bytes.append(reinterpret_cast<const char*>(f.Data()), VMeasurementFrame::kSize);
                if (bytes.size() > 3000) {
                    sensor.Send(bytes.data(), bytes.size());
                    bytes.clear();
                }
            }
            sensor.Send(bytes.data(), bytes.size());
            sensor.Close();
        }
        sent = true;
    });

    size_t taken = 0;
    int origins = 0;
    // Stops after all 2000 frames are taken, or after 20000 passes about 1 ms apart.
    for (int i = 0; i < 20000 && taken < total; ++i) {
        {
            std::lock_guard<std::mutex> lock(rx.GetQueue().mutex);
            for (; !rx.GetQueue().frames.empty(); rx.GetQueue().frames.pop_front())
                ++taken;
        }
        origins += rx.GetStreamOrigin() != kStreamNone;
        // The dump folder is set on the sixth pass, while frames may already be arriving.
        if (i == 5)
            rx.SetDumpFolder(dir.wpath());
        // The flag flips on every pass, so its writes overlap with the receiver's reads of it.
        GetSideTrackFlag() = i % 2 == 0;
        SleepMs(1);
    }
    computer.join();
    rx.Stop();
    GetSideTrackFlag() = false;
    EXPECT_TRUE(sent.load());
    EXPECT_EQ(taken, total);
    EXPECT_GT(origins, 0);
}

// The ride thread drains the replay and toggles pause while the replay
// thread reads, paces and queues; then stops it in the middle.
TEST(ReceiverThreads, ReplayAgainstTheRideThread)
{
    testing_support::TempDir dir;
    const testing_support::VRideMaker maker;
    const std::string path = dir.file("ride.inm");
    ASSERT_TRUE(testing_support::WriteFrameFile(path, maker, 6000));
    VReceiverSettings s;
    s.dumpInm = 1;
    s.hasDecodeContext = true;
    s.clock = std::make_shared<testing_support::VRecordingClock>();
    VMvReceiverASIO rx(s);
    rx.SetDumpFolder(dir.wpath());
    VMvRideDescr ride;
    ride.dataSource = kDataSourceInmFast;
    ride.inm.fileName = VFileName(std::wstring(path.begin(), path.end()));
    ride.inm.lastFrame = 5999;
    ASSERT_TRUE(rx.Start(ride, L""));
    size_t taken = 0;
    // Takes at most 50 frames a pass and toggles pause every 40 passes, so the replay keeps both
    // waiting for room and pausing.
    for (int i = 0; i < 20000 && taken < 3000; ++i) {
        {
            std::lock_guard<std::mutex> lock(rx.GetQueue().mutex);
            for (int k = 0; k < 50 && !rx.GetQueue().frames.empty(); ++k, rx.GetQueue().frames.pop_front())
                ++taken;
        }
        if (i % 40 == 0)
            rx.pauseToggle.set();
        SleepMs(1);
    }
    // Stops with about half of the 6000 frames read, so the end of the file is expected not yet
    // reached.
    rx.Stop();
    EXPECT_GE(taken, 3000u);
    EXPECT_FALSE(rx.endOfFile.get());
}

}  // namespace

}  // namespace receiverasio_tsan_test
