#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "baselib/testing/logcapture.h"
#include "baselib/log.h"
#include "calclib/intake/measurecollector.h"
#include "calclib/intake/testing/intaketesting.h"

namespace measurecollector_test {

namespace {

using testing_support::MakeReceived;
using testing_support::LogCapture;

// Offers frames at the coordinates (way = coordinate, counter 20 pulses a
// metre from 1000) and returns the coordinates of the frames held.
std::vector<double> Offer(VMeasureCollector& c, const std::vector<double>& coords)
{
    for (double x : coords)
        c.Put(MakeReceived(x, x, static_cast<uint32_t>(1000 + x * 20)));
    std::vector<double> held;
    while (c.GetHeldCount() > 0) {
        EXPECT_TRUE(c.Release(true));
        for (; c.Ready(); c.Pop())
            held.push_back(c.Front().absCoord);
    }
    return held;
}

TEST(MeasureCollectorTest, RollbackWithinAndBeyondTenMetresOfTheStart)
{
    {
        VMeasureCollector c(false, true);
        EXPECT_EQ(Offer(c, {0, 1, 2, 3, 2.5, 4}), (std::vector<double>{0, 1, 2, 3, 2.5, 4}));
    }
    LogCapture log;
    {
        // A ride that started at 0 m and came to 100 m: the step back at
        // 101.5 is beyond 10 m of the start.
        VMeasureCollector c(false, true);
        EXPECT_EQ(Offer(c, {0, 5, 10, 100, 101, 102, 101.5, 103}), (std::vector<double>{0, 5, 10, 100, 101, 102, 103}));
        EXPECT_EQ(log.TextsAtLevel(VLOG_ERROR),
                  (std::vector<std::wstring>{L"Откат в точке 102: пропущено 1 измерений с обратным шагом координаты"}));
    }
    // A first frame at 0 m with the frames after it from 100 m on, which
    // agree with each other: the first is wild and dropped, the start is
    // 100 m, and 101.5 is within 10 m of it.
    {
        LogCapture first;
        VMeasureCollector c(false, true);
        EXPECT_EQ(Offer(c, {0, 100, 101, 102, 101.5, 103}), (std::vector<double>{100, 101, 102, 101.5, 103}));
        EXPECT_EQ(first.TextsAtLevel(VLOG_ERROR),
                  (std::vector<std::wstring>{L"Абс.координата первого кадра 0 далеко от следующих кадров 100 и 101 - "
                                             L"измерение пропущено"}));
    }
    // A rollback still pending when the ride ends is reported by the destructor.
    {
        VMeasureCollector c(false, true);
        Offer(c, {0, 5, 10, 100, 99, 98});
    }
    EXPECT_EQ(log.Count(VLOG_ERROR, L"Откат в точке 100: пропущено 2 измерений"), 1u);
}

TEST(MeasureCollectorTest, DuplicateRunsAndNumbering)
{
    LogCapture log;
    VMeasureCollector c(false, true);
    c.Put(MakeReceived(5, 5, 1100));
    c.Put(MakeReceived(6, 6, 1120));
    c.Put(MakeReceived(6, 6.1, 1122));
    c.Put(MakeReceived(6, 6.2, 1124));
    c.Put(MakeReceived(7, 7, 1140));
    EXPECT_EQ(c.GetAccepted(), 3u);
    EXPECT_EQ(log.TextsAtLevel(VLOG_ERROR),
              (std::vector<std::wstring>{L"Дублирующаяся абс.координата в точке 6: пропущено 2 измерений"}));
    ASSERT_TRUE(c.Release(true));
    std::vector<int32_t> numbers;
    for (; c.Ready(); c.Pop())
        numbers.push_back(c.Front().frameNumber);
    EXPECT_EQ(numbers, (std::vector<int32_t>{0, 1, 2}));
}

TEST(MeasureCollectorTest, CounterJumpIsRepairedOnceAndTheCounterStaysContinuous)
{
    LogCapture log;
    VMeasureCollector c(false, true);
    c.Put(MakeReceived(100, 100, 20000));
    c.Put(MakeReceived(101, 101, 20020));
    c.Put(MakeReceived(102, 102, 25020));  // 5000 pulses over 1 m
    c.Put(MakeReceived(103, 103, 25040));
    c.Put(MakeReceived(104, 104, 25060));
    EXPECT_EQ(log.TextsAtLevel(VLOG_ERROR), (std::vector<std::wstring>{L"Некорректный ДПП: скачок 20020 -> 25020 (abs 1 / dpp "
                                                             L"5000) в точке 102 (2)"}));
    EXPECT_EQ(log.TextsAtLevel(VLOG_WARN), (std::vector<std::wstring>{L"Подмена ДПП 25020 -> 20021 в точке 102 (2)"}));
    EXPECT_EQ(c.GetCorrected(), 1u);
    ASSERT_TRUE(c.Release(true));
    std::vector<uint32_t> counters;
    for (; c.Ready(); c.Pop())
        counters.push_back(c.Front().dpp);
    EXPECT_EQ(counters, (std::vector<uint32_t>{20000, 20020, 20021, 20041, 20061}));
}

// The edges of a jump: more than 2000 pulses a metre, either way, over a
// step of more than 0.1 m; a counter step of 2^23 pulses or more counts
// backwards round the wrap.
TEST(MeasureCollectorTest, CounterJumpsAtTheirEdges)
{
    struct Case {
        double from;     // the first frame's coordinate
        double step;     // metres from it to the second
        int64_t pulses;  // counter pulses from it to the second
        bool jump;
        const wchar_t* error;  // the lines, where they are checked
        const wchar_t* replaced;
    };
    const Case cases[] = {
        {100, 1, 2000, false, nullptr, nullptr},
        {100, 1, 2001, true, L"Некорректный ДПП: скачок 100000 -> 102001 (abs 1 / dpp 2001) в точке 101 (1)",
         L"Подмена ДПП 102001 -> 100001 в точке 101 (1)"},
        {100, 1, -2000, false, nullptr, nullptr},
        {100, 1, -2001, true, L"Некорректный ДПП: скачок 100000 -> 97999 (abs 1 / dpp -2001) в точке 101 (1)", nullptr},
        {0, 0.1, 1000, false, nullptr, nullptr},
        {100, 0.1005, 1000, true, nullptr, nullptr},
        {100, 0.125, 1000, true,
         L"Некорректный ДПП: скачок 100000 -> 101000 (abs 0.125 / dpp 8000) в точке 100.125 (0.125)",
         L"Подмена ДПП 101000 -> 100001 в точке 100.125 (0.125)"},
        {100, 2.5, 9000, true, nullptr, L"Подмена ДПП 109000 -> 100002 в точке 102.5 (2.5)"},
        {100, 1, (1 << 23) - 1, true,
         L"Некорректный ДПП: скачок 100000 -> 8488607 (abs 1 / dpp 8.38861e+06) в точке 101 (1)", nullptr},
        {100, 1, 1 << 23, true,
         L"Некорректный ДПП: скачок 100000 -> 8488608 (abs 1 / dpp -8.38861e+06) в точке 101 (1)", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.step) + " m, " + std::to_string(c.pulses));
        LogCapture log;
        VMeasureCollector collector(false, true);
        collector.Put(MakeReceived(c.from, c.from, 100000));
        collector.Put(MakeReceived(c.from + c.step, c.from + c.step, static_cast<uint32_t>(100000 + c.pulses)));
        const std::vector<std::wstring> errors = log.TextsAtLevel(VLOG_ERROR);
        const std::vector<std::wstring> warnings = log.TextsAtLevel(VLOG_WARN);
        EXPECT_EQ(errors.size(), c.jump ? 1u : 0u);
        EXPECT_EQ(warnings.size(), c.jump ? 1u : 0u);
        if (c.error && !errors.empty()) {
            EXPECT_EQ(errors.front(), c.error);
        }
        if (c.replaced && !warnings.empty()) {
            EXPECT_EQ(warnings.front(), c.replaced);
        }
        EXPECT_EQ(collector.GetCorrected(), c.jump ? 1u : 0u);
    }
}

TEST(MeasureCollectorTest, CounterWrapIsNoJumpAndTheFirstFrameIsNotExamined)
{
    LogCapture log;
    VMeasureCollector c(false, true);
    c.Put(MakeReceived(1, 1, 0x12FFFFF0));  // high byte beyond the 24 bits
    c.Put(MakeReceived(2, 2, 0x13000004));  // 20 pulses on, across the wrap
    c.Put(MakeReceived(3, 3, 0));
    c.Put(MakeReceived(4, 4, 900000));  // after a 0 counter: not examined
    c.Put(MakeReceived(5, 5, 900000));
    EXPECT_EQ(log.TextsAtLevel(VLOG_ERROR).size(), 0u);
    EXPECT_EQ(log.TextsAtLevel(VLOG_WARN), (std::vector<std::wstring>{L"Дублирующийся кадр измерений дпп#900000"}));
    EXPECT_EQ(c.GetCorrected(), 0u);
}

TEST(MeasureCollectorTest, RepeatedCounterIsWarnedAndKept)
{
    LogCapture log;
    VMeasureCollector c(false, true);
    c.Put(MakeReceived(1, 1, 500));
    c.Put(MakeReceived(1.05, 1.05, 500));
    EXPECT_EQ(log.TextsAtLevel(VLOG_WARN), (std::vector<std::wstring>{L"Дублирующийся кадр измерений дпп#500"}));
    EXPECT_EQ(c.GetAccepted(), 2u);
}

TEST(MeasureCollectorTest, DirectionIsLearnedAfterFiftyStepsAndReleaseWaitsForFiftyMetres)
{
    VMeasureCollector c(false, true);
    for (int i = 0; i < 50; ++i)
        c.Put(MakeReceived(1000 - i * 0.5, i * 0.5, 1000 + i * 10));
    EXPECT_FALSE(c.Release(false));
    EXPECT_EQ(c.GetDirection(), 0);  // 49 steps
    c.Put(MakeReceived(1000 - 50 * 0.5, 25, 1500));
    EXPECT_FALSE(c.Release(false));  // learns the direction, still returns false
    EXPECT_EQ(c.GetDirection(), -1);
    EXPECT_FALSE(c.Release(false));  // 25 m of way
    for (int i = 51; i < 200; ++i)
        c.Put(MakeReceived(1000 - i * 0.5, i * 0.5, 1000 + i * 10));
    EXPECT_TRUE(c.Release(false));
    EXPECT_EQ(c.GetHeldCount(), 100u);
    EXPECT_EQ(c.Take().frameNumber, 0);
}

TEST(MeasureCollectorTest, OutOfOrderFrameDroppedOnlyWithTheOrderCheck)
{
    for (bool ignore : {false, true}) {
        LogCapture log;
        VMeasureCollector c(false, ignore);
        // 60 rising frames from 4 m teach the direction, then 10, 11, 12, 11.5, 13:
        // all within 10 m of the start, so none is a rollback.
        std::vector<double> xs;
        for (int i = 0; i < 60; ++i)
            xs.push_back(4.0 + i * 0.1);
        for (double x : {10.0, 11.0, 12.0, 11.5, 13.0})
            xs.push_back(x);
        for (size_t i = 0; i < xs.size(); ++i)
            c.Put(MakeReceived(xs[i], i * 1.0, 0));
        EXPECT_FALSE(c.Release(false));
        ASSERT_EQ(c.GetDirection(), 1);
        ASSERT_TRUE(c.Release(false));
        std::vector<double> out;
        for (; c.Ready(); c.Pop())
            out.push_back(c.Front().absCoord);
        ASSERT_GE(out.size(), 4u);
        const std::vector<double> tail(out.end() - 4, out.end());
        if (ignore) {
            EXPECT_EQ(out.size(), 65u);
            EXPECT_EQ(log.TextsAtLevel(VLOG_WARN).size(), 0u);
        } else {
            EXPECT_EQ(tail, (std::vector<double>{10, 11, 11.5, 13}));
            EXPECT_EQ(log.TextsAtLevel(VLOG_WARN),
                      (std::vector<std::wstring>{L"Нарушен порядок кадров между точками 12 и 11.5 - измерение пропущено"}));
        }
    }
}

// Appends the coordinates of the frames released: without stop while the
// collector hands frames on, with stop until it holds none.
void TakeReleased(VMeasureCollector& c, std::vector<double>& out, bool stop)
{
    for (int guard = 0; guard < 10000 && (stop ? c.GetHeldCount() > 0 : c.Release(false)); ++guard) {
        if (stop) {
            EXPECT_TRUE(c.Release(true));
        }
        for (; c.Ready(); c.Pop())
            out.push_back(c.Front().absCoord);
    }
}

// Releases every frame the order check lets through, as the ride does once
// the direction is learnt: Release(false) while it hands frames on, then the
// rest with stop.
std::vector<double> ReleaseAll(VMeasureCollector& c)
{
    std::vector<double> out;
    c.Release(false);  // learns the direction
    TakeReleased(c, out, false);
    TakeReleased(c, out, true);
    return out;
}

TEST(MeasureCollectorTest, WildFramesCostOnlyThemselvesUnderTheOrderCheck)
{
    struct Case {
        const char* name;
        std::vector<double> wild;  // put in after the 200th good frame
        size_t dropped;            // by the order check (the rest are rollbacks)
    };
    for (const Case& c : {Case{"one far behind the start", {-1e6}, 1},
                          Case{"two far behind the start", {-1e6, -1e6 - 1}, 2},
                          Case{"two far behind the start, the second a rollback", {-1e6, -1e6 + 1}, 1}}) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        VMeasureCollector collector(false, false);
        std::vector<double> good;
        for (int i = 0; i < 350; ++i)
            good.push_back(1000.0 + i * 0.5);
        for (int i = 0; i < 350; ++i) {
            collector.Put(MakeReceived(good[i], good[i], 0));
            if (i == 199)
                for (double x : c.wild)
                    collector.Put(MakeReceived(x, good[i] + 0.1, 0));
        }
        const std::vector<double> out = ReleaseAll(collector);
        EXPECT_EQ(out.size(), good.size());
        EXPECT_EQ(out, good);
        EXPECT_EQ(log.TextsAtLevel(VLOG_WARN).size(), c.dropped);
    }
}

