#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "calclib/detectors/testing/extratesting.h"
#include "calclib/detectors/wear.h"
#include "calclib/oversteps/overstep_classes.h"

namespace wear_test {

using namespace testing_support;

const std::wstring kCdi = L"ЦДИ-436/р";
const std::wstring kCp = L"ЦП-617";

// Wear points of the value from `from` to `to` every 0.25 m, closed by a
// point of no wear 0.25 m further; the records found.
std::vector<VOverstepPtr> WearRun(VWearOverstepDetector& detector, double from, double to, double value)
{
    for (double x = from; x <= to + 1e-9; x += 0.25)
        detector.Put(VPoint(x, value));
    detector.Put(VPoint(to + 0.25, 0));
    return TakeReady(detector);
}

TEST(WearDetector, FinderOfLargeWearTakesTheRawValueAboveTheDisplayRange)
{
    // "ЦП-617", rail type 0, 120/80 on a wide curve: 15 (rounded) is no
    // side-wear deviation, so the large-wear finder decides by the raw value.
    struct Case {
        double value;
        size_t records;
    };
    for (const Case& c : {Case{15.4, 1}, Case{15.0, 0}, Case{15.04, 1}}) {
        VExtraRide ride({.instruction = kCp});
        VWearOverstepDetector detector(ride.Context());
        const auto out = WearRun(detector, 1000, 1000, c.value);
        ASSERT_EQ(out.size(), c.records) << c.value;
        if (c.records == 1) {
            EXPECT_EQ(out.front()->GetType(), 4u);
            EXPECT_EQ(out.front()->GetLength(), 1);
            EXPECT_EQ(out.front()->GetValue(), 15);
            EXPECT_FALSE(out.front()->RestrictsSpeed());
        }
    }
}

TEST(WearDetector, MinimumLengthByInstruction)
{
    struct Case {
        std::wstring instruction;
        double to;
        size_t records;
    };
    // 120 km/h: the "ЦДИ-436/р" limit is 15 mm; runs of 4 m and 5 m.
    const Case cases[] = {
        {kCdi, 1004, 0}, {kCdi, 1004.5, 1}, {kCdi, 1005, 1}, {kCp, 1000, 1}, {kCp, 1004, 1},
    };
    for (const Case& c : cases) {
        VExtraRide ride({.instruction = c.instruction});
        VWearOverstepDetector detector(ride.Context());
        const auto out = WearRun(detector, 1000, c.to, 22);
        ASSERT_EQ(out.size(), c.records) << c.to;
        if (!out.empty()) {
            EXPECT_EQ(out.front()->GetLength(), std::max(std::floor(c.to - 1000 + 0.5), 1.0));
        }
    }
}

TEST(WearDetector, RunWithACorruptPointMakesNoRecordAndFlushClosesTheOpenRun)
{
    VExtraRide ride({.instruction = kCp});
    VWearOverstepDetector detector(ride.Context());
    detector.Put(VPoint(1000, 25));
    detector.Put(VPoint(1000.25, 25, true));
    detector.Put(VPoint(1000.5, 0));
    EXPECT_TRUE(TakeReady(detector).empty());
    detector.Put(VPoint(1001, 25));
    detector.Put(VPoint(1001.25, std::numeric_limits<double>::infinity()));
    detector.Put(VPoint(1001.5, 0));
    EXPECT_TRUE(TakeReady(detector).empty());
    detector.Put(VPoint(1010, 25));
    EXPECT_TRUE(TakeReady(detector).empty());
    const auto out = DrainAfterFlush(detector);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front()->GetCoord(), 1010);
}

TEST(WearDetector, FramesGiveTheWearOfTheOuterRail)
{
    VExtraRide ride({.instruction = kCp});
    VWearOverstepDetector detector(ride.Context());
    for (double x = 1000; x < 1003; x += 0.25)
        detector.Put(MakeFrameAt(x, [&](VMvParameter& f) {
            f.curveSide = 1;
            SetSlot(f.ppr.iznIntLeft, x < 1002 ? 25 : 0);
            SetSlot(f.ppr.iznIntRight, 3);
        }));
    const auto out = TakeReady(detector);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front()->GetValue(), 25);
    EXPECT_EQ(out.front()->GetLength(), 2);
}

