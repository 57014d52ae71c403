/*
 * Tests the ride-state helpers one at a time: the text for each state number, a stopwatch that
 * leaves out paused spans, the GNSS point map and its messages, the output fake, and frame-time
 * publishing. The GNSS map keys each point by its coordinate truncated toward zero. A lookup
 * returns the point with the greatest key not above the coordinate, searching blocks of 64 keys
 * backwards. MergeFrom drains one map into another. The stopwatch and the frame-time check run on
 * times the test supplies, so every expected number below is exact.
 */
#include "calclib/ridecontrol/ridestate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/ridecontrol/ridecontrol.h"
#include "calclib/ridecontrol/ridemessages.h"
#include "calclib/ridecontrol/rideoutput.h"
#include "calclib/ridecontrol/testing/fakerideoutput.h"

namespace ridestate_test {

// States 0 to 7 each have their own text, and numbers outside that range, such as 8 or -1, give an
// empty string.
TEST(RideState, TextOfEveryStateAndNoneOutside)
{
    const std::pair<int, std::wstring> cases[] = {
        {0, L"Ожидание точки старта"},
        {1, L"Расшифровка"},
        {2, L"Пауза"},
        {3, L"Ожидание смены направления"},
        {4, L"Смена направления"},
        {5, L"Перезапуск регистрации"},
        {6, L"Завершение расшифровки"},
        {7, L"Останов"},
        {8, L""},
        {-1, L""},
    };
    for (const auto& [state, text] : cases)
        EXPECT_EQ(GetRideStateText(state), text) << state;
}

TEST(RideStopwatch, LeavesThePauseOutAndIgnoresRepeatedCalls)
{
    time64_t now = 0;
    // The clock is a lambda reading the local now, so each step below sets the time exactly.
    VRideStopwatch watch([&now] { return now; });
    watch.Reset();
    EXPECT_EQ(watch.GetSeconds(), 0);
    now = 100;
    watch.Resume();
    now = 120;
    watch.Resume();  // already running: the start stays at 100
    now = 130;
    watch.Suspend();
    watch.Suspend();  // not running: nothing added
    now = 200;
    // Only the span from 100 to 130 counts, which gives 30. The later Resume at 120 did not move
    // the start.
    EXPECT_EQ(watch.GetSeconds(), 30);
    watch.Resume();
    now = 210;
    // The 30 seconds already counted plus the 10 seconds of the current run from 200 give 40, so
    // GetSeconds includes the interval that is still running.
    EXPECT_EQ(watch.GetSeconds(), 40);
    watch.Reset();
    EXPECT_EQ(watch.GetSeconds(), 0);
}

// Only the latitude is set, so it serves as a tag showing which stored point a lookup returned.
VGnssPoint Point(double latitude)
{
    VGnssPoint p;
    p.latitude = latitude;
    p.hasLatitude = true;
    return p;
}

TEST(GnssPoints, TruncatedKeyAndGreatestKeyNotAbove)
{
    EXPECT_EQ(GnssKey(-0.7), 0);
    EXPECT_EQ(GnssKey(15.9), 15);
    EXPECT_EQ(GnssKey(-1.2), -1);
    VGnssPoints points{{0, Point(1)}, {10, Point(2)}, {20, Point(3)}};
    // -0.7 truncates to key 0, not -1, so it finds the point at 0.
    EXPECT_EQ(FindGnssPoint(points, -0.7).latitude, 1);
    EXPECT_EQ(FindGnssPoint(points, 15.5).latitude, 2);
    EXPECT_EQ(FindGnssPoint(points, 20.0).latitude, 3);
    // 19.99 truncates to 19, and the greatest key not above 19 is 10.
    EXPECT_EQ(FindGnssPoint(points, 19.99).latitude, 2);
    VGnssPoints later{{10, Point(2)}, {20, Point(3)}};
    // Any coordinate below the smallest key gives an empty point. So do an empty map and NaN,
    // below.
    EXPECT_TRUE(FindGnssPoint(later, 5).IsEmpty());
    EXPECT_TRUE(FindGnssPoint(later, 9.99).IsEmpty());
    EXPECT_FALSE(FindGnssPoint(later, 10).IsEmpty());
    EXPECT_TRUE(FindGnssPoint(VGnssPoints(), 1e300).IsEmpty());
    EXPECT_TRUE(FindGnssPoint(later, std::nan("")).IsEmpty());
}

TEST(GnssPoints, KeptAsideUntilTenKeysWait)
{
    VGnssPoints local;
    // Nine metres: not yet; a second frame in one metre replaces the first.
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(AddGnssPoint(local, i + 0.25, 0.9, 0.6, 100.0 + i)) << i;
    // 8.75 truncates to key 8, the same key as 8.25, so the size stays 9 and the altitude becomes
    // 200.
    EXPECT_FALSE(AddGnssPoint(local, 8.75, 0.9, 0.6, 200.0));
    EXPECT_EQ(local.size(), 9u);
    ASSERT_NE(local.Get(8), nullptr);
    EXPECT_EQ(local.Get(8)->altitude, 200.0);
    // No position where either is 0.
    EXPECT_FALSE(AddGnssPoint(local, 20.0, 0.0, 0.6, 1.0));
    EXPECT_FALSE(AddGnssPoint(local, 21.0, 0.9, 0.0, 1.0));
    EXPECT_EQ(local.size(), 9u);
    // The tenth.
    EXPECT_TRUE(AddGnssPoint(local, 9.5, 0.9, 0.6, 1.0));
    EXPECT_EQ(local.size(), 10u);
    ASSERT_NE(local.Get(9), nullptr);
    const VGnssPoint& p = *local.Get(9);
    EXPECT_TRUE(p.hasLatitude && p.hasLongitude && p.hasAltitude);
    EXPECT_EQ(p.latitude, 0.9);
    EXPECT_EQ(p.longitude, 0.6);
}

TEST(GnssPoints, GreatestKeyNotAboveAcrossBlocksOfKeys)
{
    // The keys are kept in blocks of 64: a look-up searches its own block
    // up to its key and then the blocks before it, over blocks with no key.
    const std::vector<int> keys{-129, -65, -64, -1, 0, 1, 62, 63, 64, 127, 128, 1000, 70000};
    // The keys sit on both sides of block edges (-65/-64, 63/64, 127/128), and 70000 lies past
    // many empty blocks.
    VGnssPoints points;
    for (const int key : keys)
        points.Set(key, Point(key));
    EXPECT_EQ(points.size(), keys.size());
    struct Case {
        double x;
        double expected;  // the latitude, the key stored; NaN: none
    };
    const double none = std::nan("");
    // For example, 999 falls in a block whose only key is 1000, which is above it. The search then
    // steps back over the empty blocks to 128.
    for (const Case& c : std::vector<Case>{{-130.0, none},
                                           {-129.5, -129},  // truncated toward zero: key -129
                                           {-128.0, -129},
                                           {-64.5, -64},
                                           {-63.0, -64},
                                           {-1.0, -1},
                                           {-0.5, 0},
                                           {2.0, 1},
                                           {62.9, 62},
                                           {63.0, 63},
                                           {64.0, 64},
                                           {126.0, 64},
                                           {127.5, 127},
                                           {999.0, 128},
                                           {69999.0, 1000},
                                           {1e300, 70000}}) {
        const VGnssPoint p = points.Find(c.x);
        if (std::isnan(c.expected))
            EXPECT_TRUE(p.IsEmpty()) << c.x;
        else
            EXPECT_EQ(p.latitude, c.expected) << c.x;
    }
    // Get matches the exact key only, so the unset keys 65 and -63 give null even though Find
    // would return a neighbour.
    EXPECT_EQ(points.Get(65), nullptr);
    EXPECT_EQ(points.Get(-63), nullptr);
    // Setting an existing key replaces its point without changing the count.
    points.Set(63, Point(6300));
    EXPECT_EQ(points.size(), keys.size());
    EXPECT_EQ(points.Find(63.5).latitude, 6300);
}

TEST(GnssPoints, AMergeMovesEveryPointAndReplacesThoseUnderTheSameKey)
{
    VGnssPoints shared{{5, Point(1)}, {70, Point(2)}};
    VGnssPoints local;
    // Into a block the shared points hold, into one they lack, and one
    // replacing a point.
    for (const int key : {6, 70, 200, 201})
        local.Set(key, Point(100 + key));
    // Local holds 6, which joins the block that has 5. It holds 70, which replaces shared's 70,
    // and 200 and 201, which start a new block. That gives 2 + 4 - 1 = 5 points.
    shared.MergeFrom(local);
    EXPECT_TRUE(local.empty());
    EXPECT_TRUE(local.Find(1e9).IsEmpty());
    EXPECT_EQ(shared.size(), 5u);
    for (const auto& [key, latitude] : std::vector<std::pair<int, double>>{
             {5, 1}, {6, 106}, {70, 170}, {200, 300}, {201, 301}}) {
        ASSERT_NE(shared.Get(key), nullptr) << key;
        EXPECT_EQ(shared.Get(key)->latitude, latitude) << key;
    }
    // The local points go on after a merge, their emptied block reused,
    // with nothing left over from before it.
    local.Set(7, Point(7));
    EXPECT_EQ(local.size(), 1u);
    EXPECT_EQ(local.Get(6), nullptr);
    // A lookup that finds nothing returns a default point with latitude 0, so the IsEmpty check
    // below is what tells the two apart.
    EXPECT_EQ(local.Find(6.5).latitude, 0);
    EXPECT_TRUE(local.Find(6.5).IsEmpty());
    shared.MergeFrom(local);
    EXPECT_EQ(shared.size(), 6u);
    EXPECT_EQ(shared.Find(7.5).latitude, 7);
}

TEST(RideMessages, ConstructorsAndQueueOrder)
{
    VTime t = VTime::Zero();
    t.hour = 12;
    const VMvMessageData frameTime(t);
    EXPECT_EQ(frameTime.kind, kMessageFrameTime);
    EXPECT_EQ(frameTime.time, t);
    const VMvMessageData folder(std::wstring(L"/rides/a"));
    EXPECT_EQ(folder.kind, kMessageOutputFolder);
    EXPECT_EQ(folder.text, L"/rides/a");
    EXPECT_FALSE(folder.time.IsEmpty());
    const VMvMessageData notice(kMessageNotice, L"станция", VWayCoord(12, 300.0f));
    // The three constructors leave the same defaults in the fields they do not take.
    for (const VMvMessageData* m : {&frameTime, &folder, &notice}) {
        EXPECT_EQ(m->wholeValue, 0);
        EXPECT_EQ(m->value, -1.0f);
        EXPECT_EQ(m->railGap.side, 0);
        EXPECT_EQ(m->railGap.coordinate, 0.0);
        EXPECT_FALSE(m->deviation);
        EXPECT_FALSE(m->kilometre);
    }

    VMvMessageQueue queue;
    queue.Push(notice);
    VMvMessageData moved(kMessageNotice, L"второе", VWayCoord());
    queue.PushMove(moved);
    VMvMessageData gap(kMessageRailGap, L"", VWayCoord());
    gap.railGap.gap = 12.5f;
    queue.Push(gap);
    // Push stored a copy, so this change does not reach the queued message.
    gap.railGap.gap = 0.0f;  // the queued copy keeps its own record
    std::deque<VMvMessageData> to;
    // MoveAllTo empties the queue in push order, whether each entry came from Push or PushMove.
    queue.MoveAllTo(to);
    EXPECT_TRUE(queue.Empty());
    ASSERT_EQ(to.size(), 3u);
    EXPECT_EQ(to[0].text, L"станция");
    EXPECT_EQ(to[1].text, L"второе");
    EXPECT_EQ(to[2].railGap.gap, 12.5f);
}

TEST(RideOutputs, FakeKeepsTheCallsInOrder)
{
    testing_support::FakeRideOutput out;
    VRideOutputAccess& access = out;
    VTime t = VTime::Zero();
    t.hour = 9;
    t.minute = 5;
    access.StartPart(L"/f", L"part", VAprinfo(1));
    access.SetFrameTime(t);
    access.Record(VMvMessageData(t), L"/f", L"part");
    access.WriteNotifications();
    access.ClosePart(L"/f", L"part");
    // The fake records one string per call, in the order the calls were made.
    const std::vector<std::wstring> expected{L"start /f part", L"time 09:05", L"record 6", L"notifications",
                                             L"close /f part"};
    EXPECT_EQ(out.Calls(), expected);
    ASSERT_EQ(out.Recorded().size(), 1u);
    VNullRideOutput none;  // writes nothing and takes every call
    none.Record(VMvMessageData(t), L"/f", L"part");
}

}  // namespace ridestate_test