// Offers the frames one at a time and releases after each, as the ride
// thread does, then releases the rest with stop.
std::vector<double> OfferOneByOne(VMeasureCollector& c, const std::vector<double>& coords)
{
    std::vector<double> out;
    for (double x : coords) {
        c.Put(MakeReceived(x, x, 0));
        TakeReleased(c, out, false);
    }
    TakeReleased(c, out, true);
    return out;
}

TEST(MeasureCollectorTest, OneWildFrameAheadCostsOnlyItself)
{
    // 350 frames 0.5 m apart from 1000 m, rising or falling, and one more
    // after the 151st at the step given from it (so the next good frame is
    // the step less 0.5 m back from it). The 151st is the 51st after the
    // first batch handed on, where the next batch, up to that frame, is
    // handed on at once.
    struct Case {
        const char* name;
        double step;
        bool wild;
    };
    constexpr int kAt = 150;
    for (const Case& c : {Case{"1e9 m ahead", 1e9, true}, Case{"11 m ahead: 10.5 m back to the next", 11.0, true},
                          Case{"10.5 m ahead: 10 m back to the next", 10.5, false}}) {
        for (double direction : {1.0, -1.0}) {
            for (bool ignore : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (direction > 0 ? ", rising" : ", falling") +
                             (ignore ? "" : ", order check"));
                LogCapture log;
                std::vector<double> good, offered;
                for (int i = 0; i < 350; ++i) {
                    good.push_back(1000.0 + direction * i * 0.5);
                    offered.push_back(good.back());
                    if (i == kAt)
                        offered.push_back(good.back() + direction * c.step);
                }
                std::vector<double> out;
                {
                    VMeasureCollector collector(false, ignore);
                    out = OfferOneByOne(collector, offered);
                }
                if (c.wild) {
                    EXPECT_EQ(out, good);
                    EXPECT_EQ(log.TextsAtLevel(VLOG_ERROR).size(), 1u);
                    EXPECT_EQ(log.Count(VLOG_ERROR, L"далеко от соседних кадров"), 1u);
                } else {
                    // Near enough to be a frame the ride stepped back from:
                    // the next 20 good frames are a rollback, the 21st is
                    // the same coordinate.
                    std::vector<double> expected(good.begin(), good.begin() + kAt + 1);
                    expected.push_back(offered[kAt + 1]);
                    expected.insert(expected.end(), good.begin() + kAt + 22, good.end());
                    EXPECT_EQ(out, expected);
                    EXPECT_EQ(log.Count(VLOG_ERROR, L"пропущено 20 измерений с обратным шагом"), 1u);
                    EXPECT_EQ(log.Count(VLOG_ERROR, L"далеко от соседних кадров"), 0u);
                }
            }
        }
    }
}

