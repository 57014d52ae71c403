#include <gtest/gtest.h>

#include <cstddef>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "calclib/intake/measurecollector.h"
#include "calclib/intake/testing/intaketesting.h"

// The edges of the collector's checks: when a first frame counts as wild,
// when the direction of travel is learnt, when held frames are handed on.
namespace collectoredges_test {

namespace {

using testing_support::LogCapture;
using testing_support::MakeReceived;

// What the collector handed on: coordinates and frame numbers.
struct Output {
    std::vector<double> coords;
    std::vector<int32_t> numbers;

    void Take(VMeasureCollector& c)
    {
        for (; c.Ready(); c.Pop()) {
            coords.push_back(c.Front().absCoord);
            numbers.push_back(c.Front().frameNumber);
        }
    }
};

// Offers the frames (way = coordinate) one at a time and releases after
// each as the ride thread does; after the frame at stopAfter everything
// held is handed on as at the end of a ride; then the rest with stop.
Output Feed(VMeasureCollector& c, const std::vector<double>& coords, size_t stopAfter)
{
    Output out;
    for (size_t i = 0; i < coords.size(); ++i) {
        c.Put(MakeReceived(coords[i], coords[i], 0));
        while (c.Release(i == stopAfter))
            out.Take(c);
    }
    while (c.Release(true))
        out.Take(c);
    return out;
}

std::vector<double> Steps(double from, double step, int count)
{
    std::vector<double> xs;
    for (int i = 0; i < count; ++i)
        xs.push_back(from + i * step);
    return xs;
}

// A first frame is wild only while it and the second are the only frames
// accepted and both still held, the second jumped more than 10 m from it,
// and the third is within 10 m of the second.
TEST(CollectorEdges, WildFirstFrame)
{
    constexpr size_t kNoStop = static_cast<size_t>(-1);
    struct Case {
        const char* name;
        std::vector<double> coords;
        size_t stopAfter;
        bool wild;
    };
    // A ride from 1000 m in 0.5 m steps whose 101 frames fill a batch and
    // leave the last held; the next frame jumps 20 m and the one after it
    // agrees with that.
    std::vector<double> jumpAfterBatch = Steps(1000.0, 0.5, 101);
    for (double x : {1070.0, 1070.5, 1071.0})
        jumpAfterBatch.push_back(x);
    const Case cases[] = {
        {"third frame exactly 10 m from the second", {1100, 1000, 1010}, kNoStop, true},
        {"steps of 9 m and 6 m: the second did not jump", {1000, 1009, 1015}, kNoStop, false},
        {"the first two handed on before the third", {1000, 1050, 1055}, 1, false},
        {"a jump of 20 m with two frames held after a batch", jumpAfterBatch, kNoStop, false},
    };
    for (const Case& c : cases) {
        for (bool ignore : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (ignore ? "" : ", order check"));
            LogCapture log;
            VMeasureCollector collector(false, ignore);
            const Output out = Feed(collector, c.coords, c.stopAfter);
            EXPECT_EQ(log.Count(VLOG_ERROR, L"первого кадра"), c.wild ? 1u : 0u);
            EXPECT_EQ(log.TextsAtLevel(VLOG_ERROR).size(), c.wild ? 1u : 0u);
            const std::vector<double> expected(c.coords.begin() + (c.wild ? 1 : 0), c.coords.end());
            EXPECT_EQ(out.coords, expected);
            std::vector<int32_t> numbers;
            for (size_t i = 0; i < expected.size(); ++i)
                numbers.push_back(static_cast<int32_t>(i));
            EXPECT_EQ(out.numbers, numbers);
        }
    }
}

// The direction of travel is learnt from the first 50 steps one way.
TEST(CollectorEdges, DirectionNeedsFiftyStepsOneWay)
{
    struct Case {
        double step;
        int steps;
        int32_t direction;
    };
    for (const Case& c : {Case{0.5, 49, 0}, Case{0.5, 50, 1}, Case{-0.5, 49, 0}, Case{-0.5, 50, -1}}) {
        SCOPED_TRACE(std::to_string(c.step) + " m x " + std::to_string(c.steps));
        VMeasureCollector collector(false, true);
        const std::vector<double> xs = Steps(1000.0, c.step, c.steps + 1);
        for (size_t i = 0; i < xs.size(); ++i)
            collector.Put(MakeReceived(xs[i], i * 0.5, 0));
        EXPECT_FALSE(collector.Release(false));
        EXPECT_EQ(collector.GetDirection(), c.direction);
    }
}

// Once the direction is known, held frames are handed on in batches of 100
// as soon as the way from the first held to the last reaches 50 m, however
// far the ride has come and however few frames that takes.
TEST(CollectorEdges, HeldFramesGoOnceFiftyMetresOfWayAreHeld)
{
    struct Frame {
        double abs;
        double way;
    };
    struct Case {
        const char* name;
        std::vector<Frame> frames;
        std::vector<size_t> handedOn;  // per call of Release, until it returns false
    };
    // From way 1000 m, 0.5 m a frame.
    auto ride = [](int count) {
        std::vector<Frame> frames;
        for (int i = 0; i < count; ++i)
            frames.push_back({2000.0 + i * 0.5, 1000.0 + i * 0.5});
        return frames;
    };
    std::vector<Frame> twoHeld = ride(101);
    twoHeld.push_back({2050.5, 1110.0});
    const Case cases[] = {
        {"49.5 m of way held", ride(100), {}},
        {"50 m of way held", ride(101), {100}},
        {"then two frames held 60 m of way apart", twoHeld, {100, 2}},
    };
    for (const Case& c : cases) {
        for (bool ignore : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (ignore ? "" : ", order check"));
            VMeasureCollector collector(false, ignore);
            for (const Frame& f : c.frames)
                collector.Put(MakeReceived(f.abs, f.way, 0));
            ASSERT_FALSE(collector.Release(false));  // learns the direction
            ASSERT_EQ(collector.GetDirection(), 1);
            std::vector<size_t> handedOn;
            for (int guard = 0; guard < 10 && collector.Release(false); ++guard) {
                Output out;
                out.Take(collector);
                handedOn.push_back(out.coords.size());
            }
            EXPECT_EQ(handedOn, c.handedOn);
        }
    }
}

