/*
 * Tests the factories that build kilometre summary and service records (K100, K60, D3, W10,
 * canting and NPK summaries, wheel diameter, gauge zero and correlation, control sections) from
 * member oversteps or point series. Each test checks type codes, extents, rounding, speed
 * restrictions and comment texts. The KmRecords fixture installs the overstep fakes before every
 * test and holds, for each test's lifetime, a scoped set of fake condition makers, a fake track
 * situation whose getters the tests set before building records, and "ЦП-617" detect options. The
 * helpers Members, Canting and Area build the inputs, and the last test checks the control-section
 * parameter index map and the mean-type predicate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <set>

#include "baselib/exception.h"
#include "calclib/detection/testing/detectiontesting.h"
#include "calclib/detectors/kmrecords.h"
#include "calclib/geometry/excessfinder.h"
#include "calclib/oversteps/overstep_classes.h"
#include "calclib/oversteps/testing/fakes.h"

namespace kmrecords_test {

using namespace testing_support;

class KmRecords : public ::testing::Test {
protected:
    // Runs before each test body, so the fakes are in place before any helper below calls
    // MakeOverstep.
    void SetUp() override { InstallOverstepFakes(); }

    // Degree bands of 10 whatever the speed, so only the thresholds decide.
    VScopedConditionMakers makers{std::make_shared<FakeConditionMakers>()};
    // Values set on it with Set or SetStretches persist through a whole test, so table tests set
    // GetMaxSpeeds again for every case.
    FakeTrackSituation track;
    // Shared by most tests; the comment test builds a second set of options that adds
    // SHOW_CONTROL_SECTION_VALUES.
    std::shared_ptr<const VDetectOptions> cp617 = MakeDetectOptions(L"ЦП-617");
};

// Builds count oversteps of one type, value, degree and length, placed 10 m apart: with the
// defaults the coordinates are 1000.4, 1010.4, 1020.4 and so on.
std::deque<VOverstepPtr> Members(int count, uint32_t type, double value, int64_t degree, double length = 4,
                                 double from = 1000.4)
{
    std::deque<VOverstepPtr> list;
    for (int i = 0; i < count; ++i) {
        VOverstepSpec spec;
        spec.coord = from + 10 * i;
        spec.type = type;
        spec.value = value;
        spec.degree = degree;
        spec.length = length;
        list.push_back(MakeOverstep(spec));
    }
    return list;
}

TEST_F(KmRecords, CountRecordSpansItsMembers)
{
    track.Set(&VTrackSituation::GetMaxSpeeds, VSpeeds(60, 60));
    auto members = Members(2, 5, 25, 2);
    // Only the last member moves, so the record spans from the first member at 1000.4 to this one
    // at 1500.6.
    members.back() = MakeOverstepAt(1500.6, 25, 2);
    const auto r = MakeK100Overstep(members, track, cp617);
    EXPECT_EQ(r->GetType(), 54u);
    // The test expects 1000.4 to give begin 1000 and 1500.6 to give end 1501, so the length is
    // 1501 - 1000 = 501 and the extra text is the member count.
    EXPECT_EQ(r->GetData().begin, 1000);
    EXPECT_EQ(r->GetData().end, 1501);
    EXPECT_EQ(r->GetExactCoord(), 1500);
    EXPECT_EQ(r->GetLength(), 501);
    EXPECT_EQ(r->GetDegree(), 0);
    EXPECT_EQ(r->GetCarOrientation(), -1);
    EXPECT_EQ(dynamic_cast<const VK100Overstep&>(*r).GetMembers().size(), 2u);
    EXPECT_EQ(r->GetExtraText(), L"2");
    // The same members through the K60 factory differ only in the expected type code.
    EXPECT_EQ(MakeK60Overstep(members, track, cp617)->GetType(), 55u);
}

// K100 and K60 are lowered to 60 km/h and no further; a largest speed that
// is not set is never lowered.
TEST_F(KmRecords, K100AndK60RestrictionStopsAt60)
{
    const struct {
        VSpeeds speeds;
        bool lowered;
    } cases[] = {
        {VSpeeds(60, 60), false},
        {VSpeeds(61, 60), true},
        {VSpeeds(120, 80), true},
        {VSpeeds(VSpeed()), false},
    };
    for (const auto& c : cases) {
        track.Set(&VTrackSituation::GetMaxSpeeds, c.speeds);
        // Both factories get fresh members for each speed case, and the trace sits inside the loop
        // so a failure names the speeds.
        for (const auto& r : {MakeK100Overstep(Members(3, 5, 25, 2), track, cp617),
                              MakeK60Overstep(Members(3, 5, 25, 2), track, cp617)}) {
            SCOPED_TRACE(c.speeds.ToShortString());
            // The prk speeds are the track's largest speeds exactly as set, whether lowered or
            // not.
            EXPECT_EQ(r->GetPrkSpeeds(), c.speeds);
            EXPECT_EQ(r->RestrictsSpeed(), c.lowered);
            if (c.lowered) {  // the ladder's step at 60 km/h
                EXPECT_EQ(r->GetRestrictedSpeeds().GetMaxSpeed().GetValue(), 60);
            }
        }
    }
}

// The fake degree conditions hold whatever the speed, so the count stays
// what it is and only the thresholds decide.
TEST_F(KmRecords, D3LoweredByTheCountAtEachBand)
{
    // Read together, the cases put the threshold at six members above 60 km/h (five do not
    // restrict at 120/80 or 61/61) and at three members at 60 km/h.
    const struct {
        int members;
        VSpeeds speeds;
        bool lowered;
    } cases[] = {
        {5, VSpeeds(120, 80), false},
        {6, VSpeeds(120, 80), true},
        {5, VSpeeds(61, 61), false},
        {5, VSpeeds(60, 60), true},
        {2, VSpeeds(60, 60), false},
        {3, VSpeeds(60, 60), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.members);
        track.Set(&VTrackSituation::GetMaxSpeeds, c.speeds);
        // Members of value 35 and degree 3, so every member counts toward the threshold.
        const auto r = MakeD3Overstep(Members(c.members, 11, 35, 3), track, cp617);
        EXPECT_EQ(r->GetType(), 81u);
        EXPECT_EQ(r->RestrictsSpeed(), c.lowered);
        if (c.lowered) {  // on through the lower band while 3 remain
            EXPECT_LT(r->GetRestrictedSpeeds().GetMaxSpeed().GetValue(), 60);
        }
    }
    // Members that no longer reach degree 3 do not count.
    track.Set(&VTrackSituation::GetMaxSpeeds, VSpeeds(120, 80));
    EXPECT_FALSE(MakeD3Overstep(Members(6, 11, 25, 3), track, cp617)->RestrictsSpeed());
}

TEST_F(KmRecords, W10LoweredWhileMoreThanTenUnits)
{
    track.Set(&VTrackSituation::GetMaxSpeeds, VSpeeds(120, 80));
    // Each widening of 1555 mm and 4 m counts one unit.
    const auto ten = MakeW10Overstep(Members(10, 1, 1555, 3), track, cp617);
    EXPECT_EQ(ten->GetType(), 53u);
    EXPECT_FALSE(ten->RestrictsSpeed());
    // One unit past ten restricts, while ten units of the same size above do not.
    const auto eleven = MakeW10Overstep(Members(11, 1, 1555, 3), track, cp617);
    EXPECT_TRUE(eleven->RestrictsSpeed());
    EXPECT_EQ(eleven->GetRestrictedSpeeds().GetMaxSpeed().GetValue(), 25);  // and no further
}

// Builds a canting overstep with side and dpp set: it makes a plain overstep with half width 2,
// copies its data, sets the side, truncates the coordinate into dpp and wraps the data in
// VCantingOverstep.
VOverstepPtr Canting(uint32_t type, int32_t side, double value, double length, double coord)
{
    VOverstepSpec spec;
    spec.coord = coord;
    spec.halfWidth = 2;
    spec.type = type;
    spec.value = value;
    spec.length = length;
    VOverstepData d = MakeOverstep(spec)->GetData();
    d.side = side;
    d.dpp = static_cast<int32_t>(coord);
    return std::make_shared<VCantingOverstep>(d);
}

TEST_F(KmRecords, SummaryTakesValueByItsFirstMember)
{
    // First value 4: the smallest; first value 6: the largest.
    const auto low = MakeSummaryCantingOverstep(
        {Canting(10039, -1, 4, 10, 1000), Canting(10039, -1, 3, 12, 1100), Canting(10039, -1, 9, 5, 1200)}, track,
        cp617);
    EXPECT_EQ(low->GetValue(), 3);
    // The length is the sum of the member lengths, 10 + 12 + 5 = 27.
    EXPECT_EQ(low->GetLength(), 27);
    EXPECT_EQ(low->GetType(), 79u);
    // The summary has side 0 even though every member has side -1.
    EXPECT_EQ(low->GetSide(), 0);
    // Begin and end reach 2 m (the half width) past the first member at 1000 and the last at 1200,
    // while dpp and endDpp come from those two members.
    EXPECT_EQ(low->GetData().begin, 998);
    EXPECT_EQ(low->GetData().end, 1202);
    EXPECT_EQ(low->GetDpp(), 1000);
    EXPECT_EQ(low->GetData().endDpp, 1200);
    EXPECT_TRUE(low->GetCommentText().empty());
    const auto high = MakeSummaryCantingOverstep(
        {Canting(10040, 1, 6, 10, 1000), Canting(10042, 1, 9, 5, 1200), Canting(10040, 1, 3, 5, 1300)}, track,
        cp617);
    EXPECT_EQ(high->GetValue(), 9);
    // The type carries 1000 more because a 10042 member on side 1 is present (see the next test),
    // and only then is a comment text set.
    EXPECT_EQ(high->GetType(), 1080u);
    EXPECT_EQ(high->GetCommentText(), L">85 мм");
    // Above 5 counts as large; exactly 5 does not.
    const auto five = MakeSummaryCantingOverstep({Canting(10039, -1, 5, 1, 1000), Canting(10039, -1, 7, 1, 1010)},
                                                 track, cp617);
    // The first value is 5, so the smaller of 5 and 7 is taken.
    EXPECT_EQ(five->GetValue(), 5);
}

TEST_F(KmRecords, SummaryTypesBySideAndOverLimitMember)
{
    // The table expects a member type to mark the summary over the limit only on its own side:
    // 10042 gives 1080 on side 1 but leaves side -1 at 79; 10078 and 10079 do the same for NPK on
    // sides -1 and 1; side 0 gives type 0.
    const struct {
        bool canting;
        uint32_t memberType;
        int32_t side;
        uint32_t type;
    } cases[] = {
        {true, 10039, -1, 79},   {true, 10041, -1, 1079},  {true, 10042, -1, 79},  {true, 10040, 1, 80},
        {true, 10042, 1, 1080},  {false, 10076, -1, 106},  {false, 10078, -1, 1106}, {false, 10077, 1, 107},
        {false, 10079, 1, 1107}, {false, 10079, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.memberType);
        // One member of value 8, which is above 5, so the summary takes the largest value.
        const std::deque<VOverstepPtr> list{Canting(c.memberType, c.side, 8, 1, 1000)};
        const auto r = c.canting ? MakeSummaryCantingOverstep(list, track, cp617)
                                 : MakeSummaryNPKOverstep(list, track, cp617);
        EXPECT_EQ(r->GetType(), c.type);
        // Only a canting summary over the limit says so.
        EXPECT_EQ(r->GetCommentText().empty(), !(c.canting && c.type > 1000));
    }
}

TEST_F(KmRecords, WheelDiameterNormAtFive)
{
    // The value is rounded to 0.1 and the norm is judged on its magnitude: 4.94 becomes 4.9, which
    // is within the norm, and 4.96 becomes 5.0, which is not, with the same result for the
    // negatives.
    const struct {
        double v;
        double value;
        const wchar_t* comment;
    } cases[] = {
        {4.94, 4.9, L"в норме"},
        {4.96, 5.0, L"не в норме"},
        {-4.94, -4.9, L"в норме"},
        {-4.96, -5.0, L"не в норме"},
    };
    for (const auto& c : cases) {
        const auto r = MakeWheelDiameterOverstep(2000.4, c.v, track, cp617);
        EXPECT_EQ(r->GetType(), 10038u);
        EXPECT_DOUBLE_EQ(r->GetValue(), c.value);
        EXPECT_DOUBLE_EQ(r->GetMaxValue(), c.value);
        EXPECT_EQ(r->GetLength(), 1);
        EXPECT_EQ(r->GetCommentText(), c.comment);
    }
}

// The service records take no situation texts, but each is filed with the
// kilometre its rounded coordinate lies on: a post at 2000 m, the records
// just before and just past it (the correlation record lies 1 m before its
// end).
TEST_F(KmRecords, ServiceRecordsCarryTheKilometreOfTheirCoordinate)
{
    // Kilometre division index 1 from 1000 m and index 2 from the post at 2000 m.
    track.SetStretches(&VTrackSituation::GetKmDivisionIndex, std::map<double, uint64_t>{{1000, 1}, {2000, 2}});
    const struct {
        double x;
        int64_t index;
    } cases[] = {{1999.4, 1}, {1999.5, 2}, {2000.4, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(MakeWheelDiameterOverstep(c.x, 1, track, cp617)->GetKmDivisionIndex(), c.index);
        EXPECT_EQ(MakeWidthZeroOverstep(c.x, 3, 10029, track, cp617)->GetKmDivisionIndex(), c.index);
        EXPECT_EQ(MakeWidthCorrelationOverstep(c.x + 1, c.x + 1, 0.5, 10031, track, cp617)->GetKmDivisionIndex(),
                  c.index);
    }
}

TEST_F(KmRecords, GaugeZeroAndCorrelation)
{
    // The value 2.3456 is kept to one decimal (2.3) and written to two decimals in the comment
    // ("2.35").
    const auto zero = MakeWidthZeroOverstep(3000, 2.3456, 10029, track, cp617);
    EXPECT_EQ(zero->GetType(), 10029u);
    EXPECT_DOUBLE_EQ(zero->GetValue(), 2.3);
    EXPECT_EQ(zero->GetCommentText(), L"2.35");
    EXPECT_EQ(zero->GetMaxValue(), 0);
    // The value 0.8149 becomes 0.8, and the exact coordinate 2999 lies 1 m before the end at 3000.
    const auto corr = MakeWidthCorrelationOverstep(3000, 3000, 0.8149, 10032, track, cp617);
    EXPECT_EQ(corr->GetType(), 10032u);
    EXPECT_DOUBLE_EQ(corr->GetValue(), 0.8);
    EXPECT_EQ(corr->GetExactCoord(), 2999);
    EXPECT_EQ(corr->GetLength(), 1);
    EXPECT_TRUE(corr->GetCommentText().empty());
}

// Builds an excess of points 1 m apart starting at from, with the point index as the counter, so n
// values span n - 1 m.
VExcess Area(double from, const std::deque<double>& values)
{
    std::deque<VPoint> points;
    for (std::size_t i = 0; i < values.size(); ++i) {
        VPoint p(from + static_cast<double>(i), values[i]);
        p.counter = static_cast<int32_t>(i);
        points.push_back(p);
    }
    return VExcess(points);
}

TEST_F(KmRecords, ControlAreaValueRules)
{
    // Passports to two decimals for canting, to one for the others.
    track.Set(&VTrackSituation::GetCheckSectionMoWidth, 1.456f);
    track.Set(&VTrackSituation::GetCheckSectionSkoWidth, 0.794f);
    const struct {
        uint32_t type;
        std::deque<double> values;
        double value;
        double passport;
    } cases[] = {
        {10051, {150, 153, 157}, 1.53, 1.46},      // canting: hundredths, to 0.01
        {10055, {1, 2.04, 3}, 74.5, 1.5},          // to 0.1, plus 72.5
        {10058, {2}, 74.5, 1.5},
        {10059, {2}, 0, 0.8},                      // a deviation, nothing added
        {10050, {150, 153, 157}, 2.9, 0.8},        // no canting type: a deviation to 0.1
        {30, {1.04, 1.06, 1.08}, 1.1, 1.5},        // level mean to 0.1
        {45, {1, 3, 1, 3}, 1.0, 0.8},              // deviation
        {10054, {100, 300}, 1.0, 0.79},            // canting deviation
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const auto r = MakeControlSectionOverstep(Area(1000, c.values), track, c.type, 29, cp617);
        EXPECT_EQ(r->GetType(), c.type);
        EXPECT_DOUBLE_EQ(r->GetValue(), c.value);
        EXPECT_NEAR(r->GetNorm(), c.passport, 1e-9);
        // The expected length is the point count minus one, with a floor of 1 m for a single
        // point.
        EXPECT_EQ(r->GetLength(), std::max(1.0, static_cast<double>(c.values.size() - 1)));
    }
    // Corrupt points stay out of the statistic, not out of the extent.
    std::deque<VPoint> points = Area(1000, {20, 900, 22}).GetPoints();
    points[1].corrupt = true;
    const auto mean = MakeControlSectionOverstep(VExcess(points), track, 29, 31, cp617);
    // The mean of 20 and 22 only, while the maximum 900 still comes from the corrupt point.
    EXPECT_DOUBLE_EQ(mean->GetValue(), 21);
    EXPECT_EQ(mean->GetMaxValue(), 900);
    EXPECT_EQ(mean->GetDpp(), 1);
    // The extremes to 0.1; a single point is 1 m long.
    const auto one = MakeControlSectionOverstep(Area(1000, {1.26}), track, 29, 31, cp617);
    EXPECT_DOUBLE_EQ(one->GetMaxValue(), 1.3);
    EXPECT_DOUBLE_EQ(one->GetMinValue(), 1.3);
    EXPECT_EQ(one->GetLength(), 1);
}

TEST_F(KmRecords, ControlAreaCommentsAgainstThePassport)
{
    // With a passport of 20, a value of 21 is judged within the norm and 23 is not; the values in
    // brackets are value/passport.
    track.Set(&VTrackSituation::GetCheckSectionMoWidth, 20.0f);
    const auto near = MakeControlSectionOverstep(Area(1000, {21, 21}), track, 29, 31, cp617);
    EXPECT_EQ(near->GetCommentText(), L"в норме! (21/20)");
    const auto far = MakeControlSectionOverstep(Area(1000, {23, 23}), track, 29, 31, cp617);
    EXPECT_EQ(far->GetCommentText(), L"не в норме! (23/20)");
    const auto quiet = MakeControlSectionOverstep(
        Area(1000, {23, 23}), track, 29, 31, MakeDetectOptions({L"ЦП-617", {{L"SHOW_CONTROL_SECTION_VALUES", L"Нет"}}}));
    EXPECT_EQ(quiet->GetCommentText(), L"не в норме!");
}

TEST(ControlSectionParameterIndex, MapsEveryCodeAndRefusesOthers)
{
    // Each code paired with its expected index; several codes share an index, such as 31, 32, 33,
    // 65 and 239 on 1.
    const std::pair<int, int> rows[] = {{29, 0}, {31, 1}, {32, 1}, {33, 1},  {65, 1},  {239, 1}, {68, 2},  {69, 3},
                                        {46, 4}, {70, 4}, {47, 5}, {71, 5}, {72, 6},  {73, 7},  {228, 8}, {229, 9},
                                        {137, 10}};
    for (const auto& [code, index] : rows)
        EXPECT_EQ(GetControlSectionParameterIndex(code), index) << code;
    for (int code : {0, 30, 999}) {
        try {
            GetControlSectionParameterIndex(code);
            // Reached only if the call returned instead of throwing.
            ADD_FAILURE() << code;
        } catch (const VSimpleException& e) {
            EXPECT_EQ(e.GetDescription(), L"имя типа контрольной секции");
        }
    }
    // 30 is a mean type even though it is refused as a parameter code above.
    const std::set<uint32_t> means = {29,    30,    10016, 10017, 10018, 10036, 10043, 10044, 10047, 10048,
                                      10051, 10052, 10055, 10056, 10057, 10058, 10066, 10067, 10074};
    // Every type from 0 to 10099 is checked, so any type outside this set must report false.
    for (uint32_t type = 0; type < 10100; ++type)
        EXPECT_EQ(IsControlSectionMeanType(type), means.count(type) == 1) << type;
}

}  // namespace kmrecords_test