TEST(WearRecord, AtASwitchOrNearAnIntervalObjectNoSearchDoubtfulExcluded)
{
    for (const FakeObjectKind kind : {FakeObjectKind::Switch, FakeObjectKind::IntervalObject}) {
        VExtraRide ride({.instruction = kCp});
        ride.AddObject(kind, 990, 1010);
        VWearOverstepDetector detector(ride.Context());
        const auto out = WearRun(detector, 1000, 1002, 25);
        ASSERT_EQ(out.size(), 1u);
        const VBasicOverstep& wear = *out.front();
        EXPECT_FALSE(wear.RestrictsSpeed());
        EXPECT_TRUE(wear.HasComment(L"?", false));
        EXPECT_TRUE(wear.IsExcluded());
        EXPECT_EQ(wear.GetExclusionReason(), L"Близкое к предельному");
        EXPECT_EQ(wear.HasComment(L"стр.", false), kind == FakeObjectKind::Switch);
    }
    // Away from both, the same run restricts.
    VExtraRide ride({.instruction = kCp});
    VWearOverstepDetector detector(ride.Context());
    const auto out = WearRun(detector, 1000, 1002, 25);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out.front()->RestrictsSpeed());
    EXPECT_FALSE(out.front()->IsExcluded());
}

TEST(WearRecord, OnAStraightTheZeroLineRadius)
{
    struct Case {
        double zeroLineRadius;
        bool comment;
    };
    for (const Case& c : {Case{600, true}, Case{50000, false}}) {
        VExtraRide ride({.instruction = kCp});
        ride.track.Set(&VTrackSituation::GetZeroLineRadius, c.zeroLineRadius);
        VWearOverstepDetector detector(ride.Context());
        const auto out = WearRun(detector, 1000, 1002, 25);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out.front()->GetPassportRadius(), c.zeroLineRadius);
        EXPECT_EQ(out.front()->HasComment(L"R=600 ", false), c.comment);
        EXPECT_EQ(out.front()->FindComment(L"R=.*").empty(), !c.comment);
    }
}

TEST(WearRecord, MarksOfBridgeAndDescribedObject)
{
    struct Case {
        std::wstring instruction;
        bool dz;
    };
    for (const Case& c : {Case{kCdi, true}, Case{kCp, false}}) {
        VExtraRide ride({.instruction = c.instruction});
        ride.AddObject(FakeObjectKind::BridgeOrTunnel, 950, 1050);
        ride.AddObject(FakeObjectKind::Described, 950, 1050, 0, 3);
        VWearOverstepDetector detector(ride.Context());
        const auto out = WearRun(detector, 1000, 1006, 25);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_TRUE(out.front()->HasComment(L"м", false));
        EXPECT_EQ(out.front()->HasComment(L"дз", false), c.dz);
    }
}

TEST(WearRecord, Cp617SearchEndsAtTheLowestStepWhateverTheHighSpeedCategories)
{
    // A high-speed category above 50 km/h that no step of the ladder
    // carries: the search stops where the ladder changes nothing more.
    VExtraRide ride({.instruction = kCp});
    ride.SetSpeeds(VSpeeds(120, 90, 90, 200));
    VWearOverstepDetector detector(ride.Context());
    const auto out = WearRun(detector, 1000, 1002, 25);
    ASSERT_EQ(out.size(), 1u);
    const VSpeeds& r = out.front()->GetRestrictedSpeeds();
    EXPECT_EQ(r.GetSpeed(0), VSpeed(40));
    EXPECT_EQ(r.GetSpeed(1), VSpeed(40));
    EXPECT_EQ(r.GetSpeed(2), VSpeed(40));
    EXPECT_EQ(r.GetSpeed(4), VSpeed(200));

    // One step: 17 on a wide curve is a deviation above 80 km/h or a
    // freight speed above 70, so 80/75/70 goes to 80/70/70 and stops.
    VExtraRide slow({.instruction = kCp});
    slow.SetSpeeds(VSpeeds(80, 75, 70));
    VWearOverstepDetector second(slow.Context());
    const auto lowered = WearRun(second, 1000, 1002, 17);
    ASSERT_EQ(lowered.size(), 1u);
    EXPECT_EQ(lowered.front()->GetRestrictedSpeeds().ToString(), VSpeeds(80, 70, 70).ToString());
}

TEST(WearRecord, RestrictionByMaxValueStepsBy5)
{
    VExtraRide ride({.instruction = kCp});
    ride.wearRestrictionByMaxValue = true;
    VWearOverstepDetector detector(ride.Context());
    // 17 on a wide curve: a deviation while the largest speed is above 80
    // or the freight speed above 70; from 120/80 every speed above the
    // largest less 5 is capped, down to 70/70.
    const auto out = WearRun(detector, 1000, 1002, 17);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front()->GetRestrictedSpeeds().ToString(), VSpeeds(70, 70).ToString());
}

