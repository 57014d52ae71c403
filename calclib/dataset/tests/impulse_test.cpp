/*
 * Tests the impulse checks of short rail irregularities. The checks cover the limit table by base
 * and speed, the choice of source parameter by the IMPULSE_SOURCE option and a tuning number, the
 * oversteps derived from a ride, and the per-kilometre statistics. Each ride test builds a small
 * ride with the fixture's Ride, fills source parameters with FillParameter, asks the data set to
 * Load an overstep or kilometre list, and inspects what was derived. The fixture sets a detection
 * option and marks VCalcOptions initialised before each test, while scoped_ lives for the whole
 * test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/singleton.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/impulse.h"
#include "calclib/dataset/impulsesource.h"
#include "calclib/dataset/testing/smallride.h"
#include "calclib/options/testing/scopedoptions.h"
#include "vztlib/paramtypes.h"

namespace impulse_test {

using namespace testing_support;

class Impulse : public ::testing::Test {
protected:
    // The scoped_ member is constructed before SetUp runs, so the option set here falls within its
    // scope.
    void SetUp() override
    {
        SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
        VSingleton<VCalcOptions>::SetInitialized();
    }

    // A ride of 1 m steps with a permitted speed of 80 km/h, joints loaded
    // (none unless added) within the usual 6 m.
    static std::unique_ptr<VDataSet> Ride(uint64_t points = 300)
    {
        // The speed record is added before RefreshSituation, so the situation is derived with the
        // 80 km/h limit. MarkChanged follows the range change so that loads depending on the
        // joints see the 6 m range.
        auto ds = MakeSmallRide(points);
        VAprinfoSpeedRecord speed;
        speed.base = 0;
        speed.end = ds->GetAprinfo().absCoordEnd;
        speed.spd = VSpeeds(VSpeed(80), VSpeed(80));
        ds->GetAprinfo().speedList.Add(speed);
        RefreshSituation(*ds);
        ds->GetComplexJoints().SetDetectionRange(6);
        ds->MarkChanged(COMPLEX_JOINTS);
        return ds;
    }

    // One joint of the kind on the rail of the side at x.
    static void AddJoint(VDataSet& ds, double x, int32_t kind, int32_t side)
    {
        VJointSide half;
        // The index is the coordinate truncated to a whole point, e.g. 106.0 gives 106.
        half.index = static_cast<int64_t>(x);
        half.gap = 5;
        half.coord = x;
        half.jointKind = kind;
        std::vector<VJointSide> left, right;
        (side < 0 ? left : right).push_back(half);
        ds.GetComplexJoints().Pair(left, right);
    }

    static std::vector<const VBasicOverstep*> Found(VDataSet& ds, int32_t code)
    {
        // The pointers belong to the data set's overstep list and are valid only while that list
        // is kept.
        std::vector<const VBasicOverstep*> found;
        for (const VOverstepPtr& o : ds.GetDerivedOversteps(code).oversteps)
            found.push_back(o.get());
        return found;
    }

    ScopedOptions scoped_;
};

TEST_F(Impulse, LimitTableByBaseAndSpeed)
{
    const struct {
        int32_t base;
        VSpeed speed;
        double lower;
        double upper;
    } cases[] = {
        {7, VSpeed(100), 0.15, 0.9}, {7, VSpeed(101), 0.1, 0.8}, {7, VSpeed(260), 0, 0}, {7, VSpeed(), 0, 0},
        {2, VSpeed(0), 0.05, 0.6},   {2, VSpeed(60), 0.05, 0.6}, {2, VSpeed(61), 0.04, 0.5}, {15, VSpeed(140), 0.15, 1.1},
        {15, VSpeed(141), 0.1, 1.0}, {2, VSpeed(200), 0.02, 0.3}, {15, VSpeed(250), 0.07, 0.9}, {7, VSpeed(251), 0, 0},
        {10, VSpeed(80), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.base) + " at " + std::to_string(c.speed.GetValue()));
        // The band is open at both ends. Speeds above 250, an unset speed and the 1.0 m base (10)
        // all give (0, 0). Bands step at the ends of the speed rows: base 7 gives (0.15, 0.9) at
        // 100 km/h and (0.1, 0.8) at 101.
        const VInterval band = GetImpulseLimits(c.base, c.speed);
        EXPECT_DOUBLE_EQ(band.begin, c.lower);
        EXPECT_DOUBLE_EQ(band.end, c.upper);
        EXPECT_FALSE(band.beginClosed);
        EXPECT_FALSE(band.endClosed);
    }
    // The 1.0 m base goes by the threshold; the others by the band's upper bound.
    EXPECT_TRUE(VImpulseCondition(10, VSpeed(80), 2).Check(2.01, 0));
    EXPECT_FALSE(VImpulseCondition(10, VSpeed(80), 2).Check(2.0, 0));
    EXPECT_TRUE(VImpulseCondition(7, VSpeed(100), 2).Check(0.91, 0));
    EXPECT_FALSE(VImpulseCondition(7, VSpeed(100), 2).Check(0.9, 0));
}

// Every row of the limit table at both ends of its speed band.
TEST_F(Impulse, EveryRowOfTheLimitTable)
{
    const struct {
        int32_t low;
        int32_t high;
        double bands[3][2];  // bases 2, 7, 15: lower, upper
    } grid[] = {
        {0, 60, {{0.05, 0.6}, {0.2, 1.0}, {0.3, 1.3}}},
        {61, 100, {{0.04, 0.5}, {0.15, 0.9}, {0.2, 1.2}}},
        {101, 140, {{0.03, 0.4}, {0.1, 0.8}, {0.15, 1.1}}},
        {141, 200, {{0.02, 0.3}, {0.08, 0.7}, {0.1, 1.0}}},
        {201, 250, {{0.01, 0.2}, {0.06, 0.6}, {0.07, 0.9}}},
    };
    const int32_t bases[3] = {2, 7, 15};
    size_t row = 0;
    for (const auto& band : grid)
        for (int b = 0; b < 3; ++b, ++row) {
            // Rows run by speed band, and within each band by base 2, 7, 15: 5 bands by 3 bases
            // give 15 rows. The final check requires the table to hold exactly these rows.
            const VImpulseLimitRow& r = kImpulseLimits.at(row);
            EXPECT_EQ(r.base, bases[b]) << row;
            EXPECT_EQ(r.lowestSpeed, band.low) << row;
            EXPECT_EQ(r.highestSpeed, band.high) << row;
            for (const int32_t speed : {band.low, band.high}) {
                const VInterval limits = GetImpulseLimits(bases[b], VSpeed(speed));
                EXPECT_DOUBLE_EQ(limits.begin, band.bands[b][0]) << row << " at " << speed;
                EXPECT_DOUBLE_EQ(limits.end, band.bands[b][1]) << row << " at " << speed;
            }
        }
    EXPECT_EQ(row, kImpulseLimits.size());
}

TEST_F(Impulse, SourceOfTheListsByOptionAndTuning)
{
    const VCalcOptions ppr;
    // With the default option, base 10 follows the tuning (3 the long list, 1 the short one, 2 the
    // middle one) and side picks the rail. Base 15 gives the long list even with tuning 1.
    EXPECT_EQ(GetImpulseSourceCode(-1, 10, ppr, 3), NER_LONG_LEFT);
    EXPECT_EQ(GetImpulseSourceCode(-1, 10, ppr, 1), NER_SHORT_LEFT);
    EXPECT_EQ(GetImpulseSourceCode(1, 10, ppr, 2), NER_MID_RIGHT);
    EXPECT_EQ(GetImpulseSourceCode(1, 15, ppr, 1), NER_LONG_RIGHT);
    VCalcOptions bk;
    // With the other option value the codes come from the SHN parameters, chosen by side and base:
    // base 15 on the right gives SHNR15 and base 10 on the left with tuning 1 gives SHNL02.
    bk.GetOption(L"IMPULSE_SOURCE").SetValue(L"БК");
    EXPECT_EQ(GetImpulseSourceCode(1, 15, bk, 3), SHNR15);
    EXPECT_EQ(GetImpulseSourceCode(-1, 10, bk, 1), SHNL02);
}

TEST_F(Impulse, RunsAboveTheThresholdAfterRounding)
{
    const struct {
        double value;
        size_t found;
    } cases[] = {{2.0, 0}, {2.1, 1}, {2.04, 0}, {2.06, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        auto ds = Ride();
        // Points 100 to 102 are high, so a found run is centred at 101 with length 102 - 100 = 2,
        // and its norm is the threshold 2.
        FillParameter(*ds, NER_LONG_LEFT, [&](uint64_t i) { return i >= 100 && i <= 102 ? c.value : 0.5; });
        ASSERT_TRUE(ds->Load(IMPULSE_LEFT_OVERSTEP10)) << ds->GetLastMessage();
        const auto found = Found(*ds, IMPULSE_LEFT_OVERSTEP10);
        ASSERT_EQ(found.size(), c.found);
        if (c.found == 1) {
            const VBasicOverstep& o = *found[0];
            EXPECT_EQ(o.GetKind(), VOverstepKind::VImpulseOverstep);
            EXPECT_EQ(o.GetGroup(), 2);
            EXPECT_DOUBLE_EQ(o.GetExactCoord(), 101);
            EXPECT_DOUBLE_EQ(o.GetLength(), 2);
            EXPECT_DOUBLE_EQ(o.GetNorm(), 2);
            EXPECT_EQ(o.GetPrkSpeeds().GetMaxSpeed(), VSpeed(80));
            EXPECT_EQ(static_cast<const VImpulseOverstep&>(o).GetRailSide(), -1);
            EXPECT_EQ(static_cast<const VImpulseOverstep&>(o).GetBase(), 10);
        }
    }
}

TEST_F(Impulse, JointsSwitchesAndTheEndOfTheRide)
{
    const struct {
        const char* what;
        double joint;  // 0: none
        int32_t kind;
        int32_t side;
        bool onSwitch;
        size_t found;
        bool welded;
    } cases[] = {
        {"5 m from a joint", 106, 1, -1, false, 0, false},
        {"5 m from a welded joint of the rail", 106, 2, -1, false, 1, true},
        {"5 m from a welded joint of the other rail", 106, 2, 1, false, 0, false},
        {"a joint exactly 6 m away", 107, 1, -1, false, 1, false},
        {"on a switch", 0, 0, -1, true, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto ds = Ride();
        if (c.joint > 0)
            AddJoint(*ds, c.joint, c.kind, c.side);
        if (c.onSwitch) {
            VAprinfoSwitchRecord sw;
            sw.base = 95;
            sw.end = 105;
            sw.isThere = true;
            ds->GetAprinfo().switchList.Add(sw);
        }
        // The run's middle at 101.
        FillParameter(*ds, NER_LONG_LEFT, [](uint64_t i) { return i >= 100 && i <= 102 ? 3.0 : 0.5; });
        ASSERT_TRUE(ds->Load(IMPULSE_LEFT_OVERSTEP10)) << ds->GetLastMessage();
        const auto found = Found(*ds, IMPULSE_LEFT_OVERSTEP10);
        ASSERT_EQ(found.size(), c.found);
        if (c.found == 1) {
            EXPECT_EQ(found[0]->HasComment(L"свар.ст.", false), c.welded);
        }
    }

    auto ds = Ride();
    // Points 295 to 299 are high up to the ride's last point. The run is still closed and
    // reported, ending at 299.
    FillParameter(*ds, NER_LONG_RIGHT, [](uint64_t i) { return i >= 295 ? 3.0 : 0.5; });
    ASSERT_TRUE(ds->Load(IMPULSE_RIGHT_OVERSTEP10)) << ds->GetLastMessage();
    ASSERT_EQ(Found(*ds, IMPULSE_RIGHT_OVERSTEP10).size(), 1u) << "the run open at the last point";
    EXPECT_DOUBLE_EQ(Found(*ds, IMPULSE_RIGHT_OVERSTEP10)[0]->GetData().end, 299);
}

// A corrupt point and a point of a declared side track are not handed over:
// alone above the threshold, neither makes a run.
TEST_F(Impulse, CorruptAndSideTrackPointsAreLeftOut)
{
    auto ds = Ride();
    VSideway sideway;
    sideway.begin = 200;
    sideway.end = 210;
    sideway.kind = 1;
    ds->GetSideways().Add(sideway);
    ds->MarkChanged(SIDEWAYS);
    FillParameter(
        *ds, NER_LONG_LEFT, [](uint64_t i) { return i == 0 || i == 101 || (i >= 202 && i <= 204) ? 3.0 : 0.5; },
        [](uint64_t i) { return i == 101; });
    ASSERT_TRUE(ds->Load(IMPULSE_LEFT_OVERSTEP10)) << ds->GetLastMessage();
    const auto found = Found(*ds, IMPULSE_LEFT_OVERSTEP10);
    ASSERT_EQ(found.size(), 1u) << "only the run at the first point of the ride";
    EXPECT_DOUBLE_EQ(found[0]->GetExactCoord(), 0);
}

TEST_F(Impulse, ListsWithoutTheirSourceAreNotLoaded)
{
    auto ds = Ride();
    EXPECT_FALSE(ds->Load(IMPULSE_LEFT_OVERSTEP10));
    // The failure message is the data set's standard not-loaded message for the code, with empty
    // extra text.
    EXPECT_EQ(ds->GetLastMessage(), VDataSet::MakeNotLoadedMessage(IMPULSE_LEFT_OVERSTEP10, L""));
    EXPECT_FALSE(ds->IsLoaded(IMPULSE_LEFT_OVERSTEP10));
    // The lists of the other bases are not computed: loaded and empty.
    for (const int32_t code : {IMPULSE_LEFT_OVERSTEP02, IMPULSE_RIGHT_OVERSTEP07, IMPULSE_RIGHT_OVERSTEP15}) {
        EXPECT_TRUE(ds->Load(code)) << ds->GetLastMessage();
        EXPECT_TRUE(ds->GetDerivedOversteps(code).oversteps.empty());
    }
}

TEST_F(Impulse, KilometreStatisticsOfTheShortIrregularities)
{
    // With 1500 one-metre points the first kilometre covers 0 to 1000, which is 1001 points, and
    // the second ends at the ride's last point, 1499.
    auto ds = Ride(1500);
    // At 80 km/h the bands: 0.2 m (0.04, 0.5), 0.7 m (0.15, 0.9), 1.5 m (0.2, 1.2).
    FillParameter(*ds, NER_SHORT_LEFT, [](uint64_t) { return 0.5; });
    FillParameter(*ds, NER_MID_LEFT, [](uint64_t i) { return i == 500 ? 0.8 : 0.3; });
    FillParameter(*ds, NER_LONG_LEFT, [](uint64_t i) { return i % 2 == 0 ? 0.4 : 2.0; });
    FillParameter(*ds, NER_SHORT_RIGHT, [](uint64_t) { return 0.1; });
    FillParameter(*ds, NER_MID_RIGHT, [](uint64_t) { return 1.0; });
    // NER_LONG_RIGHT is still unfilled here; the list needs all six sources, so it must not load.
    EXPECT_FALSE(ds->Load(RAIL_JAGGY_KM_LIST)) << "a source missing";
    FillParameter(*ds, NER_LONG_RIGHT, [](uint64_t i) { return i % 2 == 0 ? 0.4 : 0.6; });
    ASSERT_TRUE(ds->Load(RAIL_JAGGY_KM_LIST)) << ds->GetLastMessage();
    const auto& kms = ds->GetJaggyKmList().GetKms();
    ASSERT_EQ(kms.size(), 2u);
    EXPECT_EQ(kms[0].name, L"101");
    EXPECT_DOUBLE_EQ(kms[0].begin, 0);
    EXPECT_DOUBLE_EQ(kms[0].end, 1000);
    EXPECT_DOUBLE_EQ(kms[1].end, 1499);
    const auto& bands = kms[0].bands;
    ASSERT_EQ(bands.size(), 6u);
    // Bands come left before right, and on each side by base 2, 7, 15.
    const std::vector<std::pair<int32_t, int32_t>> order{{2, -1}, {7, -1}, {15, -1}, {2, 1}, {7, 1}, {15, 1}};
    for (size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(bands[k].base, order[k].first) << k;
        EXPECT_EQ(bands[k].side, order[k].second) << k;
    }
    // On a bound: not counted, all zeros.
    EXPECT_EQ(bands[0].max, 0);
    EXPECT_EQ(bands[0].mean, 0);
    EXPECT_EQ(bands[0].share, 0);
    EXPECT_EQ(bands[4].max, 0) << "above the band";
    EXPECT_FLOAT_EQ(bands[1].max, 0.8f);
    // All 1001 points fall in the band (0.15, 0.9), so the mean takes in the single 0.8 at point
    // 500 and the share is 1.
    EXPECT_NEAR(bands[1].mean, (1000 * 0.3 + 0.8) / 1001, 1e-6);
    EXPECT_DOUBLE_EQ(bands[1].share, 1.0);
    // Every other point of the 1.5 m left band: half of the 1001 points.
    EXPECT_FLOAT_EQ(bands[2].mean, 0.4f);
    // The 2.0 values on odd points exceed 1.2 and are left out. The 501 even points, 0 to 1000,
    // each hold 0.4, so the mean is 0.4 and the deviation 0.
    EXPECT_NEAR(bands[2].share, 501.0 / 1001, 1e-12);
    EXPECT_NEAR(bands[2].sko, 0, 1e-9);
    EXPECT_FLOAT_EQ(bands[3].mean, 0.1f);
    // 0.4 and 0.6 in turn: mean 0.5, population deviation 0.1.
    EXPECT_FLOAT_EQ(bands[5].max, 0.6f);
    EXPECT_NEAR(bands[5].mean, (501 * 0.4 + 500 * 0.6) / 1001, 1e-6);
    // Both 0.4 and 0.6 lie inside (0.2, 1.2), so all 1001 points count, and the mean is 0.4998.
    EXPECT_NEAR(bands[5].sko, 0.1, 1e-4);
}

}  // namespace impulse_test