// One wild first frame cost many good frames: every later frame more than
// 10 m from it stepping towards it was a rollback (48.73 m ahead cost 153 of
// 400 frames, 1000 m ahead 398). It is dropped with one line, the next
// frame is the start, and the frames after it keep their numbers in order.
// A first frame 10 m or less from the frames after it is no wild frame (nor
// does it cost any); a ride that starts moving backwards keeps its frames.
TEST(MeasureCollectorTest, OneWildFirstFrameCostsOnlyItself)
{
    struct Case {
        const char* name;
        double first;  // the first frame's distance ahead of the next, m
        bool wild;
    };
    for (const Case& c : {Case{"48.73 m ahead", 48.73, true}, Case{"1000 m ahead", 1000.0, true},
                          Case{"1e9 m behind", -1e9, true}, Case{"10.26 m ahead, the third frame 10.01 m", 10.26, true},
                          Case{"10.25 m ahead, the third frame 10 m", 10.25, false}, Case{"10 m ahead", 10.0, false},
                          Case{"0.25 m behind", -0.25, false}}) {
        for (double direction : {1.0, -1.0}) {
            for (bool ignore : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + (direction > 0 ? ", rising" : ", falling") +
                             (ignore ? "" : ", order check"));
                LogCapture log;
                std::vector<double> good;
                for (int i = 0; i < 400; ++i)
                    good.push_back(1000.0 + direction * i * 0.25);
                std::vector<double> offered{good[0] + direction * c.first};
                offered.insert(offered.end(), good.begin(), good.end());
                std::vector<double> out;
                std::vector<int32_t> numbers;
                {
                    VMeasureCollector collector(false, ignore);
                    for (double x : offered) {
                        collector.Put(MakeReceived(x, x, 0));
                        while (collector.Release(false))
                            for (; collector.Ready(); collector.Pop()) {
                                out.push_back(collector.Front().absCoord);
                                numbers.push_back(collector.Front().frameNumber);
                            }
                    }
                    while (collector.Release(true))
                        for (; collector.Ready(); collector.Pop()) {
                            out.push_back(collector.Front().absCoord);
                            numbers.push_back(collector.Front().frameNumber);
                        }
                }
                EXPECT_EQ(log.Count(VLOG_ERROR, L"первого кадра"), c.wild ? 1u : 0u);
                EXPECT_EQ(log.Count(VLOG_ERROR, L"Откат"), 0u);
                // A kept first frame ahead of the ride is the order check's
                // to drop.
                if (c.wild || (!ignore && c.first > 0)) {
                    EXPECT_EQ(out, good);
                } else {
                    EXPECT_EQ(out, offered);
                }
                for (size_t i = 0; i < numbers.size(); ++i)
                    EXPECT_EQ(numbers[i], static_cast<int32_t>(i + (out.size() < offered.size() && !c.wild ? 1 : 0)));
            }
        }
    }
}

