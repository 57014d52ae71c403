/*
 * Tests the profile-irregularity calculation: the degree table by speed, wave length and
 * amplitude, and single half-waves judged with CheckJaggyProfileWave. Further tests split the
 * JAGGY_PROFILE parameter into half-waves at sign changes, derive the vertical acceleration
 * parameter and its oversteps, and run VJaggyProfile on GRADIENT with vertical curves and side
 * tracks left out. Rides are point data sets with one point per metre, built by Ride. Parameters
 * are filled by coordinate, and the data set loads derived lists on request.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/jaggyprofile.h"
#include "calclib/dataset/rideend.h"
#include "calclib/dataset/slopes.h"
#include "calclib/dataset/testing/pointdataset.h"
#include "calclib/geometry/planelements.h"
#include "calclib/options/testing/scopedoptions.h"
#include "calclib/oversteps/derivedoversteps.h"
#include "vztlib/paramtypes.h"

namespace jaggyprofile_test {

namespace {

using namespace testing_support;

void SetSpeed(VAprinfo& aprinfo, double from, double to, int32_t speed)
{
    VAprinfoSpeedRecord record;
    record.base = from;
    record.end = to;
    // Only speed slot 0 is set, which is the speed the degree checks read.
    record.spd.SetSpeed(0, VSpeed(speed));
    aprinfo.speedList.Add(record);
}

// A ride 0..200 m every metre at the speed given (none for -1).
std::unique_ptr<VDataSet> Ride(int32_t speed, double to = 200)
{
    auto ds = MakePointDataSet(MakeCoordinates(0, to, 1));
    // Ride(-1) adds no speed record, so positions on that ride have no speed at all.
    if (speed > 0)
        SetSpeed(ds->GetAprinfo(), 0, 3000, speed);
    return ds;
}

const VJaggyProfileOverstep& Wave(const VDerivedOverstepQueue& list, size_t k)
{
    // at throws when k is out of range. The cast requires the list to hold only
    // VJaggyProfileOversteps.
    return static_cast<const VJaggyProfileOverstep&>(*list.oversteps.at(k));
}

class JaggyProfile : public ::testing::Test {
protected:
    ScopedOptions scoped_;
};

TEST_F(JaggyProfile, DegreeBandsJustInsideAndOutside)
{
    struct Case {
        int32_t speed;
        double length, amplitude;
        int32_t degree;
    };
    // Each row is speed in km/h, wave length in m, amplitude in mm and expected degree. A
    // threshold amplitude gets the higher degree: at 150 km/h a 10 m wave with 70 mm is degree 2
    // and with 69.9 mm degree 1. Length bands change at 100 m and 150 m. Speeds of 140 or less,
    // above 250, or none give 0.
    const Case cases[] = {
        {150, 10, 70, 2},     {150, 10, 69.9, 1},  {150, 500, 40, 1},   {150, 10, 39.9, 0},
        {141, 10, 40, 1},     {140, 10, 100, 0},   {160, 10, 70, 2},    {161, 10, 30, 1},
        {180, 99.9, 60, 2},   {180, 99.9, 59.9, 1}, {180, 99.9, 29.9, 0}, {180, 100, 40, 1},
        {180, 100, 39.9, 0},  {180, 100, 89.9, 1}, {180, 100, 90, 2},   {200, 100, 90, 2},
        {201, 149.9, 35, 1},  {201, 149.9, 34.9, 0}, {220, 149.9, 70, 2}, {220, 150, 69.9, 1},
        {220, 150, 49.9, 0},  {250, 150, 100, 2},  {251, 150, 200, 0},  {-1, 10, 500, 0},
        // Every band's speed ends, and waves shorter than a metre.
        {161, 100, 40, 1},    {161, 100, 39.9, 0}, {200, 99.9, 30, 1},  {200, 99.9, 29.9, 0},
        {201, 150, 50, 1},    {201, 150, 49.9, 0}, {250, 149.9, 35, 1}, {250, 149.9, 34.9, 0},
        {150, 0.5, 40, 1},    {180, 0.5, 30, 1},   {220, 0.5, 35, 1},   {220, 149.9, 69.9, 1},
        {251, 10, 100, 0},    {220, 150, 99.9, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetJaggyProfileDegree(c.speed, c.length, c.amplitude), c.degree)
            << c.speed << " km/h, " << c.length << " m, " << c.amplitude << " mm";
}

TEST_F(JaggyProfile, WaveIsJudgedAtTheSpeedOfItsMiddle)
{
    auto ds = Ride(-1);
    SetSpeed(ds->GetAprinfo(), 100, 200, 150);
    VDerivedOverstepQueue list;
    // The arguments are begin, end, middle, signed extreme and steepest slope. A wave is judged
    // only if its middle has a speed; 30 m has none here.
    CheckJaggyProfileWave(0, 60, 30, -80, 1, ds->GetAprinfo(), list);  // no speed at 30 m
    EXPECT_TRUE(list.oversteps.empty());
    // The middle at 130 m has 150 km/h, and the length 160 - 100 = 60 m is below 100. The
    // amplitude 80 reaches 70 and gives degree 2, while the value keeps its sign.
    CheckJaggyProfileWave(100, 160, 130, -80, 1.5, ds->GetAprinfo(), list);
    ASSERT_EQ(list.oversteps.size(), 1u);
    const VJaggyProfileOverstep& w = Wave(list, 0);
    EXPECT_EQ(w.GetJaggyDegree(), 2);
    EXPECT_EQ(w.GetDegreeText(), L"П");
    EXPECT_EQ(w.GetData().type, 10022u);
    EXPECT_EQ(w.GetData().value, -80);
    EXPECT_EQ(w.GetData().length, 60);
    EXPECT_EQ(w.GetSteepestSlope(), 1.5);
}

TEST_F(JaggyProfile, WaveTouchingABridgeAtItsRoundedEndCarriesTheBridge)
{
    auto ds = Ride(150);
    VAprinfoIndexRecord bridge;
    bridge.base = 150;
    bridge.end = 170;
    bridge.value = 1;
    ds->GetAprinfo().bridgeList.Add(bridge);
    VDerivedOverstepQueue list;
    // The bridge starts at 150. An end of 149.6 rounds to 150 and touches it, while 149.4 rounds
    // to 149 and does not.
    CheckJaggyProfileWave(100, 149.6, 120, 50, 1, ds->GetAprinfo(), list);
    CheckJaggyProfileWave(100, 149.4, 120, 50, 1, ds->GetAprinfo(), list);
    ASSERT_EQ(list.oversteps.size(), 2u);
    EXPECT_TRUE(Wave(list, 0).IsOnBridge());
    EXPECT_EQ(Wave(list, 0).GetCommentText(), L"[мост]");
    EXPECT_FALSE(Wave(list, 1).IsOnBridge());
}

TEST_F(JaggyProfile, HalfWavesSplitAtSignChangesAndTheLastReachesTheEnd)
{
    auto ds = Ride(150);
    // +50 up to 59 m, -80 at the change point 60 m, then -45 to the end.
    FillByCoordinate(*ds, JAGGY_PROFILE, [](double x) { return x < 60 ? 50 : x == 60 ? -80 : -45; });
    ASSERT_TRUE(ds->Load(JAGGY_PROFILE_OVERSTEP)) << ds->GetLastMessage();
    const VDerivedOverstepQueue& list = ds->GetDerivedOversteps(JAGGY_PROFILE_OVERSTEP);
    // A second wave exists only when runs left open at the ride's end are judged.
    ASSERT_EQ(list.oversteps.size(), kJudgeRunsOpenAtRideEnd ? 2u : 1u);
    // The change point closes the first wave and gives it its extreme.
    EXPECT_EQ(Wave(list, 0).GetData().begin, 0);
    EXPECT_EQ(Wave(list, 0).GetData().end, 60);
    EXPECT_EQ(Wave(list, 0).GetData().value, -80);
    EXPECT_EQ(Wave(list, 0).GetData().coord, 60);
    EXPECT_EQ(Wave(list, 0).GetJaggyDegree(), 2);
    const VJaggyProfileOverstep& last = Wave(list, 1);
    EXPECT_EQ(last.GetData().begin, 60);
    EXPECT_EQ(last.GetData().end, 200);
    EXPECT_EQ(last.GetData().value, -45);
    // All points after the change hold -45, and the extreme is taken at the first of them, 61. At
    // 150 km/h a 45 mm wave of 140 m gives degree 1.
    EXPECT_EQ(last.GetData().coord, 61);
    EXPECT_EQ(last.GetJaggyDegree(), 1);
}

TEST_F(JaggyProfile, AccelerationRunsLongerThanTheLengthIncludingOneAtTheEnd)
{
    auto ds = Ride(150, 100);
    // Runs over the 0.2 limit: 20..30 m (exactly 10 m), 50..61 m, 89 m to the end.
    FillByCoordinate(*ds, JAGGY_ACCELERATION_VERTICAL, [](double x) {
        return (x >= 20 && x <= 30) || (x >= 50 && x <= 61) || x >= 89 ? 0.5 : 0.0;
    });
    VJaggyProfileSettings settings;
    settings.accelerationLength = 10;
    VDerivedOverstepQueue list;
    EXPECT_TRUE(CalcAccelerationVerticalOversteps(list, *ds, settings));
    EXPECT_TRUE(list.loaded);
    // The run from 20 to 30 is exactly the 10 m length and is not reported, because a run must be
    // longer. The run from 50 to 61 is 11 m and is reported. The run from 89 to the end is
    // reported only when open runs are judged.
    ASSERT_EQ(list.oversteps.size(), kJudgeRunsOpenAtRideEnd ? 2u : 1u);
    EXPECT_EQ(list.oversteps[0]->GetData().begin, 50);
    EXPECT_EQ(list.oversteps[0]->GetData().end, 61);
    EXPECT_EQ(list.oversteps[1]->GetData().begin, 89);
    EXPECT_EQ(list.oversteps[1]->GetData().end, 100);
    EXPECT_EQ(list.oversteps[1]->GetData().value, 0.5);
}

TEST_F(JaggyProfile, AccelerationFromTheFirstDefinedPointUpToTheLast)
{
    auto ds = Ride(150);
    FillByCoordinate(*ds, JAGGY_PROFILE, [](double x) { return x >= 20 && x <= 80 ? (x - 50) * (x - 50) / 10 : 0; });
    ds->GetParameter(JAGGY_PROFILE).SetCorrupt(150, true);
    ASSERT_TRUE(ds->Load(JAGGY_ACCELERATION_VERTICAL)) << ds->GetLastMessage();
    const VParameter& a = ds->GetParameter(JAGGY_ACCELERATION_VERTICAL);
    EXPECT_EQ(a.GetItem(19), 0);
    EXPECT_EQ(a.GetItem(80), 0);
    const double v = 150 / 3.6;
    // (p(0) - 2 p(20) + p(40)) / 20² · v² / 1000
    // (p(x - 20) - 2 p(x) + p(x + 20)) / 20² · v² / 1000 where both ends are
    // defined.
    EXPECT_NEAR(a.GetItem(40), (90 - 2 * 10 + 10) / 400.0 * v * v / 1000, 1e-4);
    // At 50 m: p(30) = 40, p(50) = 0 and p(70) = 40, so with v = 41.67 m/s the value is 80 / 400 ·
    // 1736.1 / 1000 ≈ 0.347.
    EXPECT_NEAR(a.GetItem(50), (40 - 0 + 40) / 400.0 * v * v / 1000, 1e-4);
    EXPECT_FALSE(a.GetCorrupt(50));
    // A corrupt point within the base: 0 and corrupt (past the last defined
    // point nothing is computed).
    auto corrupt = Ride(150);
    FillByCoordinate(*corrupt, JAGGY_PROFILE, [](double x) { return x >= 20 && x <= 180 ? 1 + x / 100 : 0; });
    corrupt->GetParameter(JAGGY_PROFILE).SetCorrupt(100, true);
    ASSERT_TRUE(corrupt->Load(JAGGY_ACCELERATION_VERTICAL));
    // A corrupt source point within the base makes the result at that point corrupt and 0.
    EXPECT_TRUE(corrupt->GetParameter(JAGGY_ACCELERATION_VERTICAL).GetCorrupt(100));
    EXPECT_EQ(corrupt->GetParameter(JAGGY_ACCELERATION_VERTICAL).GetItem(100), 0);
}

TEST_F(JaggyProfile, VerticalCurvesAreLeftOutOnlyWhenSwitchedOff)
{
    for (const bool curves : {true, false}) {
        auto ds = Ride(-1, 1000);
        FillByCoordinate(*ds, GRADIENT, [](double x) { return 3 * std::sin(x / 7); });
        VSlope curve;
        curve.x1 = 500;
        curve.x2 = 600;
        curve.verticalCurve = true;
        ds->GetSlopeList(PROFILE_SLOPE_ELEMENT).Add(curve);
        ds->MarkChanged(PROFILE_SLOPE_ELEMENT);
        VJaggyProfileSettings settings;
        settings.curves = curves;
        VJaggyProfile jaggy;
        ASSERT_TRUE(jaggy.Calculate(*ds, settings));
        // No speed: a base of 60 m, half base 30 m; the closed ends touch.
        for (const uint64_t i : {470u, 550u, 630u}) {
            EXPECT_EQ(jaggy.GetCorrupt(i), !curves) << i;
            EXPECT_EQ(jaggy.GetItem(i) == 0, !curves) << i;
        }
        for (const uint64_t i : {469u, 631u}) {
            EXPECT_FALSE(jaggy.GetCorrupt(i)) << i;
            EXPECT_NE(jaggy.GetItem(i), 0) << i;
        }
    }
}

TEST_F(JaggyProfile, SideTracksAreLeftOutAndCutTheAccelerationRuns)
{
    auto ds = Ride(150, 1000);
    FillByCoordinate(*ds, GRADIENT, [](double x) { return 3 * std::sin(x / 7); });
    VPlanElement side;
    side.kind = PLAN_ELEM_SIDEWAY;
    side.begin = 500;
    side.end = 600;
    ds->GetPlanElemList(MODEL_PLAN_ELEM_LIST).Add(side);
    ds->MarkChanged(MODEL_PLAN_ELEM_LIST);
    VJaggyProfile jaggy;
    ASSERT_TRUE(jaggy.Calculate(*ds, VJaggyProfileSettings()));
    // 150 km/h: a base of 100 m, half base 50 m.
    EXPECT_TRUE(jaggy.GetCorrupt(450));
    EXPECT_EQ(jaggy.GetItem(450), 0);
    EXPECT_FALSE(jaggy.GetCorrupt(449));
    EXPECT_NE(jaggy.GetItem(449), 0);
    // A run over the side track is cut at it.
    FillByCoordinate(*ds, JAGGY_ACCELERATION_VERTICAL, [](double x) { return x >= 480 && x <= 520 ? 0.5 : 0.0; });
    VDerivedOverstepQueue list;
    CalcAccelerationVerticalOversteps(list, *ds, VJaggyProfileSettings());
    ASSERT_EQ(list.oversteps.size(), 1u);
    EXPECT_EQ(list.oversteps[0]->GetData().begin, 480);
    // The run from 480 to 520 reaches into the side track, so it ends at 499, the last point
    // before the track.
    EXPECT_EQ(list.oversteps[0]->GetData().end, 499);
}

TEST_F(JaggyProfile, FlatProfileHasNoIrregularityAndNoInputFails)
{
    auto ds = Ride(150, 400);
    FillByCoordinate(*ds, GRADIENT, [](double) { return 2; });
    ASSERT_TRUE(ds->Load(JAGGY_PROFILE_OVERSTEP)) << ds->GetLastMessage();
    // A constant gradient of 2 gives a profile near 0, so no wave reaches a degree.
    EXPECT_NEAR(ds->GetParameter(JAGGY_PROFILE).GetItem(200), 0, 1e-3);
    EXPECT_TRUE(ds->GetDerivedOversteps(JAGGY_PROFILE_OVERSTEP).oversteps.empty());
    auto bare = Ride(150);
    // Without GRADIENT filled, JAGGY_PROFILE cannot be computed and stays unloaded.
    EXPECT_FALSE(bare->Load(JAGGY_PROFILE));
    EXPECT_FALSE(bare->IsLoaded(JAGGY_PROFILE));
}

}  // namespace

}  // namespace jaggyprofile_test