std::vector<VOverstepPtr> ExpressRun(VWearExpressDetector& detector, double from, double to, double value,
                                     double corruptAt = -1)
{
    for (double x = from; x <= to + 1e-9; x += 0.25)
        detector.Put(MakeFrameAt(x, [&](VMvParameter& f) { SetSlot(f.ppr.iznIntLeft, value, x == corruptAt); }));
    detector.Put(MakeFrameAt(to + 0.25, [&](VMvParameter& f) { SetSlot(f.ppr.iznIntLeft, 0); }));
    return TakeReady(detector);
}

TEST(WearExpress, ThresholdIncludedAndCorruptPointsRefused)
{
    struct Case {
        double value;
        double corruptAt;
        size_t records;
    };
    const Case cases[] = {{18.0, -1, 1}, {17.9, -1, 0}, {25, 1000.5, 0}, {25, -1, 1}};
    for (const Case& c : cases) {
        VExtraRide ride({.instruction = kCp});
        VWearExpressDetector detector(-1, ride.Context());
        EXPECT_EQ(ExpressRun(detector, 1000, 1002, c.value, c.corruptAt).size(), c.records) << c.value;
    }
    // Under "ЦДИ-436/р" a run under 5 m (unrounded) is dropped.
    VExtraRide ride({.instruction = kCdi});
    VWearExpressDetector detector(-1, ride.Context());
    EXPECT_TRUE(ExpressRun(detector, 1000, 1004.75, 25).empty());
    EXPECT_EQ(ExpressRun(detector, 1100, 1105, 25).size(), 1u);
}

TEST(WearExpress, RecordStopsTheTrainAndTakesCorrectedEndsWhenBound)
{
    VExtraRide ride({.instruction = kCp});
    {
        VWearExpressDetector detector(-1, ride.Context());
        const auto out = ExpressRun(detector, 1000, 1002, 22.4);
        ASSERT_EQ(out.size(), 1u);
        const auto& wear = dynamic_cast<const VWearExpress&>(*out.front());
        EXPECT_TRUE(wear.HasComment(L"неточная координата", false));
        EXPECT_EQ(wear.GetData().begin, 1000);
        EXPECT_EQ(wear.GetData().end, 1002);
        EXPECT_EQ(wear.GetLength(), 2);
        EXPECT_EQ(wear.GetValue(), 22);
        EXPECT_EQ(wear.GetType(), 33u);
        EXPECT_EQ(wear.GetRailSide(), -1);
        EXPECT_EQ(wear.GetSide(), 0);
        EXPECT_EQ(wear.GetExactCoord(), 1001);
        EXPECT_EQ(wear.GetRestrictedSpeeds(), VSpeeds(0, 0, 0));
        EXPECT_TRUE(wear.RestrictsSpeed());
    }
    ride.BindShift(900, 10);
    ASSERT_TRUE(ride.correction.HasBindings());
    VWearExpressDetector detector(1, ride.Context());
    for (double x = 1000; x <= 1003; x += 0.25)
        detector.Put(MakeFrameAt(x, [&](VMvParameter& f) { SetSlot(f.ppr.iznIntRight, 19); }));
    // The run still open at the end of the data is not lost.
    const auto out = DrainAfterFinish(detector);
    ASSERT_EQ(out.size(), 1u);
    const VBasicOverstep& wear = *out.front();
    EXPECT_FALSE(wear.HasComment(L"неточная координата", false));
    EXPECT_EQ(wear.GetData().begin, ride.correction.Correct(1000));
    EXPECT_EQ(wear.GetData().end, ride.correction.Correct(1003));
    EXPECT_NE(wear.GetData().begin, 1000);
    EXPECT_EQ(wear.GetExactCoord(), 1001.5);
    EXPECT_EQ(wear.GetType(), 34u);
}