// A ride that starts by moving backwards, 8 m or 12 m, and then forwards
// keeps every frame: its first steps are short.
TEST(MeasureCollectorTest, RideStartingBackwardsKeepsItsFrames)
{
    for (double back : {8.0, 12.0}) {
        SCOPED_TRACE(back);
        LogCapture log;
        std::vector<double> offered;
        for (double x = 1000.0; x >= 1000.0 - back; x -= 0.25)
            offered.push_back(x);
        const size_t backwards = offered.size();
        for (double x = 1000.0 - back + 0.125; x < 1200.0; x += 0.25)
            offered.push_back(x);
        std::vector<double> out;
        {
            VMeasureCollector collector(false, true);
            double way = 0.0;
            for (double x : offered) {
                collector.Put(MakeReceived(x, way, 0));
                way += 0.25;
            }
            out = ReleaseAll(collector);
        }
        EXPECT_EQ(log.Count(VLOG_ERROR, L"первого кадра"), 0u);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.front(), 1000.0);
        EXPECT_EQ(std::vector<double>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(backwards)),
                  std::vector<double>(offered.begin(), offered.begin() + static_cast<std::ptrdiff_t>(backwards)));
        // Within 10 m of the start every frame stays; from 12 m back the
        // way forwards towards the start is a rollback, as it always was.
        if (back < 10.0) {
            EXPECT_EQ(out, offered);
        }
    }
}

