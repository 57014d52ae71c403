#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "baselib/singleton.h"
#include "calclib/dataset/controlsections.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/rideend.h"
#include "calclib/dataset/testing/smallride.h"
#include "calclib/options/testing/scopedoptions.h"
#include "vztlib/paramtypes.h"

namespace controlsections_test {

using namespace testing_support;

class ControlSections : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
        VSingleton<VCalcOptions>::SetInitialized();
    }

    // A check section of the kind over [from, to) with its passport mean and spread.
    static void AddSection(VDataSet& ds, int kind, double from, double to, float mo, float sko)
    {
        VAprinfoControlAreaRecord area;
        area.base = from;
        area.end = to;
        area.isThere = true;
        area.mo = mo;
        area.sko = sko;
        ds.GetAprinfo().checkSections[kind].Add(area);
        RefreshSituation(ds);
    }

    ScopedOptions scoped_;
};

TEST_F(ControlSections, TableRowsAsTheyAreFed)
{
    ASSERT_EQ(kControlSectionFeeds.size(), 17u);
    const VControlSectionFeed& first = kControlSectionFeeds.front();
    EXPECT_EQ(first.kind, 1);
    EXPECT_EQ(first.parameter, 0) << "the channel WIDTH_SOURCE chooses";
    EXPECT_EQ(first.meanType, 29u);
    EXPECT_EQ(first.deviationType, 44u);
    const VControlSectionFeed& ballast = kControlSectionFeeds.back();
    EXPECT_EQ(ballast.kind, 10);
    EXPECT_EQ(ballast.parameter, BALLAST_DEPTH_PERCENT);
    EXPECT_EQ(ballast.meanType, 10074u);
    EXPECT_EQ(ballast.deviationType, 10075u);
    const VControlSectionFeed& wear = kControlSectionFeeds[12];
    EXPECT_EQ(wear.kind, 5);
    EXPECT_EQ(wear.parameter, WEAR_RIGHT);
    EXPECT_EQ(wear.meanType, 10056u);
    EXPECT_EQ(wear.deviationType, 10071u);
}

TEST_F(ControlSections, NoParameterOfTheTableGivesAnEmptyLoadedList)
{
    auto ds = MakeSmallRide(100);
    AddSection(*ds, 1, 10, 21, 1520, 1);
    ASSERT_TRUE(ds->Load(CONTROL_SECTION_OVERSTEP)) << ds->GetLastMessage();
    EXPECT_TRUE(ds->GetDerivedOversteps(CONTROL_SECTION_OVERSTEP).loaded);
    EXPECT_TRUE(ds->GetDerivedOversteps(CONTROL_SECTION_OVERSTEP).oversteps.empty());
}

// Each section is assessed over exactly its points, the one open at the last
// point of the ride as well.
TEST_F(ControlSections, SectionsAreAssessedOverTheirPointsUpToTheEndOfTheRide)
{
    auto ds = MakeSmallRide(100);
    AddSection(*ds, 0, 10, 21, 3, 1);
    AddSection(*ds, 0, 90, 200, 0, 1);
    FillParameter(*ds, LEVEL, [](uint64_t i) { return i % 2 == 0 ? 2.0 : 4.0; });
    VControlSectionOversteps list(std::make_shared<VDetectOptions>(), false);
    ASSERT_TRUE(list.Calculate(*ds));
    std::vector<std::pair<double, double>> spans;
    std::set<uint32_t> types;
    for (const VOverstepPtr& o : list.GetOversteps()) {
        spans.emplace_back(o->GetData().begin, o->GetData().end);
        types.insert(o->GetType());
    }
    ASSERT_EQ(spans.size(), 4u);
    EXPECT_EQ(spans[0], std::make_pair(10.0, 20.0));
    EXPECT_EQ(spans[1], std::make_pair(10.0, 20.0));
    EXPECT_EQ(spans[2], std::make_pair(90.0, 99.0)) << "the section open at the last point is assessed";
    EXPECT_EQ(spans[3], std::make_pair(90.0, 99.0));
    EXPECT_EQ(types, (std::set<uint32_t>{30, 45}));
    // Six points of 2 and five of 4: exactly the points 10 to 20.
    EXPECT_DOUBLE_EQ(list.GetOversteps()[0]->GetValue(), 2.9);
    EXPECT_TRUE(kJudgeRunsOpenAtRideEnd);
}

