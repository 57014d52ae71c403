/*
 * Tests how loading PR_NGR_AREAS on a point data set cuts the ride into areas wherever the
 * a-priori rail type or fastening record changes, and how it fills per-area statistics of the four
 * parameters in kCodes. Ride builds a 1000..2000 m data set and Load loads the areas through the
 * data set and returns them. Before loading, tests change values, corrupt flags, switches, side
 * tracks or record names, then check bound handling, excluded zones, single-point areas and
 * missing inputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/prngrareas.h"
#include "calclib/dataset/testing/pointdataset.h"
#include "calclib/options/testing/scopedoptions.h"
#include "vztlib/paramtypes.h"

namespace prngrareas_test {

namespace {

using namespace testing_support;

// The tests read values[0] for PPR_POD_LEFT and values[1] for PPR_POD_RIGHT, which matches this
// order.
constexpr int32_t kCodes[] = {PPR_POD_LEFT, PPR_POD_RIGHT, PPR_NAK_LEFT, PPR_NAK_RIGHT};

// The descr given here becomes the area's railTypeName or fasteningName; an empty one leaves the
// area out, as MissingOrAmbiguousRecordsLeaveTheAreaOut shows.
template <class Record>
Record Named(double base, double end, int32_t code, const wchar_t* name)
{
    Record r;
    r.base = base;
    r.end = end;
    r.value = code;
    r.descr = name;
    return r;
}

// A ride 1000..2000 m every metre; the rail type changes at railAt, the
// fastening at fasteningAt; every rail parameter 5 (inside both bounds).
std::unique_ptr<VDataSet> Ride(double railAt = 1200, double fasteningAt = 1500)
{
    auto ds = MakePointDataSet(MakeCoordinates(1000, 2000, 1));
    VAprinfo& a = ds->GetAprinfo();
    // Records run from 0 to 3000, so the whole 1000..2000 ride lies inside them and the only cuts
    // are at railAt and fasteningAt.
    a.railsType.Add(Named<VAprinfoRailRecord>(0, railAt, 65, L"Р65"));
    a.railsType.Add(Named<VAprinfoRailRecord>(railAt, 3000, 50, L"Р50"));
    a.railsBrace.Add(Named<VAprinfoIndexDescrRecord>(0, fasteningAt, 7, L"КБ"));
    a.railsBrace.Add(Named<VAprinfoIndexDescrRecord>(fasteningAt, 3000, 9, L"ЖБР"));
    for (const int32_t code : kCodes)
        FillByCoordinate(*ds, code, [](double) { return 5; });
    // Taken, not consulted: a data set without a file marks it as there.
    ds->MarkChanged(SITUATION);
    return ds;
}

VPrNgrAreas& Load(VDataSet& ds)
{

    // EXPECT rather than ASSERT, so a failed load still hands back the (possibly empty) list after
    // reporting the message.
    EXPECT_TRUE(ds.Load(PR_NGR_AREAS)) << ds.GetLastMessage();
    return ds.GetPrNgrAreas();
}

class PrNgrAreas : public ::testing::Test {
protected:
    ScopedOptions scoped_;
};

TEST_F(PrNgrAreas, CutWhereRailTypeOrFasteningChangesAndBuiltOnce)
{
    auto ds = Ride();
    VPrNgrAreas& areas = Load(*ds);
    // The cuts at 1200 (rail) and 1500 (fastening) give three areas, and neighbours share their
    // bound coordinate.
    ASSERT_EQ(areas.GetCount(), 3u);
    const double ends[][2] = {{1000, 1200}, {1200, 1500}, {1500, 2000}};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(areas.GetItem(k).begin, ends[k][0]);
        EXPECT_EQ(areas.GetItem(k).end, ends[k][1]);
        EXPECT_EQ(areas.GetItem(k).values[2].mean, 5);
    }
    EXPECT_EQ(areas.GetItem(0).railTypeName, L"Р65");
    EXPECT_EQ(areas.GetItem(1).railType, 50);
    EXPECT_EQ(areas.GetItem(1).fasteningName, L"КБ");
    EXPECT_EQ(areas.GetItem(2).fastening, 9);
    EXPECT_EQ(areas.GetItem(0).section.end.m, 200);
    // No speed records were added, so topSpeed keeps -1.
    EXPECT_EQ(areas.GetItem(0).topSpeed, -1);
    EXPECT_THROW(areas.GetItem(3), std::out_of_range);
    // A second load leaves the areas as they are.
    EXPECT_TRUE(areas.Load(ds->GetAprinfo(), ds->GetAbsCoord(), ds->GetParameter(PPR_POD_LEFT),
                           ds->GetParameter(PPR_POD_RIGHT), ds->GetParameter(PPR_NAK_LEFT),
                           ds->GetParameter(PPR_NAK_RIGHT), ds->GetSituation(), ds->GetSideways()));
    EXPECT_EQ(areas.GetCount(), 3u);
}

TEST_F(PrNgrAreas, ValuesAtTheBoundsCountInNeitherLength)
{
    auto ds = Ride();
    // Values exactly equal to these floats count as inside the bounds; nextafter moves them one
    // float step outside.
    const float upper = static_cast<float>(100.0 / 11), lower = static_cast<float>(100.0 / 61);
    // Four points at each bound, two just beyond each; the rest inside.
    FillByCoordinate(*ds, PPR_POD_LEFT, [&](double x) -> double {
        if (x >= 1010 && x < 1014)
            return upper;
        if (x >= 1020 && x < 1024)
            return lower;
        if (x >= 1030 && x < 1032)
            return std::nextafter(upper, 100.0f);
        if (x >= 1040 && x < 1042)
            return std::nextafter(lower, 0.0f);
        return 5;
    });
    const VPrNgrValues& v = Load(*ds).GetItem(0).values[0];
    // Only the two points one step beyond each bound count, at 1 m spacing each, so both lengths
    // are 2 rather than 6.
    EXPECT_DOUBLE_EQ(v.aboveLength, 2);
    EXPECT_DOUBLE_EQ(v.belowLength, 2);
    EXPECT_FLOAT_EQ(static_cast<float>(v.max), std::nextafter(upper, 100.0f));
    EXPECT_FLOAT_EQ(static_cast<float>(v.min), std::nextafter(lower, 0.0f));
}

TEST_F(PrNgrAreas, SwitchAndDeclaredSideTrackCountOnlyInTheCorruptShare)
{
    auto ds = Ride();
    VAprinfoSwitchRecord sw;
    sw.base = 1050;
    sw.end = 1060;  // 1050..1059 are in the switch zone
    sw.isThere = true;
    ds->GetAprinfo().switchList.Add(sw);
    VSideway side;
    // Side-track bounds are point indexes; at one point per metre from 1000, indexes 100..109 are
    // 1100..1109 m.
    side.begin = 100;  // 1100..1109 m
    side.end = 109;
    side.kind = 1;
    ds->GetSideways().GetItems().push_back(side);
    ds->GetSideways().SetLoaded();
    ds->MarkChanged(SIDEWAYS);
    // The value 20 appears only inside the switch and the side track, so any leak of those points
    // into the statistics would raise max or mean.
    FillByCoordinate(*ds, PPR_POD_RIGHT, [](double x) { return (x >= 1050 && x < 1060) || (x >= 1100 && x < 1110) ? 20 : 5; });
    VParameter& pod = ds->GetParameter(PPR_POD_RIGHT);
    // 52 is in the switch, 104 is in the side track, and 150 and 151 lie outside both.
    for (const uint64_t i : {52u, 104u, 150u, 151u})
        pod.SetCorrupt(i, true);
    const VPrNgrValues& v = Load(*ds).GetItem(0).values[1];
    EXPECT_EQ(v.max, 5);
    EXPECT_EQ(v.mean, 5);
    EXPECT_EQ(v.aboveLength, 0);
    // All four corrupt points count, even those in excluded zones, out of the 201 points of
    // 1000..1200 inclusive.
    EXPECT_DOUBLE_EQ(v.corruptPercent, 100.0 * 4 / 201);
}

TEST_F(PrNgrAreas, SinglePointAreaHasAllValuesZero)
{
    // With the rail type changing at 1000.4, the first area 1000..1000.4 holds only the point at
    // 1000.
    auto ds = Ride(1000.4);
    VPrNgrAreas& areas = Load(*ds);
    ASSERT_GE(areas.GetCount(), 1u);
    const VPrNgrAreaDescr& tiny = areas.GetItem(0);
    EXPECT_EQ(tiny.end, 1000.4);
    for (const VPrNgrValues& v : tiny.values)
        EXPECT_TRUE(v.min == 0 && v.mean == 0 && v.max == 0 && v.corruptPercent == 0 && v.aboveLength == 0 &&
                    v.belowLength == 0);
}

TEST_F(PrNgrAreas, MissingOrAmbiguousRecordsLeaveTheAreaOut)
{
    auto ds = Ride();
    // With no name on the 1500..2000 fastening record, only the first two areas remain.
    ds->GetAprinfo().railsBrace.records[1].descr.clear();  // 1500..2000 without a name
    EXPECT_EQ(Load(*ds).GetCount(), 2u);
    auto missing = Ride();
    // Unloading one of the four required parameters makes the whole load fail, leaving no areas.
    missing->GetParameter(PPR_NAK_RIGHT).Unload();
    missing->Unload(PPR_NAK_RIGHT);
    EXPECT_FALSE(missing->Load(PR_NGR_AREAS));
    EXPECT_EQ(missing->GetPrNgrAreas().GetCount(), 0u);
}

}  // namespace

}  // namespace prngrareas_test