// The counter of the second frame was checked against the wild first; once
// that is dropped the second is the first and keeps its own counter.
TEST(MeasureCollectorTest, WildFirstFrameLeavesNoCounterRepair)
{
    LogCapture log;
    VMeasureCollector c(false, true);
    c.Put(MakeReceived(5000, 0, 900000));
    c.Put(MakeReceived(100, 100, 3000));  // 897000 pulses back over 4900 m: a jump
    c.Put(MakeReceived(100.25, 100.25, 3005));
    c.Put(MakeReceived(100.5, 100.5, 3010));
    EXPECT_EQ(c.GetCorrected(), 0u);
    ASSERT_TRUE(c.Release(true));
    std::vector<uint32_t> counters;
    for (; c.Ready(); c.Pop())
        counters.push_back(c.Front().dpp);
    EXPECT_EQ(counters, (std::vector<uint32_t>{3000, 3005, 3010}));
    EXPECT_EQ(log.Count(VLOG_ERROR, L"первого кадра 5000"), 1u);
}

TEST(MeasureCollectorTest, FramesWithoutAUsableCoordinateOrWayAreDropped)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double abs;
        double way;
    };
    for (const Case& c : {Case{"NaN coordinate", nan, 0.0}, Case{"infinite coordinate", inf, 0.0},
                          Case{"coordinate of 1e20 m", -1e20, 0.0}, Case{"NaN way", 0.0, nan},
                          Case{"infinite way", 0.0, -inf}}) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        std::vector<double> held;
        {
            VMeasureCollector collector(false, true);
            // The wild frame comes first, where it would become the start,
            // and again in the middle, where it would become the last.
            collector.Put(MakeReceived(c.abs, c.way, 0));
            std::vector<double> xs;
            for (int i = 0; i < 40; ++i)
                xs.push_back(100.0 + i);
            xs.push_back(120.5);  // 19.5 m back: a rollback
            for (size_t i = 0; i < xs.size(); ++i) {
                collector.Put(MakeReceived(xs[i], xs[i], 0));
                if (i == 10)
                    collector.Put(MakeReceived(c.abs, c.way, 0));
            }
            held = ReleaseAll(collector);
        }
        ASSERT_EQ(held.size(), 40u);
        EXPECT_EQ(held.front(), 100.0);
        EXPECT_EQ(held.back(), 139.0);
        EXPECT_EQ(log.Count(VLOG_ERROR, L"не число или вне диапазона"), 2u);
        EXPECT_EQ(log.Count(VLOG_ERROR, L"Откат в точке 139: пропущено 1 измерений"), 1u);
    }
}

