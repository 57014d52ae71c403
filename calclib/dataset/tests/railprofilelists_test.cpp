/*
 * Tests the overstep lists derived from rail profile parameters of a small generated ride: cant
 * runs, equivalent conicity runs and outer wear runs. Helpers fill a parameter with a constant run
 * over a base value, with optional corrupt points. Others add a switch, swap in a 4 km way with
 * raised curve levels, or read back each overstep's begin and end. A cant run is judged by its
 * length, its corrupt points, nearby switches, the passport cross level and the curve side. Runs
 * at switches go to a sample and a log line instead of the list. One test checks the list against
 * a direct VFindExcess reading on random data.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "baselib/log.h"
#include "baselib/singleton.h"
#include "baselib/testing/logcapture.h"
#include "calclib/aprinfo/testing/aprinfogenerator.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/railprofilelists.h"
#include "calclib/detectors/canting.h"
#include "calclib/geometry/excessfinder.h"
#include "calclib/dataset/testing/smallride.h"
#include "calclib/options/testing/scopedoptions.h"
#include "vztlib/paramtypes.h"

namespace railprofilelists_test {

using namespace testing_support;

class RailProfileLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
        VSingleton<VCalcOptions>::SetInitialized();
    }

    // value inside [from, to], base elsewhere; corrupt at the points given.
    static void SetRun(VDataSet& ds, int32_t code, uint64_t from, uint64_t to, double value, double base,
                       std::vector<uint64_t> corrupt = {})
    {
        // value covers the closed range [from, to]. An index counts as corrupt when it is listed
        // in corrupt, which the second lambda holds by copy.
        FillParameter(
            ds, code, [=](uint64_t i) { return i >= from && i <= to ? value : base; },
            [corrupt](uint64_t i) { return std::find(corrupt.begin(), corrupt.end(), i) != corrupt.end(); });
    }

    // The situation is refreshed so that the overstep search, which asks it for switches in a
    // range, sees the new one.
    static void AddSwitch(VDataSet& ds, double from, double to)
    {
        VAprinfoSwitchRecord sw;
        sw.base = from;
        sw.end = to;
        sw.isThere = true;
        ds.GetAprinfo().switchList.Add(sw);
        RefreshSituation(ds);
    }

    // The generated way of 4 km with its curves, whose passport levels
    // (peaking at 83 mm) are raised above 85 mm; with or without its switches.
    static const VAprinfo& UseWayOfHighCurves(VDataSet& ds, bool switches)
    {
        // Levels are raised by a factor of 1.2 in both the passport and the fact sets, so a peak
        // of 83 mm becomes 99.6 mm. Switches are cleared unless they are asked for.
        VAprinfo way = MakeGeneratedAprinfo(4);
        way.isLoaded = true;
        if (!switches)
            way.switchList.records.clear();
        for (VAprinfoCurveSet* set : {&way.crvPassport, &way.crvFact})
            for (auto& r : set->zlLevelList.records) {
                r.value_base *= 1.2f;
                r.value_end *= 1.2f;
            }
        ds.GetAprinfo() = way;
        RefreshSituation(ds);
        // The reference points into the set's own copy of the way, not into the local way.
        return ds.GetAprinfo();
    }

    static std::vector<std::pair<double, double>> Spans(VDataSet& ds, int32_t code)
    {
        std::vector<std::pair<double, double>> spans;
        for (const VOverstepPtr& o : ds.GetDerivedOversteps(code).oversteps)
            spans.emplace_back(o->GetData().begin, o->GetData().end);
        return spans;
    }

    ScopedOptions scoped_;
};

// A cant of 1/8 (12.5) breaks the tolerance; 5 (1/20) does not.
TEST_F(RailProfileLists, CantRunsOffSwitches)
{
    // Runs start at point 100 with 1 m steps. 100 to 104 spans 4 m and is not found, while 100 to
    // 105 spans 5 m and is. One corrupt point drops the whole run.
    const struct {
        const char* what;
        uint64_t to;  // the run from point 100
        std::vector<uint64_t> corrupt;
        size_t found;
    } cases[] = {
        {"10 m", 110, {}, 1},
        {"exactly 4 m", 104, {}, 0},
        {"just over 4 m", 105, {}, 1},
        {"one corrupt point", 110, {105}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto ds = MakeSmallRide(200);
        SetRun(*ds, PPR_POD_LEFT, 100, c.to, 12.5, 5, c.corrupt);
        ASSERT_TRUE(ds->Load(CANTING_LEFT_OVERSTEPS)) << ds->GetLastMessage();
        const auto& oversteps = ds->GetDerivedOversteps(CANTING_LEFT_OVERSTEPS).oversteps;
        ASSERT_EQ(oversteps.size(), c.found);
        if (c.found == 1) {
            EXPECT_EQ(oversteps[0]->GetKind(), VOverstepKind::VCantingOverstep);
            EXPECT_EQ(oversteps[0]->GetSide(), -1);
        }
        // This ride has no switch, so the switch sample stays empty.
        EXPECT_TRUE(ds->GetCantingOverstepList(-1).GetSwitchSample().empty());
    }
}

TEST_F(RailProfileLists, CantAtSwitchesGoesToTheSampleAndTheLog)
{
    // The switch at 95 to 115 covers the run at 100 to 110. Such a run is never an overstep: its
    // 11 points go to the sample and one log line rates it. As the expected lines show, 12.5
    // prints as 1/8 and 1.1 as 1/91 (100 / 1.1 ≈ 90.9), while 0.5 and 1.0 print 0 at debug level.
    const struct {
        const char* what;
        double value;
        bool atSwitch;
        size_t sample;
        int level;
        const wchar_t* line;
    } cases[] = {
        {"1/8 at a switch", 12.5, true, 11, VLOG_WARN, L"Подуклонка на стрелках [левая1/8] требуется проверка"},
        {"0.5 at a switch", 0.5, true, 11, VLOG_DEBUG, L"Подуклонка на стрелках [левая0] в норме"},
        {"1/100 at a switch", 1.0, true, 11, VLOG_DEBUG, L"Подуклонка на стрелках [левая0] в норме"},
        {"1.1 at a switch", 1.1, true, 11, VLOG_WARN, L"Подуклонка на стрелках [левая1/91] требуется проверка"},
        {"no run at a switch", 12.5, false, 0, VLOG_DEBUG, L"Подуклонка на стрелках [левая0] в норме"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        auto ds = MakeSmallRide(200);
        if (c.atSwitch)
            AddSwitch(*ds, 95, 115);
        SetRun(*ds, PPR_POD_LEFT, 100, 110, c.value, 5, {});
        ASSERT_TRUE(ds->Load(CANTING_LEFT_OVERSTEPS)) << ds->GetLastMessage();
        EXPECT_EQ(ds->GetDerivedOversteps(CANTING_LEFT_OVERSTEPS).oversteps.size(), c.atSwitch ? 0u : 1u);
        EXPECT_EQ(ds->GetCantingOverstepList(-1).GetSwitchSample().size(), c.sample);
        EXPECT_TRUE(log.Contains(c.level, c.line));
    }

    // A run over a corrupt point is unreliable as a whole: no record, no sample.
    auto ds = MakeSmallRide(200);
    AddSwitch(*ds, 95, 115);
    SetRun(*ds, PPR_POD_LEFT, 100, 110, 12.5, 5, {105});
    ASSERT_TRUE(ds->Load(CANTING_LEFT_OVERSTEPS)) << ds->GetLastMessage();
    EXPECT_TRUE(ds->GetDerivedOversteps(CANTING_LEFT_OVERSTEPS).oversteps.empty());
    EXPECT_TRUE(ds->GetCantingOverstepList(-1).GetSwitchSample().empty());
}

// Above 85 mm of passport cross level a cant of 2.5 (1/40) is out of
// tolerance on the inner rail only: the outer rail of the curve may tilt less.
TEST_F(RailProfileLists, CantInACurveOfHighCrossLevelByTheOuterRail)
{
    auto ds = MakeSmallRide(4000);
    const VAprinfo& way = UseWayOfHighCurves(*ds, false);
    // Finds the first metre where the points 10 m before and 10 m after both have a level above 85
    // mm and the same non-zero GetOppositeCurveOrientation. The run placed there then lies wholly
    // in one high curve.
    double at = -1;
    for (double x = 50; x < 3950 && at < 0; x += 1)
        if (std::fabs(way.GetZLValue(x - 10)) > 85 && std::fabs(way.GetZLValue(x + 10)) > 85 &&
            way.GetOppositeCurveOrientation(x - 10) != 0 &&
            way.GetOppositeCurveOrientation(x - 10) == way.GetOppositeCurveOrientation(x + 10))
            at = x;
    ASSERT_GT(at, 0) << "the generated way has a curve of more than 85 mm";
    const int32_t outer = way.GetOppositeCurveOrientation(at);
    // The run covers at - 5 to at + 5, inside the ±10 m that were checked. It is reported only on
    // the rail whose side differs from outer.
    const auto from = static_cast<uint64_t>(at) - 5;
    SetRun(*ds, PPR_POD_LEFT, from, from + 10, 2.5, 5);
    SetRun(*ds, PPR_POD_RIGHT, from, from + 10, 2.5, 5);
    ASSERT_TRUE(ds->Load(CANTING_LEFT_OVERSTEPS)) << ds->GetLastMessage();
    ASSERT_TRUE(ds->Load(CANTING_RIGHT_OVERSTEPS)) << ds->GetLastMessage();
    EXPECT_EQ(Spans(*ds, CANTING_LEFT_OVERSTEPS).size(), outer < 0 ? 0u : 1u);
    EXPECT_EQ(Spans(*ds, CANTING_RIGHT_OVERSTEPS).size(), outer > 0 ? 0u : 1u);
}

// The list gathers no points of a run once it holds a corrupt one and looks
// the place up only where it decides: on a ride of runs of every kind
// (corrupt points, switches, curves over 85 mm, side tracks, a run at the
// end) it finds what the plain reading finds, every point into the finder
// and every run judged at the end.
TEST_F(RailProfileLists, CantListFindsWhatThePlainReadingFinds)
{
    struct Found {
        std::vector<std::pair<double, double>> spans;
        std::vector<double> sample;
    };
    // The direct reading puts each point outside declared side tracks into one finder, with the
    // cant condition of its place. It drops runs that have a corrupt point or are 4 m or shorter.
    // Runs at a switch give all their points to the sample, and the rest become spans.
    const auto plain = [](VDataSet& ds, int32_t side) {
        const VParameter& cant = ds.GetParameter(side < 0 ? PPR_POD_LEFT : PPR_POD_RIGHT);
        const VAprinfo& way = ds.GetAprinfo();
        VFindExcess finder;
        for (uint64_t i = 0; i < cant.GetCount(); ++i) {
            if (ds.GetSideways().IsInDeclared(i))
                continue;
            const double x = ds.GetAbsCoord().GetItem(i);
            finder.Put(VPoint(x, cant.GetItem(i), cant.GetCorrupt(i)),
                       VCantingCondition(std::fabs(way.GetZLValue(x)), way.GetOppositeCurveOrientation(x) == side));
        }
        // Flush closes the run still open at the last point, so a run reaching the end of the ride
        // is judged too.
        finder.Flush();
        Found found;
        for (; !finder.Empty(); finder.Pop()) {
            const VExcess& run = *finder.Front();
            if (run.HasCorrupt() || !(run.GetLength() > 4))
                continue;
            if (ds.GetSituation().HasSwitchInRange(run.GetRange()).found) {
                for (const VPoint& p : run.GetPoints())
                    found.sample.push_back(p.coord);
                continue;
            }
            found.spans.emplace_back(run.GetBegin(), run.GetEnd());
        }
        return found;
    };
    size_t records = 0;
    size_t sampled = 0;
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        auto ds = MakeSmallRide(4000);
        UseWayOfHighCurves(*ds, true);
        // Overlapping and very short side tracks; their points are skipped by both readings.
        ds->GetSideways().GetItems() = {{500, 520, 1}, {510, 530, 1}, {1500, 1510, 3}, {2500, 2502, 1}};
        ds->GetSideways().SetLoaded();
        ds->MarkChanged(SIDEWAYS);
        // Blocks of 1 to 15 points of one value: in tolerance, out of it,
        // and between the two lower limits, where the place decides.
        std::mt19937 random(seed);
        const double values[] = {0.5, 1.0, 2.0, 2.5, 3.0, 5.0, 9.5, 12.5};
        std::vector<double> cant;
        // Blocks of 1 to 15 equal values are added until there are at least 4000, so run lengths
        // fall on both sides of the 4 m limit.
        while (cant.size() < 4000) {
            const double v = values[random() % 8];
            for (unsigned k = 1 + random() % 15; k > 0; --k)
                cant.push_back(v);
        }
        // Cut to 3990 points, then padded with 12.5 up to 4000, so the last ten points form an
        // out-of-tolerance run that reaches the end.
        cant.resize(3990);
        cant.resize(4000, 12.5);
        std::vector<bool> corrupt(4000);
        // About one point in 40 is corrupt.
        for (uint64_t i = 0; i < 4000; ++i)
            corrupt[i] = random() % 40 == 0;
        for (const int32_t code : {PPR_POD_LEFT, PPR_POD_RIGHT})
            FillParameter(*ds, code, [&](uint64_t i) { return cant[i]; }, [&](uint64_t i) { return corrupt[i]; });
        for (const int32_t side : {-1, 1}) {
            const Found expected = plain(*ds, side);
            ASSERT_TRUE(ds->Load(side < 0 ? CANTING_LEFT_OVERSTEPS : CANTING_RIGHT_OVERSTEPS));
            const VCantingOverstepList& list = ds->GetCantingOverstepList(side);
            std::vector<double> sample;
            for (const VPoint& p : list.GetSwitchSample())
                sample.push_back(p.coord);
            // The list's spans and its switch sample must match the direct reading exactly, in
            // order.
            EXPECT_EQ(Spans(*ds, side < 0 ? CANTING_LEFT_OVERSTEPS : CANTING_RIGHT_OVERSTEPS), expected.spans);
            EXPECT_EQ(sample, expected.sample);
            records += expected.spans.size();
            sampled += expected.sample.size();
        }
    }
    // Across the three seeds, both spans and sampled points must occur, so the comparison covers
    // both outcomes.
    EXPECT_GT(records, 0u);
    EXPECT_GT(sampled, 0u);
}

TEST_F(RailProfileLists, CantRunReachingTheEndOfTheRideAndOnTheRightRail)
{
    auto ds = MakeSmallRide(200);
    // Points 190 to 199 are the last ten of 200, so the run is still open at the end of the ride.
    // It must still be reported, on side 1.
    SetRun(*ds, PPR_POD_RIGHT, 190, 199, 12.5, 5);
    ASSERT_TRUE(ds->Load(CANTING_RIGHT_OVERSTEPS)) << ds->GetLastMessage();
    const auto spans = Spans(*ds, CANTING_RIGHT_OVERSTEPS);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(ds->GetDerivedOversteps(CANTING_RIGHT_OVERSTEPS).oversteps[0]->GetSide(), 1);
}

TEST_F(RailProfileLists, ConicityByItsRoundedValueAndLength)
{
    // Runs start at point 200 with 0.5 m steps: to 210 is 5.0 m and is not found, to 211 is 5.5 m
    // and is. The value is rounded to two places, so 0.404 (0.40) is not reported and 0.406 (0.41)
    // is.
    const struct {
        const char* what;
        double value;
        uint64_t to;  // the run from point 200, at 0.5 m
        size_t found;
    } cases[] = {
        {"0.404 rounds to 0.40", 0.404, 220, 0},
        {"0.406 rounds to 0.41", 0.406, 220, 1},
        {"5.0 m", 0.5, 210, 0},
        {"5.5 m", 0.5, 211, 1},
        {"reaching the last point", 0.5, 399, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto ds = MakeSmallRide(400, 0.5);
        SetRun(*ds, EQUIVALENT_CONICITY, 200, c.to, c.value, 0.1);
        ASSERT_TRUE(ds->Load(EQUIVALENT_CONICITY_OVERSTEP)) << ds->GetLastMessage();
        EXPECT_EQ(Spans(*ds, EQUIVALENT_CONICITY_OVERSTEP).size(), c.found);
    }
}

TEST_F(RailProfileLists, ConicityOffTheWayIsNotHandedOver)
{
    auto ds = MakeSmallRide(400, 0.5);
    // The way's track distance ends at 100 m: the run lies beyond it.
    VAprinfo& way = ds->GetAprinfo();
    // Points 220 to 260 lie at 110 m to 130 m, past the end of the first track-distance record.
    way.pchList.records.front().end = 100;
    RefreshSituation(*ds);
    SetRun(*ds, EQUIVALENT_CONICITY, 220, 260, 0.5, 0.1);
    ASSERT_TRUE(ds->Load(EQUIVALENT_CONICITY_OVERSTEP)) << ds->GetLastMessage();
    EXPECT_TRUE(Spans(*ds, EQUIVALENT_CONICITY_OVERSTEP).empty());
}

TEST_F(RailProfileLists, OuterWearRuns)
{
    // Values at or above EXT_WEAR_THRESHOLD form the run, and the minimum reported is the
    // threshold itself. With 15, the points 15, 16, 15 give the span 100 to 102, a maximum of 16
    // and a mean of 46 / 3. A corrupt point inside neither splits the run nor adds its value, so
    // the mean is 15. With 16, only point 101 is in the run.
    const struct {
        const char* what;
        std::vector<double> values;  // from point 100
        std::vector<uint64_t> corrupt;
        const wchar_t* threshold;
        std::pair<double, double> span;
        double value;
        double mean;
    } cases[] = {
        {"15 is inside", {15, 16, 15}, {}, L"15", {100, 102}, 16, 46.0 / 3},
        {"a corrupt point neither ends nor joins", {15, 0, 15}, {101}, L"15", {100, 102}, 15, 15},
        {"16 from the option", {15, 16, 15}, {}, L"16", {101, 101}, 16, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto ds = MakeSmallRide(200);
        SetDataSetCalcOption(*ds, L"EXT_WEAR_THRESHOLD", c.threshold);
        const std::vector<double> values = c.values;
        const std::vector<uint64_t> corrupt = c.corrupt;
        FillParameter(
            *ds, PPR_IZN_EXT_LEFT,
            [values](uint64_t i) { return i >= 100 && i < 100 + values.size() ? values[i - 100] : 3.0; },
            [corrupt](uint64_t i) { return std::find(corrupt.begin(), corrupt.end(), i) != corrupt.end(); });
        ASSERT_TRUE(ds->Load(EXT_WEAR_LEFT_OVERSTEPS)) << ds->GetLastMessage();
        const auto& oversteps = ds->GetDerivedOversteps(EXT_WEAR_LEFT_OVERSTEPS).oversteps;
        ASSERT_EQ(oversteps.size(), 1u);
        const VBasicOverstep& o = *oversteps[0];
        EXPECT_EQ(o.GetKind(), VOverstepKind::VExtWearOverstep);
        EXPECT_EQ(std::make_pair(o.GetData().begin, o.GetData().end), c.span);
        EXPECT_DOUBLE_EQ(o.GetValue(), c.value);
        EXPECT_DOUBLE_EQ(o.GetMaxValue(), c.value);
        EXPECT_DOUBLE_EQ(o.GetMinValue(), std::stod(c.threshold));
        EXPECT_DOUBLE_EQ(o.GetMeanValue(), c.mean);
        EXPECT_DOUBLE_EQ(o.GetLength(), c.span.second - c.span.first);
        // The left rail gives flags 10014; the right-rail test below expects 10015.
        EXPECT_EQ(o.GetFlags(), 10014u);
        // The debug string is the flags followed by the maximum with one decimal.
        EXPECT_EQ(o.GetDebugString(), L"10014 / " + std::wstring(c.value == 15 ? L"15.0" : L"16.0"));
    }
}

TEST_F(RailProfileLists, OuterWearReachingTheLastPointOfTheRightRail)
{
    auto ds = MakeSmallRide(200);
    // The run 195 to 199 reaches the last point and is reported with exactly that span.
    SetRun(*ds, PPR_IZN_EXT_RIGHT, 195, 199, 20, 3);
    ASSERT_TRUE(ds->Load(EXT_WEAR_RIGHT_OVERSTEPS)) << ds->GetLastMessage();
    const auto spans = Spans(*ds, EXT_WEAR_RIGHT_OVERSTEPS);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0], std::make_pair(195.0, 199.0));
    EXPECT_EQ(ds->GetDerivedOversteps(EXT_WEAR_RIGHT_OVERSTEPS).oversteps[0]->GetFlags(), 10015u);
}

}  // namespace railprofilelists_test
