#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "baselib/testing/logcapture.h"
#include "baselib/log.h"
#include "calclib/intake/coordbinder.h"
#include "calclib/intake/coordcorrection.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/intake/testing/intaketesting.h"
#include "calclib/options/detectoptions.h"

namespace coordbinder_test {

namespace {

using testing_support::MakeReceived;
using testing_support::MakeWay;
using testing_support::LogCapture;

constexpr uint16_t kKmPost = 0x40;

// Kilometres 1 ... 20 of 1000 m from absolute 0; the ride's own
// correction, empty.
class BinderTest : public ::testing::Test {
protected:
    VCoordCorrectionAccess Correction() { return VCoordCorrectionAccess{&correction_, &correctionMutex_}; }

    // Confirmation is not asked with the first flag set and the second clear.
    static VBindStartOptions NoConfirmation()
    {
        VBindStartOptions o;
        o.confirmFirst = true;
        o.confirmSecond = false;
        return o;
    }

    std::vector<VMvParameter> TakeAll(VMvCoordBinder& binder)
    {
        std::vector<VMvParameter> out;
        while (binder.HasReady()) {
            VMvParameter p;
            binder.TakeReady(p);
            out.push_back(p);
        }
        return out;
    }

    VMvImportedParameter Frame(int number, double way, uint16_t buttons = 0, uint32_t rfid = 0, double abs = 0)
    {
        VMvImportedParameter f = MakeReceived(abs, way, 0, 60.0f, buttons, rfid);
        f.frameNumber = number;
        return f;
    }

    VAprinfo way_ = MakeWay(1, 20, 0.0);
    VBindOutputs outputs_;
    VBindConfirmFlags flags_;
    VCoordCorrection correction_;
    std::mutex correctionMutex_;
};

TEST_F(BinderTest, WithoutWaitingEveryFrameIsPositionedAtOnce)
{
    VMvCoordBinder binder(NoConfirmation(), outputs_, flags_, Correction());
    binder.SetSection(way_, 0, 5000.0, 9000.0, -1.0, false, false);
    for (int i = 0; i < 5; ++i)
        binder.Process(Frame(i, 10.0 + i));
    const std::vector<VMvParameter> out = TakeAll(binder);
    ASSERT_EQ(out.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(out[i].boundAbsCoord, 5000.0 - (10.0 + i));
        EXPECT_DOUBLE_EQ(out[i].correctedAbsCoord, out[i].boundAbsCoord);
        EXPECT_FALSE(out[i].corrected);
        EXPECT_EQ(out[i].section, 0);
    }
    EXPECT_EQ(out[0].wayCoord.km, 5);
    EXPECT_NEAR(out[0].wayCoord.m, 990.0, 1e-3);
    EXPECT_EQ(binder.GetCoordSign(), -1);
}

TEST_F(BinderTest, RepeatedKmPostReportedOnceAndTheRepeatsLoseTheirBits)
{
    LogCapture log;
    VMvCoordBinder binder(NoConfirmation(), outputs_, flags_, Correction());
    binder.SetSection(way_, 0, 3000.0, 9000.0, 1.0, true, true);
    binder.Process(Frame(0, 0.0));
    binder.Process(Frame(1, 0.5));
    EXPECT_EQ(binder.GetPendingCount(), 2u);
    binder.Process(Frame(2, 1.0, kKmPost | 0x1));
    EXPECT_FALSE(binder.IsWaiting());
    binder.Process(Frame(3, 1.5, kKmPost));
    binder.Process(Frame(4, 2.0, kKmPost | 0x1));
    binder.Process(Frame(5, 4.5, kKmPost));  // 3.5 m after: a new passage
    const std::vector<VMvParameter> out = TakeAll(binder);
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[2].buttons, kKmPost | 0x1);
    EXPECT_EQ(out[3].buttons, 0);
    EXPECT_EQ(out[4].buttons, 0);
    EXPECT_EQ(out[5].buttons, kKmPost);
    // Bound by the mark at start, snapped to the nearer end of km 4 (3000 m).
    EXPECT_DOUBLE_EQ(out[2].boundAbsCoord, 3000.0);
    EXPECT_DOUBLE_EQ(out[0].boundAbsCoord, 2999.0);
    EXPECT_EQ(outputs_.pointName.get(), L"км столб");
    EXPECT_DOUBLE_EQ(outputs_.boundCoord.get(), 3000.0);
    EXPECT_EQ(outputs_.boundPoint.get().km, 4);
    EXPECT_EQ(log.Count(VLOG_DEBUG, L"Участок номер 0: привязка по точке \"км столб\" c координатой 3000"), 1u);
    EXPECT_EQ(log.Count(VLOG_INFO, L"Точка привязки координаты: "), 1u);
}

TEST_F(BinderTest, MarkFlagsFollowTheFilteredMarksWord)
{
    // The left butt strap (0x8000) seen on three frames 1 m apart, then on
    // the next joint; the right one (0x1000) once with the kilometre post.
    VMvCoordBinder binder(NoConfirmation(), outputs_, flags_, Correction());
    binder.SetSection(way_, 0, 0.0, 9000.0, 1.0, false, false);
    const uint16_t words[] = {0x8000, 0x8000, 0x8000, 0x1000 | kKmPost, 0x8000};
    const double ways[] = {10.0, 11.0, 12.0, 13.0, 22.5};
    for (int i = 0; i < 5; ++i)
        binder.Process(Frame(i, ways[i], words[i]));
    const std::vector<VMvParameter> out = TakeAll(binder);
    ASSERT_EQ(out.size(), 5u);
    const bool left[] = {true, false, false, false, true};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(out[i].marks[VMvParameter::kButtStrapLeftFlag], left[i]) << i;
        EXPECT_EQ(out[i].marks[VMvParameter::kButtStrapRightFlag], i == 3) << i;
        EXPECT_EQ(out[i].GetMarkKindFlag(0), i == 3) << i;
    }
}