// What is still pending when the ride ends is reported once by the
// collector's end: a run of repeated coordinates, and frames without a usable
// coordinate.
TEST(MeasureCollectorTest, PendingReportsAreWrittenAtTheEnd)
{
    LogCapture log;
    {
        VMeasureCollector c(false, true);
        c.Put(MakeReceived(5, 5, 1100));
        c.Put(MakeReceived(6, 6, 1120));
        c.Put(MakeReceived(6, 6.1, 1122));
        c.Put(MakeReceived(6, 6.2, 1124));
        EXPECT_TRUE(log.TextsAtLevel(VLOG_ERROR).empty());
    }
    EXPECT_EQ(log.TextsAtLevel(VLOG_ERROR),
              (std::vector<std::wstring>{L"Дублирующаяся абс.координата в точке 6: пропущено 2 измерений"}));
    LogCapture unusable;
    {
        VMeasureCollector c(false, true);
        c.Put(MakeReceived(5, 5, 1100));
        c.Put(MakeReceived(std::numeric_limits<double>::quiet_NaN(), 6, 1120));
        EXPECT_TRUE(unusable.TextsAtLevel(VLOG_ERROR).empty());
    }
    EXPECT_EQ(unusable.TextsAtLevel(VLOG_ERROR),
              (std::vector<std::wstring>{
                  L"Абс.координата или пройденный путь не число или вне диапазона после точки 5: пропущено 1 измерений"}));
}

// Each report counts its own episode: what one reported is not counted
// again in the next.
TEST(MeasureCollectorTest, EachEpisodeIsReportedWithItsOwnCount)
{
    LogCapture log;
    {
        VMeasureCollector c(false, true);
        // Rollbacks: 1 frame at 101.5, then 2 frames after 120.
        for (double x : {0.0, 5.0, 10.0, 100.0, 101.0, 102.0, 101.5, 103.0, 120.0, 119.0, 118.5, 121.0})
            c.Put(MakeReceived(x, x, static_cast<uint32_t>(1000 + x * 20)));
        // Repeated coordinates: 1 at 130, then 2 at 140.
        for (double x : {130.0, 130.0, 131.0, 140.0, 140.0, 140.0, 141.0})
            c.Put(MakeReceived(x, x, static_cast<uint32_t>(1000 + x * 20)));
    }
    EXPECT_EQ(log.TextsAtLevel(VLOG_ERROR),
              (std::vector<std::wstring>{L"Откат в точке 102: пропущено 1 измерений с обратным шагом координаты",
                                         L"Откат в точке 120: пропущено 2 измерений с обратным шагом координаты",
                                         L"Дублирующаяся абс.координата в точке 130: пропущено 1 измерений",
                                         L"Дублирующаяся абс.координата в точке 140: пропущено 2 измерений"}));
}