TEST_F(ControlSections, SpreadRecordOnlyWhereThePassportHasOne)
{
    auto ds = MakeSmallRide(100);
    AddSection(*ds, 1, 10, 21, 1520, 0);
    FillParameter(*ds, WIDTH, [](uint64_t) { return 1521.0; });
    ASSERT_TRUE(ds->Load(CONTROL_SECTION_OVERSTEP)) << ds->GetLastMessage();
    std::multiset<uint32_t> types;
    for (const VOverstepPtr& o : ds->GetDerivedOversteps(CONTROL_SECTION_OVERSTEP).oversteps)
        types.insert(o->GetType());
    // WIDTH is fed twice: as the channel WIDTH_SOURCE chooses and as itself.
    EXPECT_EQ(types, (std::multiset<uint32_t>{29, 10036}));
}

// Every row of a point carries the point's own counter, position and time
// with its own value.
TEST_F(ControlSections, RowsOfOnePointShareItsPlaceAndKeepTheirValues)
{
    auto ds = MakeSmallRide(100);
    AddSection(*ds, 0, 10, 21, 3, 1);
    AddSection(*ds, 1, 10, 21, 1520, 1);
    FillParameter(*ds, LEVEL, [](uint64_t i) { return i % 2 == 0 ? 2.0 : 4.0; });
    FillParameter(*ds, WIDTH, [](uint64_t i) { return 1520.0 + static_cast<double>(i % 3); },
                  [](uint64_t i) { return i == 12; });
    ASSERT_TRUE(ds->Load(CONTROL_SECTION_OVERSTEP)) << ds->GetLastMessage();
    const VPoint middle = ds->GetPoint(LEVEL, 15);
    std::multiset<double> means;
    for (const VOverstepPtr& o : ds->GetDerivedOversteps(CONTROL_SECTION_OVERSTEP).oversteps) {
        EXPECT_EQ(o->GetDpp(), middle.counter) << o->GetType();
        EXPECT_DOUBLE_EQ(o->GetTime(), middle.time) << o->GetType();
        EXPECT_DOUBLE_EQ(o->GetLatitude(), middle.latitude) << o->GetType();
        if (o->GetType() == 29 || o->GetType() == 30 || o->GetType() == 10036)
            means.insert(o->GetValue());
    }
    // The width over 10..20 without the corrupt point 12: two of 1520, four
    // of 1521 and four of 1522 make 1521.2; the level 2.9.
    EXPECT_EQ(means, (std::multiset<double>{2.9, 1521.2, 1521.2}));
}

// A parameter shorter than the ride fails this code with the reason, and
// nothing escapes the load.
TEST_F(ControlSections, ParameterShorterThanTheRideFailsTheCode)
{
    auto ds = MakeSmallRide(100);
    AddSection(*ds, 0, 60, 70, 3, 1);
    ds->GetParameter(LEVEL).Create(50, 0, 2.0f);
    ds->MarkChanged(LEVEL);
    bool ok = true;
    EXPECT_NO_THROW(ok = ds->Load(CONTROL_SECTION_OVERSTEP));
    EXPECT_FALSE(ok);
    EXPECT_EQ(ds->GetLastMessage().rfind(VDataSet::MakeNotLoadedMessage(CONTROL_SECTION_OVERSTEP, L"") + L" (", 0), 0u)
        << ds->GetLastMessage();
    EXPECT_FALSE(ds->IsLoaded(CONTROL_SECTION_OVERSTEP));
}

}  // namespace controlsections_test
