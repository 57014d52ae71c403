/*
 * Tests the canting and NPK detectors, their per-frame tolerance condition, the control mean and
 * spread conditions, and the makers of their records. Detectors get frames through Feed or the
 * testing_support helpers. A run of out-of-tolerance frames becomes a record only once a frame
 * within tolerance closes it, or once DrainAfterFlush flushes the detector. Each VExtraRide
 * supplies the context, and the track values and objects set on it change the types, tolerances
 * and flags the records get.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <utility>

#include "calclib/detectors/canting.h"
#include "calclib/detectors/testing/extratesting.h"

namespace canting_test {

using namespace testing_support;

// Instruction option given to the ride in ValueToleranceAndFlags.
const std::wstring kCdi = L"ЦДИ-436/р";

// Check is true for a value out of tolerance, and `holds` is the expected result. Anything above
// 100/11 (9.09) fails. On the low side the limit is 100/31 (3.2258) when the level is over 85 and
// the rail is off the curve side, otherwise 100/61 (1.6393). So 3.0 fails at 90 or 85.5, but
// passes at 85 or on the curve side. The limits themselves pass, and so does NaN.
TEST(CantingCondition, LimitsByCrossLevelAndCurveSide)
{
    struct Case {
        double value;
        double level;
        bool curveSide;
        bool holds;
    };
    const Case cases[] = {
        {100.0 / 11, 0, false, false}, {9.1, 0, false, true},      {3.0, 90, false, true},
        {3.0, 90, true, false},        {3.0, 85, false, false},    {100.0 / 31, 90, false, false},
        {3.22, 90, false, true},       {100.0 / 61, 0, false, false}, {1.63, 0, false, true},
        {1.63, 90, true, true},        {3.0, 85.5, false, true},        {std::numeric_limits<double>::quiet_NaN(), 90, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VCantingCondition(c.level, c.curveSide).Check(c.value, 0), c.holds)
            << c.value << " " << c.level << " " << c.curveSide;
}

// The detector looks the place up only for the values DependsOnPlace
// names: every other value must get one verdict at every place, and each
// value it names must get two.
TEST(CantingCondition, PlaceDecidesOnlyBetweenTheLowerLimits)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        bool depends;
    };
    // Only the band from 100/61 inclusive up to 100/31 exclusive depends on the place. 1.6393 lies
    // just under 100/61 and fails everywhere, while 3.2259 lies just over 100/31 and passes
    // everywhere. Zero, negatives, NaN and the infinities get one verdict everywhere.
    const Case cases[] = {
        {100.0 / 61, true},  {1.6393, false}, {1.6394, true}, {3.0, true},   {3.2258, true},
        {100.0 / 31, false}, {3.2259, false}, {5.0, false},   {9.1, false},  {100.0 / 11, false},
        {0.0, false},        {-1.0, false},   {nan, false},   {inf, false},  {-inf, false},
    };
    // Each place is compared with (0, false). (85.5, false) and (90, false) raise the lower limit
    // to 100/31, so a value in the band differs there. The other places, including a NaN level,
    // keep 100/61.
    const std::pair<double, bool> places[] = {{0, false}, {0, true}, {85, false}, {85.5, false},
                                              {90, true},  {90, false}, {nan, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(VCantingCondition::DependsOnPlace(c.value), c.depends) << c.value;
        bool differs = false;
        for (const auto& [level, curveSide] : places)
            differs = differs || VCantingCondition(level, curveSide).Check(c.value, 0) !=
                                     VCantingCondition(0, false).Check(c.value, 0);
        EXPECT_EQ(differs, c.depends) << c.value;
    }
}

TEST(ControlConditions, MeanAndSpread)
{
    // Around a mean of 5, 6 passes while 6.01 and 3.99 fail. Wear's mean condition passes 4.
    EXPECT_FALSE(VControlCantingMOCondition(5).Check(6, 0));
    EXPECT_TRUE(VControlCantingMOCondition(5).Check(6.01, 0));
    EXPECT_TRUE(VControlCantingMOCondition(5).Check(3.99, 0));
    EXPECT_FALSE(VControlWearMOCondition(5).Check(4, 0));
    // R = 20: 16.9 is 15.5 % off, rounded 16; 17 is 15 %.
    EXPECT_TRUE(VControlCantingSKOCondition(20).Check(16.9, 0));
    EXPECT_FALSE(VControlCantingSKOCondition(20).Check(17, 0));
    EXPECT_TRUE(VControlCantingSKOCondition(20).Check(23.1, 0));
    // The percentage off the reference is rounded before it is compared with 15. Against 100,
    // 84.503 is 15.497 % off and rounds to 15, so it passes. 84.49 is 15.51 % off and rounds to
    // 16, so it fails.
    EXPECT_FALSE(VControlCantingSKOCondition(100).Check(84.6, 0));
    EXPECT_FALSE(VControlCantingSKOCondition(100).Check(84.503, 0));
    EXPECT_TRUE(VControlCantingSKOCondition(100).Check(84.49, 0));
    EXPECT_FALSE(VControlCantingSKOCondition(1).Check(1.1, 0));
    // With a reference of zero, a spread of 0 passes and 0.1 fails.
    EXPECT_FALSE(VControlCantingSKOCondition(0).Check(0, 0));
    EXPECT_TRUE(VControlCantingSKOCondition(0).Check(0.1, 0));
}

// Frames of the side's canting (or NPK) value from `from` to `to` every
// 0.25 m, then one within tolerance.
std::vector<VOverstepPtr> Feed(VCantingFamilyDetector& detector, double from, double to, double value)
{
    // Side -1 is the left rail. Both the canting and the NPK slot of that side are set, so the
    // same frames serve either detector.
    const bool left = detector.GetSide() == -1;
    auto frame = [&](double x, double v) {
        return MakeFrameAt(x, [&](VMvParameter& f) {
            SetSlot(left ? f.ppr.podLeft : f.ppr.podRight, v);
            SetSlot(left ? f.ppr.nakLeft : f.ppr.nakRight, v);
        });
    };
    // The 1e-9 keeps `to` itself among the frames despite the accumulated step.
    for (double x = from; x <= to + 1e-9; x += 0.25)
        detector.Put(frame(x, value));
    // 5 lies between 100/31 and 100/11, so it is within tolerance at any place; the run ends and
    // its record is ready.
    detector.Put(frame(to + 0.25, 5));
    return TakeReady(detector);
}

TEST(CantingDetector, MinimumLengthsAreStrict)
{
    VExtraRide ride;
    VCantingOverstepDetector canting(-1, ride.Context());
    // A canting run of exactly 4 m gives nothing, while 4.25 m gives one record. For NPK, 1 m
    // gives nothing and 1.5 m gives one.
    EXPECT_TRUE(Feed(canting, 1000, 1004, 12).empty());
    EXPECT_EQ(Feed(canting, 1100, 1104.25, 12).size(), 1u);
    VNPKOverstepDetector npk(1, ride.Context());
    EXPECT_TRUE(Feed(npk, 1000, 1001, 12).empty());
    EXPECT_EQ(Feed(npk, 1100, 1101.5, 12).size(), 1u);
    // Flush closes an open run.
    npk.Put(MakeFrameAt(1200, [](VMvParameter& f) { SetSlot(f.ppr.nakRight, 1); }));
    npk.Put(MakeFrameAt(1202, [](VMvParameter& f) { SetSlot(f.ppr.nakRight, 1); }));
    EXPECT_EQ(DrainAfterFlush(npk).size(), 1u);
}

TEST(CantingDetector, RunsAtASwitchFeedTheControlRecordOnlyWhenSwitchedOn)
{
    VExtraRide ride;
    // The switch covers every run fed below, from 900 to 5000.
    ride.AddObject(FakeObjectKind::Switch, 900, 5000);
    {
        VCantingOverstepDetector detector(-1, ride.Context());
        // Without the option, a run at the switch gives no record and adds nothing to the control
        // count.
        EXPECT_TRUE(Feed(detector, 1000, 1200, 12).empty());
        EXPECT_EQ(detector.GetControlCount(), 0u);
    }
    ride.tuning.enableControlCanting = true;
    VCantingOverstepDetector detector(-1, ride.Context());
    // 300 points, 183 more, then a run of 18: the 501st makes one record.
    EXPECT_TRUE(Feed(detector, 1000, 1074.75, 12).empty());
    // 1000 to 1074.75 every 0.25 m is 300 frames; the closing frame is not counted.
    EXPECT_EQ(detector.GetControlCount(), 300u);
    EXPECT_TRUE(Feed(detector, 2000, 2045.5, 12).empty());
    EXPECT_EQ(detector.GetControlCount(), 483u);
    // The 18 frames from 2996 to 3000.25 take the count from 483 to 501. That makes one record
    // spanning the first counted frame at 1000 to 3000.25, and the count resets to 0. The value 12
    // is reported as 0.12.
    const auto out = Feed(detector, 2996, 3000.25, 12);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front()->GetType(), 10001u);
    EXPECT_EQ(out.front()->GetKind(), VOverstepKind::VControlCantingOverstep);
    EXPECT_EQ(out.front()->GetData().begin, 1000);
    EXPECT_EQ(out.front()->GetData().end, 3000.25);
    EXPECT_EQ(out.front()->GetValue(), 0.12);
    EXPECT_EQ(detector.GetControlCount(), 0u);
    // A short run at a switch adds nothing.
    EXPECT_TRUE(Feed(detector, 4000, 4003, 12).empty());
    EXPECT_EQ(detector.GetControlCount(), 0u);

    VNPKOverstepDetector npk(1, ride.Context());
    // 500 frames are not enough. The next valid run of 6 frames pushes the NPK count past 500 and
    // makes the record.
    EXPECT_TRUE(Feed(npk, 1000, 1124.75, 12).empty());
    EXPECT_EQ(npk.GetControlCount(), 500u);
    const auto control = Feed(npk, 2000, 2001.25, 12);
    ASSERT_EQ(control.size(), 1u);
    EXPECT_EQ(control.front()->GetType(), 10004u);
}

TEST(ControlCantingRecord, MedianToHundredthsAtTheLargerEnd)
{
    VExtraRide ride;
    // The ends come in either order. The exact coordinate is 1 m before the larger end (1499), and
    // the length is their distance, 500. The value is divided by 100 and rounded to hundredths:
    // 4.6 gives 0.05 and 4.4 gives 0.04.
    const auto record = MakeControlCantingOverstep(false, -1, 1500, 1000, 4.6, ride.Context());
    EXPECT_EQ(record->GetValue(), 0.05);
    EXPECT_EQ(record->GetExactCoord(), 1499);
    EXPECT_EQ(record->GetLength(), 500);
    EXPECT_EQ(record->GetSide(), -1);
    EXPECT_TRUE(record->GetPrkSpeeds().empty());
    EXPECT_EQ(MakeControlCantingOverstep(true, -1, 0, 0.2, 4.4, ride.Context())->GetValue(), 0.04);
    // A 0.2 m span is reported with length 1.
    EXPECT_EQ(MakeControlCantingOverstep(true, -1, 0, 0.2, 4.4, ride.Context())->GetLength(), 1);
    // The type follows the NPK flag and the side: canting left 10001, canting right 10002, NPK
    // left 10003, NPK right 10004.
    EXPECT_EQ(MakeControlCantingOverstep(true, -1, 0, 0.2, 4.4, ride.Context())->GetType(), 10003u);
    EXPECT_EQ(MakeControlCantingOverstep(false, 1, 0, 0.2, 4.4, ride.Context())->GetType(), 10002u);
}

// Filed with the kilometre of its rounded coordinate (1 m before the larger
// end): a post at 2000 m, the record just before and just past it.
TEST(ControlCantingRecord, CarriesTheKilometreOfItsPlace)
{
    VExtraRide ride;
    ride.track.SetStretches(&VTrackSituation::GetKmDivisionIndex, std::map<double, uint64_t>{{1000, 1}, {2000, 2}});
    // 2000.4 less 1 m rounds to 1999, in stretch 1. 2000.5 less 1 m rounds to 2000, the first
    // point of stretch 2.
    for (const auto& [end, index] : {std::pair{2000.4, int64_t{1}}, std::pair{2000.5, int64_t{2}}}) {
        SCOPED_TRACE(end);
        for (const bool npk : {false, true})
            EXPECT_EQ(MakeControlCantingOverstep(npk, -1, 1500, end, 4.6, ride.Context())->GetKmDivisionIndex(), index);
    }
}

TEST(CantingRecord, CountsOnePerFourMetres)
{
    struct Case {
        double length;
        int64_t count;
    };
    // The count is length / 4 rounded half up. 6 gives 1.5, so 2; 5.9 gives 1.475, so 1; 10 gives
    // 2.5, so 3; 1 gives 0.25, so 0. A NaN length counts 0, and an NPK record always counts 1.
    for (const Case& c : {Case{6, 2}, Case{2, 1}, Case{1, 0}, Case{5.9, 1}, Case{10, 3}}) {
        VOverstepData d;
        d.length = c.length;
        EXPECT_EQ(VCantingOverstep(d).GetAmount(), c.count) << c.length;
    }
    VOverstepData nan;
    nan.length = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(VCantingOverstep(nan).GetAmount(), 0);
    EXPECT_EQ(VNPKOverstep(VOverstepData{}).GetAmount(), 1);
}

TEST(CantingRecord, TypesAndMarksByCrossLevelAndCurveSide)
{
    struct Case {
        double level;
        int32_t curveSide;
        int32_t side;
        uint32_t canting;
        std::wstring cantingComment;
        uint32_t npk;
        std::wstring npkComment;
    };
    // Above 85 mm, a rail off the curve side (curveSide differs from side) gets the second pair of
    // types and the longer comment. On the curve side, or at 85 mm or less, it gets the first
    // pair, chosen by side. NPK records carry H>85 only when the level is over 85.
    const Case cases[] = {
        {90, -1, -1, 10039, L"?", 10076, L"H>85"},
        {90, 1, 1, 10040, L"?", 10077, L"H>85"},
        {90, 1, -1, 10041, L"? >85 мм", 10078, L"H>85"},
        {90, -1, 1, 10042, L"? >85 мм", 10079, L"H>85"},
        {85, 1, -1, 10039, L"?", 10076, L""},
        {85.5, 1, -1, 10041, L"? >85 мм", 10078, L"H>85"},
    };
    for (const Case& c : cases) {
        VExtraRide ride;
        ride.track.Set(&VTrackSituation::GetLevelZero, c.level);
        ride.track.Set(&VTrackSituation::GetCurveSide, c.curveSide);
        VCantingOverstepDetector canting(c.side, ride.Context());
        VNPKOverstepDetector npk(c.side, ride.Context());
        // 12 exceeds 100/11 at any place, and 6 m is longer than both minimum lengths, so each
        // detector gives exactly one record.
        const auto a = Feed(canting, 1000, 1006, 12);
        const auto b = Feed(npk, 1000, 1006, 12);
        ASSERT_EQ(a.size(), 1u);
        ASSERT_EQ(b.size(), 1u);
        SCOPED_TRACE(testing::Message() << c.level << " " << c.curveSide << " " << c.side);
        EXPECT_EQ(a.front()->GetType(), c.canting);
        EXPECT_EQ(a.front()->GetCommentText(), c.cantingComment);
        EXPECT_EQ(b.front()->GetType(), c.npk);
        EXPECT_EQ(b.front()->GetCommentText(), c.npkComment);
        EXPECT_EQ(dynamic_cast<const VCantingOverstep&>(*a.front()).GetCrossLevel(), c.level);
        EXPECT_EQ(dynamic_cast<const VNPKOverstep&>(*b.front()).GetCrossLevel(), c.level);
    }
}

TEST(CantingRecord, ValueToleranceAndFlags)
{
    VExtraRide ride({.instruction = kCdi});
    ride.AddObject(FakeObjectKind::Described, 0, 5000, 0, 4);
    VCantingOverstepDetector canting(-1, ride.Context());
    // Too little canting: the smallest value, tolerance 100/30.
    for (double x = 1000; x <= 1006; x += 0.25)
        canting.Put(MakeFrameAt(x, [&](VMvParameter& f) { SetSlot(f.ppr.podLeft, x < 1003 ? 1.234 : 1.5); }));
    auto out = DrainAfterFlush(canting);
    ASSERT_EQ(out.size(), 1u);
    const auto& low = dynamic_cast<const VCantingOverstep&>(*out.front());
    // A run that is too low reports its smallest value, 1.234 to hundredths.
    EXPECT_EQ(low.GetValue(), 1.23);
    EXPECT_DOUBLE_EQ(low.GetNorm(), 100.0 / 30);
    // The mean is taken over all 25 frames of the run.
    EXPECT_NEAR(low.GetMeanValue(), (12 * 1.234 + 13 * 1.5) / 25, 1e-5);
    EXPECT_EQ(low.GetExactCoord(), 1003);
    EXPECT_EQ(low.GetSide(), -1);
    EXPECT_EQ(low.GetLength(), 6);
    // The described object over the whole stretch marks the record excluded and sets its comment.
    EXPECT_TRUE(low.IsExcluded());
    EXPECT_EQ(low.GetCommentText(), L"? дз");
    EXPECT_FALSE(low.RestrictsSpeed());

    // Too much: the largest value, tolerance 100/12.
    out = Feed(canting, 2000, 2006, 12.345);
    ASSERT_EQ(out.size(), 1u);
    // 12.345 rounds up to 12.35, whereas 12.34497 in MadeFromARunDirectly gives 12.34.
    EXPECT_EQ(out.front()->GetValue(), 12.35);
    EXPECT_DOUBLE_EQ(out.front()->GetNorm(), 100.0 / 12);

    // The NPK record is neither doubtful nor marked "дз"; above 85 mm its
    // tolerance is 100/60.
    ride.track.Set(&VTrackSituation::GetLevelZero, 100.0);
    VNPKOverstepDetector npk(-1, ride.Context());
    out = Feed(npk, 1000, 1006, 1.0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FALSE(out.front()->IsExcluded());
    EXPECT_EQ(out.front()->GetCommentText(), L"H>85");
    EXPECT_DOUBLE_EQ(out.front()->GetNorm(), 100.0 / 60);
    // The NPK record reports a mean of 0 although every frame held 1.0.
    EXPECT_EQ(out.front()->GetMeanValue(), 0);
}

TEST(CantingDetector, CurveSideOfTheRailAndFramesWithoutCoordinate)
{
    for (const int32_t curveSide : {-1, 1}) {
        VExtraRide ride;
        ride.track.Set(&VTrackSituation::GetLevelZero, 90.0);
        ride.track.Set(&VTrackSituation::GetCurveSide, curveSide);
        VCantingOverstepDetector detector(-1, ride.Context());
        // 3.0 is out of tolerance at 90 mm only off the outer rail.
        EXPECT_EQ(Feed(detector, 1000, 1006, 3.0).size(), curveSide == -1 ? 0u : 1u) << curveSide;
    }
    VExtraRide ride;
    VCantingOverstepDetector detector(-1, ride.Context());
    for (double x = 1000; x <= 1006; x += 0.25) {
        detector.Put(MakeFrameAt(x, [](VMvParameter& f) { SetSlot(f.ppr.podLeft, 12); }));
        // A frame without a coordinate, whose value is within tolerance, neither closes nor splits
        // the run: one record of length 6 remains.
        if (x == 1003)
            detector.Put(MakeFrameAt(std::numeric_limits<double>::quiet_NaN(),
                                     [](VMvParameter& f) { SetSlot(f.ppr.podLeft, 5); }));
    }
    const auto out = DrainAfterFlush(detector);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front()->GetLength(), 6);
}

TEST(CantingRecord, MadeFromARunDirectly)
{
    struct Case {
        std::vector<VPoint> points;
        double level;
        int32_t side;
        double value;
        double length;
        double norm;
        uint32_t type;
    };
    // Lengths are rounded: 6.5 gives 7, 6.495 gives 6, and a 0.2 m run still gets 1. A run that is
    // too low has tolerance 100/30 at 85 mm or less and 100/60 above. Side 0 takes neither side's
    // type.
    const Case cases[] = {
        // The largest value exactly at 100/11 is no excess: the smallest counts.
        {{VPoint(0, 100.0 / 11), VPoint(6.5, 1.0)}, 0, -1, 1.0, 7, 100.0 / 30, 10039},
        {{VPoint(0, 12.34497), VPoint(6.495, 12.0)}, 0, 1, 12.34, 6, 100.0 / 12, 10040},
        {{VPoint(0, 1.0), VPoint(5, 1.0)}, 85, 0, 1.0, 5, 100.0 / 30, 10006},
        {{VPoint(0, 1.0), VPoint(5, 1.0)}, 84.5, -1, 1.0, 5, 100.0 / 30, 10039},
        {{VPoint(0, 1.0), VPoint(5, 1.0)}, 85.5, 1, 1.0, 5, 100.0 / 60, 10042},
        {{VPoint(0, 1.0), VPoint(0.2, 1.0)}, 0, 1, 1.0, 1, 100.0 / 30, 10040},
    };
    for (const Case& c : cases) {
        VExtraRide ride;
        ride.track.Set(&VTrackSituation::GetLevelZero, c.level);
        // Each VPoint is a coordinate and a value of the run.
        const VExcess run(std::deque<VPoint>(c.points.begin(), c.points.end()));
        const auto canting = MakeCantingOverstep(run, c.side, ride.Context());
        SCOPED_TRACE(testing::Message() << c.value << " " << c.level << " " << c.side);
        EXPECT_DOUBLE_EQ(canting->GetValue(), c.value);
        EXPECT_EQ(canting->GetLength(), c.length);
        EXPECT_DOUBLE_EQ(canting->GetNorm(), c.norm);
        EXPECT_EQ(canting->GetType(), c.type);
    }
    VExtraRide ride;
    const VExcess run(std::deque<VPoint>{VPoint(0, 1.0), VPoint(5, 1.0)});
    EXPECT_EQ(MakeNPKOverstep(run, 0, ride.Context())->GetType(), 108u);
}

}  // namespace canting_test
