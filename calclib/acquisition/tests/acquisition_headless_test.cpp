/*
 * Runs a network ride end to end without a window. A fake sensor streams 12000 generated frames
 * over loopback into VMvReceiverASIO. The test loop drains the receiver's queue into
 * VMeasureCollector, releases held frames into VMvCoordBinder and gathers its outputs. It then
 * checks that each frame comes out once, in order, with the maker's coordinate and rising
 * corrected coordinates, and that one connection and no errors were logged.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "baselib/log.h"
#include "baselib/singleton.h"
#include "baselib/testing/logcapture.h"
#include "calclib/acquisition/receiverasio.h"
#include "calclib/acquisition/testing/fakesensor.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/intake/coordbinder.h"
#include "calclib/intake/coordcorrection.h"
#include "calclib/intake/measurecollector.h"
#include "calclib/intake/testing/intaketesting.h"
#include "calclib/intake/testing/ridemaker.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/testing/scopedoptions.h"

namespace acquisition_headless_test {

namespace {

using testing_support::LogCapture;

// A fake measuring computer streams a generated ride over TCP in uneven
// pieces; the ride thread drains the receiver's queue into the collector
// and the binder, which hand every frame on once, in order.
TEST(AcquisitionHeadless, NetworkRideThroughCollectorAndBinder)
{
    // The options singletons are marked initialized before the collector and binder are built.
    const testing_support::ScopedOptions optionSets;
    VSingleton<VCalcOptions>::SetInitialized();
    VSingleton<VDetectOptions>::SetInitialized();
    LogCapture log;
    const testing_support::VRideMaker maker;  // 0.25 m a frame from 100 km
    // 12000 frames at 0.25 m are 3000 m.
    const size_t total = 12000;               // 3 km
    const VAprinfo way = testing_support::MakeWay(101, 10, 100000.0);

    testing_support::VFakeSensor sensor;
    VReceiverSettings settings;
    settings.port = sensor.Port();
    settings.reconnectPauseMs = 20;
    VMvReceiverASIO receiver(settings);
    const VMvRideDescr ride;
    // The receiver must be started before Accept, which waits for its connection.
    ASSERT_TRUE(receiver.Start(ride, L"127.0.0.1"));
    ASSERT_TRUE(sensor.Accept());

    bool sent = true;
    // Frames are gathered until more than 7000 bytes are buffered, so pieces end at arbitrary
    // offsets, not on frame boundaries. The last frame flushes the rest.
    std::thread computer([&] {
        std::string bytes;
        for (size_t i = 0; i < total; ++i) {
            const VMeasurementFrame f = maker.Frame(i);
            bytes.append(reinterpret_cast<const char*>(f.Data()), VMeasurementFrame::kSize);
            // Pieces that cut frames anywhere.
            if (bytes.size() > 7000 || i + 1 == total) {
                // After one failed send no more are tried; sent is read only after join.
                sent = sent && sensor.Send(bytes.data(), bytes.size());
                bytes.clear();
            }
        }
    });

    VMeasureCollector collector(false);
    VBindStartOptions options;
    VBindOutputs outputs;
    VBindConfirmFlags flags;
    VCoordCorrection correction;  // the ride's own
    std::mutex correctionMutex;
    VMvCoordBinder binder(options, outputs, flags, VCoordCorrectionAccess{&correction, &correctionMutex});
    binder.SetSection(way, 0, 100500.0, 104000.0, 1.0, false, false);

    std::vector<VMvParameter> out;
    size_t drained = 0;
    // The deadline bounds the loop if frames stop arriving; the size check below then fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        const size_t before = collector.GetAccepted();
        DrainReceivedFrames(receiver.GetQueue(), collector);
        drained += collector.GetAccepted() - before;
        // The ride is ending once every frame was accepted and the queue is empty.
        const bool ending = drained >= total && receiver.GetQueue().Size() == 0;
        // The loop stops only when the collector holds nothing and the binder has no output left.
        if (ending && collector.GetHeldCount() == 0 && !binder.HasReady())
            break;
        // Before the end, frames are released only once at least 100 are held; at the end, Release
        // is told to let everything go.
        if (!ending && collector.GetHeldCount() < 100) {
            SleepMs(1);
            continue;
        }
        // False means nothing could be released yet, so the loop sleeps and drains again.
        if (!collector.Release(ending)) {
            SleepMs(1);
            continue;
        }
        for (; collector.Ready(); collector.Pop())
            binder.Process(collector.Front());
        while (binder.HasReady()) {
            out.emplace_back();
            binder.TakeReady(out.back());
        }
    }
    // The sender is joined before its flag is read.
    computer.join();
    receiver.Stop();

    EXPECT_TRUE(sent);

    ASSERT_EQ(out.size(), total);
    for (size_t i = 0; i < out.size(); ++i) {
        // Index equality rules out lost, repeated and reordered frames.
        ASSERT_EQ(out[i].frameNumber, static_cast<int32_t>(i));
        ASSERT_DOUBLE_EQ(out[i].absCoord, maker.Coord(i));
        if (i > 0) {
            ASSERT_GT(out[i].correctedAbsCoord, out[i - 1].correctedAbsCoord);
        }
    }
    EXPECT_EQ(out.back().wayCoord.km, 104);
    EXPECT_EQ(log.TextsAtLevel(VLOG_ERROR).size(), 0u);
    // Exactly one connection message means the receiver never reconnected.
    EXPECT_EQ(log.Count(VLOG_INFO, L"NetworkReceiver: соединение установлено"), 1u);
}

}  // namespace

}  // namespace acquisition_headless_test
