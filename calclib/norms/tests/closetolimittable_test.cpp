/*
 * Tests FindCloseToLimitRecord, which picks one of four close-to-limit records by speed, and
 * checks the bands stored in them. Each case gives a passenger and a freight speed and the
 * expected record index. The index is found as the pointer's distance from the table start, with
 * -1 for none.
 */
#include <gtest/gtest.h>

#include "calclib/norms/closetolimittable.h"
#include "calclib/norms/tests/norms_testing.h"

namespace closetolimittable_test {

namespace {

using namespace norms_testing;

// Marks a speed that is not set in the case table.
constexpr int N = VSpeed::NotSet;

// Passenger band first, then freight, records in stored order; every band
// edge just inside and outside. -1 is no record.
TEST(CloseToLimitTable, RecordBySpeeds)
{
    ASSERT_EQ(CloseToLimitTable.size(), 4u);
    // Passenger 150 lies above every passenger band, so the freight speed decides: 61 to 90 gives
    // record 1. With passenger 12 and freight 15 both miss, since the freight bands start at 16.
    // Freight 130 matches nothing, and with both speeds unset no record is found.
    const struct {
        int passenger;
        int freight;
        int record;
    } cases[] = {
        {130, N, 0},  {121, N, 0},  {140, N, 0},  {141, N, -1}, {120, N, 1}, {61, N, 1},  {60, N, 2},
        {41, N, 2},   {40, N, 3},   {15, N, 3},   {14, N, -1},  {150, 70, 1}, {150, 61, 1}, {150, 90, 1},
        {150, 91, -1}, {150, 60, 2}, {150, 41, 2}, {150, 40, 3}, {150, 16, 3}, {150, 15, -1}, {12, 15, -1},
        {N, N, -1},   {N, 70, 1},   {N, 130, -1},
    };
    for (const auto& c : cases) {
        const VCloseToLimitRecord* record = FindCloseToLimitRecord(VSpeeds(c.passenger, c.freight));
        EXPECT_EQ(record ? record - CloseToLimitTable.data() : -1, c.record) << c.passenger << "/" << c.freight;
    }
    // The greatest speed plays no part: category 4 alone.
    VSpeeds highSpeed;
    // Only category 4 is set, at 130 km/h; with no passenger or freight speed there is no record.
    highSpeed.SetSpeed(4, 130);
    EXPECT_EQ(FindCloseToLimitRecord(highSpeed), nullptr);
}

TEST(CloseToLimitTable, RowsAsTranscribed)
{
    const VCloseToLimitRecord& first = CloseToLimitTable[0];
    EXPECT_TRUE(SameBand(first.Rich, Closed(24, 25)));
    EXPECT_TRUE(SameBand(first.ShortRich, Closed(15, 15)));
    EXPECT_TRUE(SameBand(first.Distortion, Closed(12, 12)));
    EXPECT_TRUE(SameBand(first.Level, Closed(15, 16)));
    // Record 0 has NoSpeedBand for freight, so no freight speed selects it; 121 to 140 km/h reach
    // it only as a passenger speed.
    EXPECT_EQ(first.FreightSpeeds, NoSpeedBand);
    const VCloseToLimitRecord& last = CloseToLimitTable[3];
    EXPECT_TRUE(SameBand(last.Rich, Closed(46, 50)));
    EXPECT_TRUE(SameBand(last.ShortRich, Closed(37, 40)));
    EXPECT_TRUE(SameBand(last.Pit, Closed(28, 30)));
    EXPECT_TRUE(SameBand(last.Distortion, Closed(24, 25)));
    EXPECT_TRUE(SameBand(last.Level, Closed(28, 30)));
    EXPECT_EQ(last.PassengerSpeeds, SpeedBand(15, 40));
    EXPECT_EQ(last.FreightSpeeds, SpeedBand(16, 40));
    EXPECT_TRUE(SameBand(CloseToLimitTable[1].Pit, Closed(19, 20)));
    EXPECT_TRUE(SameBand(CloseToLimitTable[2].ShortRich, Closed(33, 35)));
    // A degree-2 pit at passenger 130 is close to the limit at 15, not at 14.
    const VCloseToLimitRecord* record = FindCloseToLimitRecord(VSpeeds(130, VSpeed()));
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->Pit.Contains(15));
    EXPECT_FALSE(record->Pit.Contains(14));
}

}  // namespace

}  // namespace closetolimittable_test