TEST(WearDetector, ConditionsFollowThePlace)
{
    // From 1001 on the rail type, the radius or the speeds change the
    // verdict; the run starts or ends there.
    struct Case {
        std::function<void(VExtraRide&)> place;
        double value;
        double begin;
        double end;
    };
    const VInterval from1001(1001, 1e12, true, true);
    const Case cases[] = {
        {[&](VExtraRide& r) { r.track.Set(&VTrackSituation::GetRailType, 4, from1001); }, 14, 1001, 1003},
        {[&](VExtraRide& r) {
             r.SetSpeeds(VSpeeds(75, 65));
             r.track.Set(&VTrackSituation::GetCurveRadius, 300.0, from1001);
         },
         17, 1001, 1003},
        {[&](VExtraRide& r) { r.track.Set(&VTrackSituation::GetSpeeds, VSpeeds(40, 40), from1001); }, 25, 1000,
         1000.75},
    };
    for (const Case& c : cases) {
        VExtraRide ride({.instruction = kCp});
        c.place(ride);
        VWearOverstepDetector detector(ride.Context());
        // The side-wear run (the large-wear finder may add another).
        const auto out = WearRun(detector, 1000, 1003, c.value);
        const auto wear = std::find_if(out.begin(), out.end(), [](const VOverstepPtr& o) { return o->RestrictsSpeed(); });
        ASSERT_NE(wear, out.end()) << c.value;
        EXPECT_EQ((*wear)->GetData().begin, c.begin) << c.value;
        EXPECT_EQ((*wear)->GetData().end, c.end) << c.value;
    }
}

TEST(WearDetector, LimitFinderTestsDegree4)
{
    // "ЦДИ-436/р" at 120 km/h: the degree-4 limit is 15 mm. A 2 m run of 17
    // is a degree-4 run, too short to count; none of the large-wear finder.
    VExtraRide ride;
    VWearOverstepDetector detector(ride.Context());
    EXPECT_TRUE(WearRun(detector, 1000, 1002, 17).empty());
    // Below the limit it is large wear, kept at any length.
    EXPECT_EQ(WearRun(detector, 1100, 1102, 15.4).size(), 1u);
    // At 80 km/h the limit is above 17 mm (17 would be degree 3).
    VExtraRide slower;
    slower.SetSpeeds(VSpeeds(80, 60));
    VWearOverstepDetector second(slower.Context());
    EXPECT_EQ(WearRun(second, 1000, 1002, 17).size(), 1u);
    // 4.495 m rounds to 4: dropped.
    for (double x : {1200.0, 1202.0, 1204.495})
        detector.Put(VPoint(x, 22));
    detector.Put(VPoint(1205, 0));
    EXPECT_TRUE(TakeReady(detector).empty());
    // A point without a coordinate is skipped, not a break of the run.
    for (double x = 1300; x <= 1306; x += 0.25) {
        detector.Put(VPoint(x, 22));
        if (x == 1303)
            detector.Put(VPoint(std::numeric_limits<double>::quiet_NaN(), 0));
    }
    detector.Put(VPoint(1306.25, 0));
    const auto out = TakeReady(detector);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front()->GetLength(), 6);
}

TEST(WearExpress, SinglePointsRoundingAndSkippedFrames)
{
    VExtraRide ride({.instruction = kCp});
    VWearExpressDetector detector(-1, ride.Context());
    // One point is a run of length 0, kept under "ЦП-617" with length 1.
    auto out = ExpressRun(detector, 1000, 1000, 22.5);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front()->GetLength(), 1);
    EXPECT_EQ(out.front()->GetValue(), 23);
    out = ExpressRun(detector, 1100, 1102.5, 22.497);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front()->GetValue(), 22);
    EXPECT_EQ(out.front()->GetLength(), 3);
    // The middle point 1101.25 rounds to 1101 for the railway coordinate.
    EXPECT_EQ(out.front()->GetExactCoord(), 1101.25);
    EXPECT_EQ(out.front()->GetWayCoord().m, 101);
    // A frame without a coordinate is skipped, not a break of the run.
    for (double x = 1200; x <= 1202; x += 0.25) {
        detector.Put(MakeFrameAt(x, [&](VMvParameter& f) { SetSlot(f.ppr.iznIntLeft, 20); }));
        if (x == 1201)
            detector.Put(MakeFrameAt(std::numeric_limits<double>::quiet_NaN(),
                                     [&](VMvParameter& f) { SetSlot(f.ppr.iznIntLeft, 0); }));
    }
    EXPECT_EQ(DrainAfterFlush(detector).size(), 1u);
    // A record of no rail.
    const VExcess run(std::deque<VPoint>{VPoint(1000, 20)});
    EXPECT_EQ(MakeWearExpress(run, 0, ride.Context())->GetType(), 4u);
}

}  // namespace wear_test