// Frames without marks between the repeats of a mark do not end its
// passage: only frames minDistance (3 m) of way after the mark reported do.
TEST_F(BinderTest, UnmarkedFramesWithinTheDistanceKeepTheMarkFiltered)
{
    VMvCoordBinder binder(NoConfirmation(), outputs_, flags_, Correction());
    binder.SetSection(way_, 0, 0.0, 9000.0, 1.0, false, false);
    const struct {
        double way;
        uint16_t word;
        uint16_t left;
    } frames[] = {
        {10.0, 0x8000, 0x8000}, {11.0, 0, 0}, {12.0, 0, 0},
        {12.9, 0x8000, 0},       // 2.9 m after the reported one: a repeat
        {13.0, 0, 0},            // 3 m: the passage ends
        {13.1, 0x8000, 0x8000},  // a new passage
        {16.2, 0, 0},           {16.2, 0x8000, 0x8000},
    };
    int number = 0;
    for (const auto& f : frames)
        binder.Process(Frame(number++, f.way, f.word));
    const std::vector<VMvParameter> out = TakeAll(binder);
    ASSERT_EQ(out.size(), std::size(frames));
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].buttons, frames[i].left) << i;
        EXPECT_EQ(out[i].marks[VMvParameter::kButtStrapLeftFlag], frames[i].left != 0) << i;
    }
}