// The collector's mark of "no frame yet" is a coordinate as any other: a
// ride that starts exactly there keeps its first frame.
TEST(MeasureCollectorTest, AFirstFrameAtTheUnsetMarkIsKept)
{
    LogCapture log;
    VMeasureCollector c(false, true);
    c.Put(MakeReceived(VMeasureCollector::kUnset, 0, 100));
    c.Put(MakeReceived(VMeasureCollector::kUnset + 1, 1, 120));
    EXPECT_EQ(c.GetAccepted(), 2u);
    EXPECT_TRUE(log.TextsAtLevel(VLOG_ERROR).empty());
}

// The counter fills the low 24 bits of its word: a frame whose counter
// needs no repair is handed on with its word as received, the bits above
// the counter included; a repaired one gets the continued counter.
TEST(MeasureCollectorTest, CounterWordsPassUnchangedUnlessRepaired)
{
    LogCapture log;
    VMeasureCollector c(false, true);
    const uint32_t high = 0x5A000000u;
    c.Put(MakeReceived(100, 100, high | 100000u));
    c.Put(MakeReceived(101, 101, high | 100020u));
    c.Put(MakeReceived(102, 102, high | 900000u));  // a jump, repaired
    // Back to the numbering received: a jump from the repaired counter, and
    // repaired to the very counter it carries.
    c.Put(MakeReceived(103, 103, high | 100022u));
    std::vector<uint32_t> words;
    while (c.GetHeldCount() > 0) {
        EXPECT_TRUE(c.Release(true));
        for (; c.Ready(); c.Pop())
            words.push_back(c.Front().dpp);
    }
    EXPECT_EQ(words, (std::vector<uint32_t>{high | 100000u, high | 100020u, 100021u, 100022u}));
}

// The sign of the speed of the last frame taken: a standing car counts as
// going backwards.
TEST(MeasureCollectorTest, SpeedSignOfTheLastFrame)
{
    for (const auto& [speed, sign] : {std::pair{60.0f, 1}, {0.5f, 1}, {0.0f, -1}, {-0.5f, -1}}) {
        SCOPED_TRACE(speed);
        VMeasureCollector c(false, true);
        c.Put(MakeReceived(1, 1, 100, speed));
        EXPECT_EQ(c.GetSpeedSign(), sign);
    }
}

TEST(MeasureCollectorTest, RideSummary)
{
    LogCapture log;
    {
        VMeasureCollector c(false, true);
        c.LogRideSummary();
    }
    EXPECT_EQ(log.TextsAtLevel(VLOG_INFO), (std::vector<std::wstring>{L"Поездка не производилась"}));

    LogCapture log2;
    VMeasureCollector c(false, true);
    c.Put(MakeReceived(0, 10, 0));
    c.Put(MakeReceived(1, 1260.5, 0));
    c.LogRideSummary();
    const std::vector<std::wstring> lines = log2.TextsAtLevel(VLOG_INFO);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind(L"Время поездки: 0:0:", 0), 0u);
    EXPECT_EQ(lines[1], L"Пройденный путь: 1250.5 м");
    EXPECT_EQ(lines.back(), L"Измерения: 2 кадров, 0 скорректировано");
}

TEST(MeasureCollectorTest, DrainTakesEverythingFromTheNetworkAndStopsInReplay)
{
    for (bool replay : {false, true}) {
        VReceivedFrameQueue queue;
        for (int i = 0; i < 800; ++i)
            queue.Push(MakeReceived(i * 0.25, i * 0.25, 1000 + i * 5));
        VMeasureCollector c(replay, true);
        DrainReceivedFrames(queue, c);
        if (replay) {
            EXPECT_EQ(c.GetHeldCount(), 501u);
            EXPECT_EQ(queue.Size(), 299u);
        } else {
            EXPECT_EQ(c.GetHeldCount(), 800u);
            EXPECT_EQ(queue.Size(), 0u);
        }
    }
}

}  // namespace

}  // namespace measurecollector_test