namespace ridestate_test {

// Every time shares one fixed date, so only the time of day differs between frames.
VTime At(int hour, int minute, int second)
{
    VTime t = VTime::Zero();
    t.year = 2026;
    t.month = 3;
    t.day = 13;
    t.hour = static_cast<uint16_t>(hour);
    t.minute = static_cast<uint16_t>(minute);
    t.second = static_cast<uint16_t>(second);
    return t;
}

TEST(RideFrameTime, OneMessagePerMinuteOfFrameTime)
{
    VTime kept = At(11, 59, 0);
    std::vector<VTime> published;
    for (const VTime& frame : {At(12, 0, 5), At(12, 0, 40), At(12, 1, 2)}) {
        // NextFrameTime gives a new time only when the frame's minute differs from the kept one.
        // 12:00:05 differs from 11:59 and is published, 12:00:40 is in the same minute and is
        // skipped, and 12:01:02 is published.
        if (const std::optional<VTime> t = NextFrameTime(kept, static_cast<uint32_t>(frame.ToTimeT()))) {
            kept = *t;
            published.push_back(*t);
        }
    }
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published[0].minute, 0);
    EXPECT_EQ(published[0].second, 5);
    EXPECT_EQ(published[1].minute, 1);
    // A stamp of 0 counts as no stamp and publishes nothing.
    EXPECT_FALSE(NextFrameTime(kept, 0));  // a frame without a stamp
}

}  // namespace ridestate_test