// The records handed over are the binder's own, in order, and it keeps no
// reference to them; the plain taking sees the same records.
TEST_F(BinderTest, ReadyRecordsAreHandedOverWhole)
{
    VMvCoordBinder binder(NoConfirmation(), outputs_, flags_, Correction());
    binder.SetSection(way_, 0, 1000.0, 9000.0, 1.0, false, false);
    for (int i = 0; i < 3; ++i)
        binder.Process(Frame(i, 5.0 + i));
    std::shared_ptr<VMvParameter> first = binder.TakeReadyRecord();
    ASSERT_TRUE(first);
    EXPECT_EQ(first.use_count(), 1);
    EXPECT_EQ(first->frameNumber, 0);
    EXPECT_DOUBLE_EQ(first->boundAbsCoord, 1005.0);
    const std::vector<VMvParameter> rest = TakeAll(binder);
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[1].frameNumber, 2);
    EXPECT_DOUBLE_EQ(rest[1].boundAbsCoord, 1007.0);
}

TEST_F(BinderTest, SleeperTagPassedOncePerPassage)
{
    VMvCoordBinder binder(NoConfirmation(), outputs_, flags_, Correction());
    binder.SetSection(way_, 0, 0.0, 9000.0, 1.0, false, false);
    const uint32_t tags[] = {0, 77, 77, 77, 0, 77, 77};
    const double ways[] = {0, 0.5, 1.0, 1.5, 2.0, 2.5, 6.0};
    for (int i = 0; i < 7; ++i)
        binder.Process(Frame(i, ways[i], 0, tags[i]));
    std::vector<uint32_t> passed;
    for (const VMvParameter& p : TakeAll(binder))
        passed.push_back(p.rfidTag);
    EXPECT_EQ(passed, (std::vector<uint32_t>{0, 77, 0, 0, 0, 77, 77}));
}

TEST_F(BinderTest, StartOfSectionAfterTheExpectedWay)
{
    LogCapture log;
    VMvCoordBinder binder(NoConfirmation(), outputs_, flags_, Correction());
    binder.SetSection(way_, 1, 2000.0, 2100.0, 1.0, false, true);
    int n = 0;
    for (; binder.IsWaiting() && n < 1000; ++n)
        binder.Process(Frame(n, n * 1.0));
    // The span first exceeds 100 m at the frame 101 m from the first.
    EXPECT_EQ(n, 102);
    EXPECT_EQ(outputs_.pointName.get(), L"начало участка");
    const std::vector<VMvParameter> out = TakeAll(binder);
    ASSERT_EQ(out.size(), 102u);
    // r = start + 101 m, the frame there is bound to it.
    EXPECT_DOUBLE_EQ(out.back().boundAbsCoord, 2101.0);
    EXPECT_DOUBLE_EQ(out.front().boundAbsCoord, 2000.0);
    EXPECT_FLOAT_EQ(outputs_.passedWay.get(), 101.0f);
}

TEST_F(BinderTest, LongWaitWithoutAPointIsReportedOnce)
{
    LogCapture log;
    VMvCoordBinder binder(NoConfirmation(), outputs_, flags_, Correction());
    binder.SetSection(way_, 0, 2000.0, 2100.0, 1.0, false, true);  // section 0: no start-of-section point
    for (int i = 0; i < 2500; ++i)
        binder.Process(Frame(i, i * 1.0));
    EXPECT_TRUE(binder.IsWaiting());
    EXPECT_EQ(binder.GetPendingCount(), 2500u);
    EXPECT_EQ(log.Count(VLOG_WARN, L"нет точки привязки"), 1u);
    // The ride stops: the next frame binds whatever it is.
    binder.SetForced();
    binder.Process(Frame(2500, 2500.0));
    EXPECT_FALSE(binder.IsWaiting());
    EXPECT_EQ(outputs_.pointName.get(), L"принудительно");
    EXPECT_EQ(binder.GetReadyCount(), 2501u);
}

TEST_F(BinderTest, KilometrePostSnapsToTheNearerEndOfItsKilometre)
{
    VMvCoordBinder binder(NoConfirmation(), outputs_, flags_, Correction());
    binder.SetSection(way_, 0, 0.0, 1.0, 1.0, false, false);
    EXPECT_DOUBLE_EQ(binder.SnapPoint(700.0, 0), 1000.0);
    EXPECT_EQ(outputs_.boundPoint.get().km, 1);
    EXPECT_DOUBLE_EQ(binder.SnapPoint(300.0, 0), 0.0);
    EXPECT_DOUBLE_EQ(binder.SnapPoint(5300.0, 0), 5000.0);
    // Another kind keeps its place.
    EXPECT_DOUBLE_EQ(binder.SnapPoint(5300.0, 1), 5300.0);
}