// With the order check on: a ride of 350 frames 0.5 m apart from 1000 m
// whose first 200 are held, with frames inserted among them, when the held
// frames are first examined; the rest come one at a time, released after
// each.
TEST(CollectorEdges, OrderCheckKeepsTheRideAroundOddFrames)
{
    struct Case {
        const char* name;
        size_t after;  // good frames before the inserted ones
        std::vector<double> inserted;
        std::vector<double> kept;  // of the inserted
        size_t wild;
        const wchar_t* dropped;  // the order check's line
        std::vector<double> afterCheck;  // offered after the held frames are examined
        size_t rollbacks;
    };
    const double last = 1000.0 + 199 * 0.5;
    const wchar_t* behindLast = L"Нарушен порядок кадров между точками 1099.5 и -1e+06 - измерение пропущено";
    const Case cases[] = {
        // Two frames at one point are in order with each other.
        {"a standing car with a frame far behind between two at one point", 200, {-1e6, last}, {last}, 0, behindLast, {}, 0},
        // The frame far ahead, the last held, waits for the next frame to
        // show that it is wild, whatever the order check dropped before it.
        {"a frame far behind, then one far ahead last", 200, {-1e6, last + 0.25, 1e9}, {last + 0.25}, 1, behindLast, {}, 0},
        {"a frame far behind, then one far ahead last right after it", 200, {-1e6, 1e9}, {}, 1, behindLast, {}, 0},
        // Named beside the kept frame before it.
        {"a frame far behind the second", 2, {-1e6}, {}, 0,
         L"Нарушен порядок кадров между точками 1000.5 и -1e+06 - измерение пропущено", {}, 0},
        // The frame dropped last no longer counts as a last frame that
        // jumped: the one after it steps back towards the start from it and
        // is the one that goes, not a good frame.
        {"a frame far behind last, then one less far behind", 200, {-1e6}, {}, 0, behindLast, {-5e5}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const std::vector<double> good = Steps(1000.0, 0.5, 350);
        const auto after = static_cast<std::ptrdiff_t>(c.after);
        std::vector<double> expected(good.begin(), good.begin() + after);
        expected.insert(expected.end(), c.kept.begin(), c.kept.end());
        expected.insert(expected.end(), good.begin() + after, good.end());
        std::vector<double> first(good.begin(), good.begin() + after);
        first.insert(first.end(), c.inserted.begin(), c.inserted.end());
        first.insert(first.end(), good.begin() + after, good.begin() + 200);
        Output out;
        {
            VMeasureCollector collector(false, false);
            double way = 0.0;
            for (double x : first) {
                collector.Put(MakeReceived(x, way, 0));
                way += 0.5;
            }
            ASSERT_FALSE(collector.Release(false));  // learns the direction
            ASSERT_EQ(collector.GetDirection(), 1);
            while (collector.Release(false))
                out.Take(collector);
            for (double x : c.afterCheck) {
                collector.Put(MakeReceived(x, way, 0));
                way += 0.5;
            }
            for (size_t i = 200; i < good.size(); ++i) {
                collector.Put(MakeReceived(good[i], way, 0));
                way += 0.5;
                while (collector.Release(false))
                    out.Take(collector);
            }
            while (collector.Release(true))
                out.Take(collector);
        }
        EXPECT_EQ(out.coords, expected);
        EXPECT_EQ(log.TextsAtLevel(VLOG_WARN), (std::vector<std::wstring>{c.dropped}));
        EXPECT_EQ(log.Count(VLOG_ERROR, L"далеко от соседних кадров"), c.wild);
        EXPECT_EQ(log.Count(VLOG_ERROR, L"Откат"), c.rollbacks);
    }
}

// The summary's rates are the way and the frames over the seconds the ride
// took (as the summary gives them), a ride of one frame included.
TEST(CollectorEdges, RideSummaryRatesOverTheRideTime)
{
    struct Case {
        std::vector<double> ways;  // one frame a metre apart at each
        double way;                // passed from the first frame to the last
    };
    for (const Case& c : {Case{{10.0}, 0.0}, Case{{10.0, 1260.5, 2010.5}, 2000.5}}) {
        SCOPED_TRACE(c.ways.size());
        LogCapture log;
        VMeasureCollector collector(false, true);
        for (size_t i = 0; i < c.ways.size(); ++i)
            collector.Put(MakeReceived(static_cast<double>(i), c.ways[i], 0));
        // A ride of at least a second: waits, bounded, for the clock to pass
        // the second the frames came in.
        const std::time_t put = std::time(nullptr);
        for (int i = 0; i < 1000 && std::time(nullptr) <= put; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_GT(std::time(nullptr), put);
        collector.LogRideSummary();
        const std::vector<std::wstring> lines = log.TextsAtLevel(VLOG_INFO);
        ASSERT_EQ(lines.size(), 4u);
        int h = -1, m = -1, sec = -1;
        ASSERT_EQ(std::swscanf(lines[0].c_str(), L"Время поездки: %d:%d:%d", &h, &m, &sec), 3) << lines[0];
        const int64_t secs = h * 3600 + m * 60 + sec;
        ASSERT_GE(secs, 1);
        const auto frames = static_cast<int64_t>(c.ways.size());
        EXPECT_EQ(lines[2], L"Скорость расшифровки: " + std::to_wstring(static_cast<int64_t>(c.way / secs)) +
                                L" м/сек (" + std::to_wstring(frames / secs) + L" кадр/сек)");
        EXPECT_EQ(lines[3], L"Измерения: " + std::to_wstring(frames) + L" кадров, 0 скорректировано");
    }
}

}  // namespace

}  // namespace collectoredges_test
