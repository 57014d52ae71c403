/*
 * Runs generated frames through the intake chain without a UI. Frames are pushed into
 * VReceivedFrameQueue, drained into VMeasureCollector, released in batches, bound to a way section
 * by VMvCoordBinder and taken out in order. Log output is captured so warnings, errors and the
 * ride summary can be counted afterwards.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "baselib/testing/logcapture.h"
#include "baselib/log.h"
#include "baselib/singleton.h"
#include "calclib/intake/coordbinder.h"
#include "calclib/intake/coordcorrection.h"
#include "calclib/intake/measurecollector.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/intake/testing/intaketesting.h"
#include "calclib/intake/testing/ridemaker.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/testing/scopedoptions.h"

namespace intake_headless_test {

namespace {

using testing_support::LogCapture;

// Generated frames go the way of a ride: decoded into the receiver's queue in
// bursts, drained into the collector, released in batches, bound and taken.
TEST(IntakeHeadlessTest, FramesComeOutOnceInOrderWithGrowingCoordinates)
{
    const testing_support::ScopedOptions optionSets;
    VSingleton<VCalcOptions>::SetInitialized();
    VSingleton<VDetectOptions>::SetInitialized();
    LogCapture log;
    const testing_support::VRideMaker maker;  // 0.25 m a frame from 100 km
    const size_t total = 12000;               // 3 km
    const VAprinfo way = testing_support::MakeWay(101, 10, 100000.0);

    VReceivedFrameQueue queue;
    VMeasureCollector collector(false);
    VBindStartOptions options;
    VBindOutputs outputs;
    VBindConfirmFlags flags;
    VCoordCorrection correction;
    std::mutex correctionMutex;
    VMvCoordBinder binder(options, outputs, flags, VCoordCorrectionAccess{&correction, &correctionMutex});
    binder.SetSection(way, 0, 100500.0, 104000.0, 1.0, false, false);

    std::vector<VMvParameter> out;
    size_t sent = 0;
    bool ending = false;
    for (int guard = 0; guard < 100000; ++guard) {
        if (sent < total) {
            // Frames arrive in bursts of 37 until all are sent; after that the loop only flushes.
            for (size_t i = 0; i < 37 && sent < total; ++i, ++sent)
                queue.Push(VMvImportedParameter(maker.Frame(sent)));
        } else {
            ending = true;
        }
        DrainReceivedFrames(queue, collector);
        // The loop ends once all is sent, the collector holds nothing and the binder has nothing
        // ready; the guard caps it otherwise.
        if (ending && collector.GetHeldCount() == 0 && !binder.HasReady())
            break;
        // While frames still arrive, release waits until at least 100 are held.
        if (!ending && collector.GetHeldCount() < 100)
            continue;
        if (!collector.Release(ending))
            continue;
        for (; collector.Ready(); collector.Pop())
            binder.Process(collector.Front());
        while (binder.HasReady()) {
            out.emplace_back();
            binder.TakeReady(out.back());
        }
    }
    collector.LogRideSummary();

    ASSERT_EQ(out.size(), total);
    for (size_t i = 0; i < out.size(); ++i) {
        ASSERT_EQ(out[i].frameNumber, static_cast<int32_t>(i));
        // The section starts at 100500, so each bound coordinate is that start plus the way
        // passed.
        EXPECT_DOUBLE_EQ(out[i].boundAbsCoord, 100500.0 + out[i].wayPassed);
        if (i > 0) {
            ASSERT_GT(out[i].wayPassed, out[i - 1].wayPassed);
            ASSERT_GT(out[i].correctedAbsCoord, out[i - 1].correctedAbsCoord);
        }
    }
    // 12000 frames of 0.25 m cover 3000 m, so the last frame lies near 103500 in absolute
    // coordinates.
    EXPECT_EQ(out.back().wayCoord.km, 104);
    EXPECT_EQ(log.Count(VLOG_WARN, L"Выдан кадр"), 0u);
    EXPECT_EQ(log.TextsAtLevel(VLOG_ERROR).size(), 0u);
    EXPECT_EQ(log.Count(VLOG_INFO, L"Измерения: 12000 кадров, 0 скорректировано"), 1u);
    EXPECT_EQ(collector.GetDirection(), 1);
}

}  // namespace

}  // namespace intake_headless_test