TEST_F(BinderTest, ConfirmationRejectedBySecondThreadThenAccepted)
{
    VBindStartOptions options;
    options.confirmFirst = false;  // ask
    ASSERT_TRUE(options.AsksConfirmation());
    VMvCoordBinder binder(options, outputs_, flags_, Correction());
    binder.SetSection(way_, 0, 3000.0, 9000.0, 1.0, true, true);

    std::thread operatorThread([&] {
        for (bool accept : {false, true}) {
            for (int i = 0; i < 1000 && !flags_.request.get(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            (accept ? flags_.accept : flags_.reject).set();
            for (int i = 0; i < 1000 && flags_.request.get(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    binder.Process(Frame(0, 0.0));
    binder.Process(Frame(1, 1.0, kKmPost));
    EXPECT_TRUE(binder.IsWaiting());  // rejected
    EXPECT_FALSE(flags_.request.get());
    EXPECT_FALSE(flags_.reject.get());
    binder.Process(Frame(2, 2.0));
    binder.Process(Frame(3, 10.0, kKmPost));  // the next reported point asks again
    operatorThread.join();
    EXPECT_FALSE(binder.IsWaiting());
    EXPECT_FALSE(flags_.accept.get());
    const std::vector<VMvParameter> out = TakeAll(binder);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_DOUBLE_EQ(out[3].boundAbsCoord, 3000.0);
    EXPECT_DOUBLE_EQ(out[0].boundAbsCoord, 2990.0);
}

// The point the operator edits before accepting is the one bound, by the
// way passed and by the measuring computer's coordinate alike.
TEST_F(BinderTest, AcceptedPointIsThePointAsTheOperatorEditedIt)
{
    VBindStartOptions options;
    options.confirmFirst = false;  // ask
    for (const bool byComputer : {false, true}) {
        SCOPED_TRACE(byComputer);
        VMvCoordBinder binder(options, outputs_, flags_, Correction());
        if (byComputer)
            binder.SetSectionByComputer(way_, 0, true);
        else
            binder.SetSection(way_, 0, 3000.0, 9000.0, 1.0, true, true);
        double proposed = 0.0;
        std::thread operatorThread([&] {
            for (int i = 0; i < 2000 && !flags_.request.get(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            proposed = outputs_.boundCoord.get();
            outputs_.boundCoord.set(3250.0);
            flags_.accept.set();
        });
        binder.Process(Frame(0, 0.0, 0, 0, 2990.0));
        binder.Process(Frame(1, 10.0, kKmPost, 0, 3000.0));
        operatorThread.join();
        EXPECT_DOUBLE_EQ(proposed, 3000.0);
        EXPECT_FALSE(binder.IsWaiting());
        const std::vector<VMvParameter> out = TakeAll(binder);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_DOUBLE_EQ(out[1].boundAbsCoord, 3250.0);
        EXPECT_DOUBLE_EQ(out[0].boundAbsCoord, 3240.0);
    }
}

// The numbers are checked whether the records are moved out or taken over
// whole.
TEST_F(BinderTest, FallingWayPassedIsDroppedAndNumbersAreChecked)
{
    for (const bool whole : {false, true}) {
        LogCapture log;
        VMvCoordBinder binder(NoConfirmation(), outputs_, flags_, Correction());
        binder.SetSection(way_, 0, 0.0, 9000.0, 1.0, false, false);
        binder.Process(Frame(0, 5.0, 0, 0, 100.0));
        binder.Process(Frame(1, 4.0, 0, 0, 101.0));
        binder.Process(Frame(2, 6.0));
        EXPECT_EQ(log.TextsAtLevel(VLOG_ERROR),
                  (std::vector<std::wstring>{L"Пройденный путь 4.00 меньше предыдущего кадра 5.00 - "
                                             L"измерение пропущено (абс.к-та 101.00)"}));
        std::vector<VMvParameter> out;
        if (whole) {
            while (binder.HasReady())
                out.push_back(*binder.TakeReadyRecord());
        } else {
            out = TakeAll(binder);
        }
        ASSERT_EQ(out.size(), 2u) << whole;
        EXPECT_EQ(out[0].frameNumber, 0) << whole;
        EXPECT_EQ(out[1].frameNumber, 2) << whole;
        EXPECT_EQ(log.TextsAtLevel(VLOG_WARN), (std::vector<std::wstring>{L"Выдан кадр с номером 2 после 0"})) << whole;
    }
}

TEST_F(BinderTest, FramesWithoutAUsableCoordinateOrWayAreDropped)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double way;
        double abs;
    };
    for (const Case& c : {Case{"NaN coordinate", 1.0, nan}, Case{"infinite coordinate", 1.0, -inf},
                          Case{"coordinate beyond a 64-bit integer", 1.0, 9.3e18}, Case{"NaN way", nan, 5300.0},
                          Case{"infinite way", inf, 5300.0}, Case{"way of 1e20 m", 1e20, 5300.0}}) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        VMvCoordBinder binder(NoConfirmation(), outputs_, flags_, Correction());
        // By the computer's coordinate the first frame's is converted to a
        // kilometre: the wild frame must not be that first frame.
        binder.SetSectionByComputer(way_, 0, false);
        binder.Process(Frame(0, c.way, 0, 0, c.abs));
        binder.Process(Frame(1, 2.0, 0, 0, 5302.0));
        // The last way is still the good frame's: a falling way is dropped.
        binder.Process(Frame(2, c.way, 0, 0, c.abs));
        binder.Process(Frame(3, 1.5, 0, 0, 5301.5));
        binder.Process(Frame(4, 3.0, 0, 0, 5303.0));
        const std::vector<VMvParameter> out = TakeAll(binder);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_DOUBLE_EQ(out[0].boundAbsCoord, 4302.0);
        EXPECT_DOUBLE_EQ(out[1].boundAbsCoord, 4303.0);
        EXPECT_EQ(log.Count(VLOG_ERROR, L"не число или вне диапазона - измерение пропущено"), 2u);
        EXPECT_EQ(log.Count(VLOG_ERROR, L"меньше предыдущего кадра"), 1u);
    }
}

// Of the points a frame reports, the first that the options allow binding
// at names the point (and decides whether it snaps to a kilometre's end); a
// reported point the options do not allow is passed over, so a km post
// reported beside the station the section waits for cannot make the station
// a kilometre post.
TEST_F(BinderTest, PointIsNamedByTheFirstKindReportedAndAllowed)
{
    VBindStartOptions options = NoConfirmation();
    options.atKmPost = false;
    options.atStation = true;
    VMvCoordBinder binder(options, outputs_, flags_, Correction());
    binder.SetSection(way_, 0, 3300.0, 9000.0, 1.0, true, true);
    binder.Process(Frame(0, 0.0));
    binder.Process(Frame(1, 1.0, kKmPost));
    EXPECT_TRUE(binder.IsWaiting());
    binder.Process(Frame(2, 10.0, kKmPost | 0x10));
    EXPECT_FALSE(binder.IsWaiting());
    EXPECT_EQ(outputs_.pointName.get(), L"станция");
    EXPECT_DOUBLE_EQ(outputs_.boundCoord.get(), 3300.0);  // a station keeps its place
    const std::vector<VMvParameter> out = TakeAll(binder);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_DOUBLE_EQ(out[2].boundAbsCoord, 3300.0);
}

TEST_F(BinderTest, ByComputerCoordinateAndMarkerCorrection)
{
    {
        VAprinfo a = way_;
        a.markers_passport.markers.push_back(VMarker(-1, 4000.0, 5, MARKER_KM, 0, 0, VTime::Zero(), L"паспорт"));
        correction_.Init(a, 18, 30);
        VDetectOptions options;
        options.GetOption(L"NO_CORRECTION_DELAY").SetValue(L"Да");
        correction_.BindMarkers(VMarker(-1, 4006.0, 5, MARKER_KM, 0, 0, VTime::Zero(), L""), options);
    }
    VMvCoordBinder binder(NoConfirmation(), outputs_, flags_, Correction());
    binder.SetSectionByComputer(way_, 0, false);
    // The computer's 5 km 300 m is absolute 4300 here.
    binder.Process(Frame(0, 0.0, kKmPost, 0, 5300.0));
    binder.Process(Frame(1, 1.0, 0, 0, 5301.0));
    EXPECT_DOUBLE_EQ(binder.GetCorrection(), -1000.0);
    const std::vector<VMvParameter> out = TakeAll(binder);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].buttons, 0);  // the first frame's marks are cleared
    EXPECT_DOUBLE_EQ(out[1].boundAbsCoord, 4301.0);
    EXPECT_TRUE(out[1].corrected);
    EXPECT_DOUBLE_EQ(out[1].correctedAbsCoord, 4295.0);
    EXPECT_EQ(out[1].wayCoord.km, 5);
    EXPECT_NEAR(out[1].wayCoord.m, 295.0, 1e-3);
}

TEST_F(BinderTest, NewSectionBindsTheFramesNotYetHandedOut)
{
    VMvCoordBinder binder(NoConfirmation(), outputs_, flags_, Correction());
    binder.SetSection(way_, 0, 1000.0, 9000.0, 1.0, false, true);
    for (int i = 0; i < 10; ++i)
        binder.Process(Frame(i, i * 1.0));
    EXPECT_EQ(binder.GetPendingCount(), 10u);
    binder.SetSection(way_, 1, 7000.0, 6000.0, -1.0, false, false);
    const std::vector<VMvParameter> out = TakeAll(binder);
    ASSERT_EQ(out.size(), 10u);
    EXPECT_EQ(out[9].section, 1);
    EXPECT_DOUBLE_EQ(out[9].boundAbsCoord, 7000.0 - 9.0);
}

// The ride ends while frames wait for a point: no frame comes to bind them,
// so they are bound where they are, a lone first frame too.
TEST_F(BinderTest, ForcedBindingOfTheFramesLeftWaiting)
{
    LogCapture log;
    VMvCoordBinder binder(NoConfirmation(), outputs_, flags_, Correction());
    binder.SetSection(way_, 0, 2000.0, 9000.0, 1.0, false, true);
    for (int i = 0; i < 5; ++i)
        binder.Process(Frame(i, 10.0 + i));
    binder.BindPending();  // not forced: they go on waiting
    EXPECT_EQ(binder.GetPendingCount(), 5u);
    binder.SetForced();
    binder.BindPending();
    EXPECT_FALSE(binder.IsWaiting());
    EXPECT_EQ(binder.GetPendingCount(), 0u);
    const std::vector<VMvParameter> out = TakeAll(binder);
    ASSERT_EQ(out.size(), 5u);
    // The first frame is the section's start.
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(out[i].boundAbsCoord, 2000.0 + i) << i;
    EXPECT_EQ(outputs_.pointName.get(), L"принудительно");
    EXPECT_EQ(log.Count(VLOG_DEBUG, L"Участок номер 0: привязка по точке \"принудительно\""), 1u);
    binder.BindPending();  // nothing left
    EXPECT_FALSE(binder.HasReady());

    VMvCoordBinder lone(NoConfirmation(), outputs_, flags_, Correction());
    lone.SetSection(way_, 0, 2000.0, 9000.0, 1.0, false, true);
    lone.SetForced();
    lone.Process(Frame(0, 10.0));
    EXPECT_EQ(lone.GetPendingCount(), 1u);
    lone.BindPending();
    const std::vector<VMvParameter> single = TakeAll(lone);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_DOUBLE_EQ(single[0].boundAbsCoord, 2000.0);
}

// A change to a point binds the frames not yet handed out anew: a kilometre
// post among them is the same passage it was, whether the last frame came
// just inside or just outside the repeat distance after it; a true repeat
// stays filtered, and so does one in the next frame.
TEST_F(BinderTest, NewSectionJudgesAFramesMarkOnce)
{
    // A continuation keeps the post in its record.
    {
        VMvCoordBinder binder(NoConfirmation(), outputs_, flags_, Correction());
        binder.SetSection(way_, 0, 0.0, 9000.0, 1.0, false, false);
        binder.Process(Frame(0, 5.5));
        binder.Process(Frame(1, 6.0, kKmPost));
        binder.Process(Frame(2, 8.9));
        binder.SetSection(way_, 1, 3000.0, 9000.0, 1.0, false, false);
        const std::vector<VMvParameter> out = TakeAll(binder);
        ASSERT_EQ(out.size(), 3u);
        EXPECT_EQ(out[1].buttons, kKmPost);
        EXPECT_TRUE(out[1].GetMarkKindFlag(0));
    }
    // The first frame of a section bound by the computer's coordinate loses
    // its marks, one bound anew too.
    {
        VMvCoordBinder binder(NoConfirmation(), outputs_, flags_, Correction());
        binder.SetSection(way_, 0, 0.0, 9000.0, 1.0, false, false);
        binder.Process(Frame(0, 0.0, kKmPost, 0, 5000.0));
        binder.Process(Frame(1, 1.0, 0, 0, 5001.0));
        binder.SetSectionByComputer(way_, 1, false);
        const std::vector<VMvParameter> out = TakeAll(binder);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].buttons, 0);
        EXPECT_FALSE(out[0].GetMarkKindFlag(0));
    }
    for (const double after : {2.9, 3.1}) {
        SCOPED_TRACE(after);
        VMvCoordBinder binder(NoConfirmation(), outputs_, flags_, Correction());
        binder.SetSection(way_, 0, 0.0, 9000.0, 1.0, false, false);
        for (int i = 0; i < 6; ++i)
            binder.Process(Frame(i, i * 1.0));
        EXPECT_EQ(TakeAll(binder).size(), 6u);
        // Not yet handed out: a frame just before the post, the post, a
        // repeat of it and the last frame processed.
        binder.Process(Frame(6, 5.5));
        binder.Process(Frame(7, 6.0, kKmPost));
        binder.Process(Frame(8, 6.5, kKmPost));
        binder.Process(Frame(9, 6.0 + after));
        binder.SetSection(way_, 1, 3000.0, 9000.0, 1.0, true, true);
        EXPECT_FALSE(binder.IsWaiting());
        EXPECT_EQ(outputs_.pointName.get(), L"км столб");
        // Within the distance of the post a repeat, after 3.1 m a new passage.
        binder.Process(Frame(10, 6.0 + after, kKmPost));
        const std::vector<VMvParameter> out = TakeAll(binder);
        ASSERT_EQ(out.size(), 5u);
        EXPECT_EQ(out[1].buttons, kKmPost);
        EXPECT_EQ(out[2].buttons, 0);
        EXPECT_EQ(out[4].buttons, after < 3.0 ? 0 : kKmPost);
        EXPECT_DOUBLE_EQ(out[1].boundAbsCoord, 3000.0);
        EXPECT_DOUBLE_EQ(out[0].boundAbsCoord, 2999.5);
        EXPECT_EQ(out[0].section, 1);
    }
}

}  // namespace

}  // namespace coordbinder_test
