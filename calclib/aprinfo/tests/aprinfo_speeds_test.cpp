/*
 * Checks the data set's speed queries: extremes per category and over category sets, temporary
 * restrictions and test runs, the speeds at one coordinate, the presence tests, and the transition
 * speed ramp between records. Speed and WithSpeeds build sets that hold only a speed list, from
 * rows where -1 leaves a category without a value. Each query answers -1 or an empty VSpeeds when
 * nothing applies.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "calclib/aprinfo/aprinfo.h"

namespace aprinfo_speeds_test {

namespace {

// pass is stored as category 0 and freight as category 1, the categories the tests below query.
struct SpeedRow {
    double base;
    double end;
    int pass;     // -1: not set
    int freight;  // -1: not set
};

VAprinfoSpeedRecord Speed(const SpeedRow& row)
{
    VAprinfoSpeedRecord r;
    r.base = row.base;
    r.end = row.end;
    r.spd = VSpeeds(VSpeed(row.pass), VSpeed(row.freight));
    return r;
}

VAprinfo WithSpeeds(const std::vector<SpeedRow>& rows)
{
    VAprinfo a(1);
    for (const auto& row : rows)
        a.speedList.Add(Speed(row));
    return a;
}

// Extremes skip unset speeds and records that only touch the range: over (50, 150) the passenger
// maximum and minimum are both 80, because [100, 200) has no passenger speed.
TEST(AprinfoSpeeds, ExtremesOverRanges)
{
    // [0, 100) 80/-, [100, 200) -/60, [200, 300) 60/50
    const VAprinfo a = WithSpeeds({{0, 100, 80, -1}, {100, 200, -1, 60}, {200, 300, 60, 50}});
    struct Case {
        double from, to;
        int maxPass, minPass, maxFreight, minFreight;
    };
    const Case cases[] = {
        {50, 150, 80, 80, 60, 60},      // 80 and not set give 80 both ways
        {50, 250, 80, 60, 60, 50},      // 80 and 60
        {100, 200, -1, -1, 60, 60},     // records touching at 100 and 200 do not count
        {0, 100, 80, 80, -1, -1},
        {300, 400, -1, -1, -1, -1},     // touches the last record only
        {-50, 0, -1, -1, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " .. " << c.to);
        EXPECT_EQ(a.GetMaxSpeed(0, c.from, c.to).GetValue(), c.maxPass);
        EXPECT_EQ(a.GetMinSpeed(0, c.from, c.to).GetValue(), c.minPass);
        EXPECT_EQ(a.GetMaxSpeed(1, c.from, c.to).GetValue(), c.maxFreight);
        EXPECT_EQ(a.GetMinSpeed(1, c.from, c.to).GetValue(), c.minFreight);
    }

    // One entry per category that has a speed in the range; both categories do here, so the size
    // is 2.
    const VSpeeds maxima = a.GetMaxSpeeds(50, 250);
    EXPECT_EQ(maxima.size(), 2u);
    EXPECT_EQ(maxima.GetSpeed(0).GetValue(), 80);
    EXPECT_EQ(maxima.GetSpeed(1).GetValue(), 60);
    const VSpeeds minima = a.GetMinSpeeds(50, 250);
    EXPECT_EQ(minima.GetSpeed(0).GetValue(), 60);
    EXPECT_EQ(minima.GetSpeed(1).GetValue(), 50);
    EXPECT_TRUE(a.GetMaxSpeeds(400, 500).empty());
    EXPECT_TRUE(a.GetMinSpeeds(400, 500).empty());

    // Over a set of categories.
    EXPECT_EQ(a.GetMaxSpeedOf(std::set<VTrainCategory>{0, 1}, 50, 250).GetValue(), 80);
    EXPECT_EQ(a.GetMinSpeedOf(std::set<VTrainCategory>{0, 1}, 50, 250).GetValue(), 50);
    // Over (50, 150) the only freight speed is 60 from [100, 200), since [0, 100) has none.
    EXPECT_EQ(a.GetMinSpeedOf(FREIGHT_CATEGORIES, 50, 150).GetValue(), 60);
    // An empty category set finds no speed and gives -1.
    EXPECT_EQ(a.GetMaxSpeedOf(std::set<VTrainCategory>{}, 50, 250).GetValue(), -1);
    EXPECT_EQ(a.GetMinSpeedOf(std::set<VTrainCategory>{}, 50, 250).GetValue(), -1);
}

// Over (50, 150) the passenger minimum is 25 from t2; the freight minimum is 40 from t1, because
// t2 leaves freight unset. At coordinate 200 no restriction applies because t2 ends there, and the
// test run starting at 150 gives nothing at 100.
TEST(AprinfoSpeeds, TemporaryRestrictionsAndTestRuns)
{
    VAprinfo a(1);
    VAprinfoTempSpeedRecord t1;
    t1.base = 0;
    t1.end = 100;
    t1.spd = VSpeeds(VSpeed(60), VSpeed(40));
    VAprinfoTempSpeedRecord t2 = t1;
    t2.base = 100;
    t2.end = 200;
    t2.spd = VSpeeds(VSpeed(25), VSpeed(-1));
    a.speedTmpList.Add(t1);
    a.speedTmpList.Add(t2);
    VAprinfoTestrunRecord run;
    run.base = 150;
    run.end = 250;
    run.spd = VSpeeds(VSpeed(40), VSpeed(40));
    a.testrunList.Add(run);

    EXPECT_EQ(a.GetMinTempSpeed(0, 50, 150).GetValue(), 25);
    EXPECT_EQ(a.GetMinTempSpeed(1, 50, 150).GetValue(), 40);
    EXPECT_EQ(a.GetMinTempSpeed(0, 200, 300).GetValue(), -1);
    const VSpeeds minima = a.GetMinTempSpeeds(50, 150);
    EXPECT_EQ(minima.GetSpeed(0).GetValue(), 25);
    EXPECT_EQ(minima.GetSpeed(1).GetValue(), 40);

    EXPECT_EQ(a.GetTempSpeeds(100).GetSpeed(0).GetValue(), 25);
    EXPECT_TRUE(a.GetTempSpeeds(200).empty());
    EXPECT_EQ(a.GetTestrunSpeeds(150).GetSpeed(1).GetValue(), 40);
    EXPECT_TRUE(a.GetTestrunSpeeds(100).empty());
}

TEST(AprinfoSpeeds, SpeedsAtCoordinateAndPresence)
{
    const VAprinfo a = WithSpeeds({{100, 200, 120, 80}, {200, 300, -1, -1}});
    EXPECT_EQ(a.GetSpeeds(150).GetSpeed(0).GetValue(), 120);
    EXPECT_EQ(a.GetSpeed(1, 199.9).GetValue(), 80);
    // The boundary belongs to the later record.
    EXPECT_EQ(a.GetSpeed(0, 200).GetValue(), -1);
    // Before the first record every category gives -1.
    EXPECT_TRUE(a.GetSpeeds(50).empty());
    for (VTrainCategory c : ALL_TRAIN_CATEGORIES)
        EXPECT_EQ(a.GetSpeed(c, 50).GetValue(), -1);

    EXPECT_TRUE(a.HasSpeeds());
    // A record whose categories are all -1 does not count as having speeds.
    EXPECT_FALSE(WithSpeeds({{0, 100, -1, -1}}).HasSpeeds());
    EXPECT_FALSE(VAprinfo(1).HasSpeeds());
    // Touching counts for the range test, unlike for the extremes.
    EXPECT_TRUE(a.HasSpeedsInRange(0, 100));
    EXPECT_EQ(a.GetMaxSpeed(0, 0, 100).GetValue(), -1);
    EXPECT_TRUE(a.HasSpeedsInRange(200, 250));  // touches [100, 200)
    EXPECT_FALSE(a.HasSpeedsInRange(210, 250)); // only the record without speeds
    EXPECT_FALSE(a.HasSpeedsInRange(0, 99));

    VAprinfo other(1);
    VAprinfoSpeedRecord sapsan;
    sapsan.base = 0;
    sapsan.end = 100;
    // A speed in category 4 alone is enough for HasSpeeds.
    sapsan.spd.SetSpeed(4, 250);
    other.speedList.Add(sapsan);
    EXPECT_TRUE(other.HasSpeeds());
}

TEST(AprinfoSpeeds, TransitionSpeed)
{
    // The last two records share speeds, so the ramp starts at 1000 and the speed stays at 120 up
    // to 4000.
    const VAprinfo three = WithSpeeds({{0, 1000, 60, 60}, {1000, 3000, 120, 90}, {3000, 4000, 120, 90}});
    const VAprinfo shortCase = WithSpeeds({{0, 100, 40, 40}, {100, 200, 120, 120}});
    const VAprinfo falling = WithSpeeds({{0, 1000, 120, 120}, {1000, 2000, 60, 60}});
    struct Case {
        const char* name;
        const VAprinfo& a;
        VTrainCategory category;
        double x;
        int expected;
    };
    // Traces with a slope of 0.5: at 1050 the speed is 60 + 0.5 * 50 = 85; at 1200 it is 60 + 0.5
    // * 200 = 160, which exceeds the record's 120 and is held to 120. Falling at 100: 60 + 0.5 *
    // 900 is held to 120.
    const Case cases[] = {
        // Rising ramp 0.5 km/h per metre from 60 at 1000.
        {"three records, 50 m in", three, 0, 1050, 85},
        {"three records, ramp above the speed", three, 0, 1200, 120},
        // Halves go to the even neighbour: 60.5 and 61.5.
        {"three records, half rounded down", three, 0, 1001, 60},
        {"three records, half rounded up", three, 0, 1003, 62},
        {"three records, slower record", three, 0, 500, 60},
        {"three records, last record", three, 0, 3500, 120},
        // Slope 80 / 100 = 0.8 km/h per metre.
        {"short record", shortCase, 0, 150, 80},
        {"short record, at its begin", shortCase, 0, 100, 40},
        // Falling ramp towards the slower record at 1000: 60 + 0.5 * 50.
        {"before a slower record", falling, 0, 950, 85},
        {"before a slower record, far", falling, 0, 100, 120},
        // Freight: 60 -> 90 over 2000 m, slope 0.5: 60 + 0.5 * 40.
        {"freight", three, 1, 1040, 80},
        {"before the first record", three, 0, -1, -1},
        {"after the last record", three, 0, 4000, -1},
        {"category without speeds", three, 4, 1500, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.a.GetTransitionSpeed(c.category, c.x).GetValue(), c.expected) << c.name;
    // An empty data set has no record to ramp from, so the result is -1.
    EXPECT_EQ(VAprinfo(1).GetTransitionSpeed(0, 0).GetValue(), -1);
}

}  // namespace

}  // namespace aprinfo_speeds_test
