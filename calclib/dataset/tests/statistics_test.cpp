#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "baselib/singleton.h"
#include "baselib/testing/tempdir.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/statistics.h"
#include "calclib/dataset/testing/generateddatafile.h"
#include "calclib/dataset/testing/generateddataset.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/testing/scopedoptions.h"
#include "vztlib/paramtypes.h"

namespace statistics_test {

namespace {

TEST(Statistics, QualityIndexAndTheSpeedItAllows)
{
    const double index = GetSsspIndex(1, 1, 1, 1, false);
    EXPECT_NEAR(index, (0.5 + 1.0 / 3 + 2 / 2.1) / 4, 1e-12);
    EXPECT_NEAR(index, 0.4464, 1e-4);
    EXPECT_NEAR(GetSsspAllowedSpeed(index), 218.16, 0.01);
    // The experiment weighs the zero-line deviation by a half.
    EXPECT_NEAR(GetSsspIndex(1, 0, 0, 0, true), 0.125, 1e-12);
    EXPECT_NEAR(GetSsspIndex(1, 0, 0, 0, false), 1.0 / 12, 1e-12);
    EXPECT_NEAR(GetSsspIndex(0, 2, 2.1, 4.2, false), (1 + 1 + 2) / 4.0, 1e-12);

    struct Case {
        double index;
        double speed;
    };
    const Case table[] = {
        {-1, 250},    {0.4, 250},  {0.42, 235},   {0.44, 220}, {0.51, 200},   {0.59, 180}, {0.68, 160},
        {0.8, 140},   {0.9, 130},  {1.0, 120},    {1.28, 100}, {1.55, 80},    {1.85, 60},  {2.25, 40},
        {2.5, 27.5},  {2.75, 15},  {10, 15},      {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : table)
        EXPECT_NEAR(GetSsspAllowedSpeed(c.index), c.speed, 1e-9) << c.index;
}

TEST(Statistics, RailCantClassBounds)
{
    struct Case {
        double value;
        int cls;
    };
    const double e = 1e-9;
    const Case table[] = {
        {0, 1},
        {100.0 / 61 - e, 1},
        {100.0 / 61, 2},
        {100.0 / 31 - e, 2},
        {100.0 / 31, 3},
        {100.0 / 15, 3},
        {100.0 / 15 + e, 4},
        {100.0 / 11, 4},
        {100.0 / 11 + e, 5},
    };
    for (const Case& c : table)
        EXPECT_EQ(GetRailCantClass(c.value), c.cls) << c.value;
}

TEST(Statistics, ListRecordsInOrderAndRefusesPastTheEnd)
{
    VStatList list;
    EXPECT_FALSE(list.IsLoaded());
    VStatData first;
    first.km = 101;
    first.pk = 1;
    list.Add(first);
    EXPECT_TRUE(list.IsLoaded());
    EXPECT_EQ(list.GetItem(0).km, 101);
    EXPECT_THROW(list.GetItem(1), std::out_of_range);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_FALSE(list.IsLoaded());
}

using namespace testing_support;

// The generated ride with every stored kind, saved and opened again.
class RideStatistics : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
        VSingleton<VCalcOptions>::SetInitialized();
    }
    std::unique_ptr<VDataSet> OpenRide(double km)
    {
        auto ride = MakeGeneratedDataSet(VGeneratedRide{km, 2, true});
        AddStoredKinds(*ride);
        const std::wstring path = dir_.wfile(L"ride.vzt");
        EXPECT_TRUE(SaveGeneratedDataFile(*ride, path)) << ride->GetLastMessage();
        auto ds = std::make_unique<VDataSet>();
        EXPECT_TRUE(ds->Open(VFileName(path), 1)) << ds->GetLastMessage();
        return ds;
    }
    ScopedOptions scoped_;
    TempDir dir_;
};

TEST_F(RideStatistics, PicketsAndKilometresOfAStoredRide)
{
    auto ds = OpenRide(3);
    ASSERT_TRUE(ds->Load(STATISTICS)) << ds->GetLastMessage();
    const VStatistics& st = ds->GetStatistics();
    ASSERT_GT(st.GetKilometres().GetCount(), 0u);
    ASSERT_GT(st.GetPickets().GetCount(), 0u);
    EXPECT_TRUE(st.GetStatus().empty());
    // Kilometres of several pickets, so that the spread counts.
    EXPECT_GT(st.GetPickets().GetCount(), 2 * st.GetKilometres().GetCount());

    for (const VStatData& km : st.GetKilometres().GetItems()) {
        SCOPED_TRACE(km.km);
        std::vector<const VStatData*> pickets;
        uint64_t windows = 0;
        double speed = 0;
        for (const VStatData& pk : st.GetPickets().GetItems())
            if (pk.km == km.km) {
                pickets.push_back(&pk);
                windows += pk.windows;
                speed += pk.ssspSpeed * static_cast<double>(pk.windows);
                // Every window of a picket is at most one of its 20 m steps.
                EXPECT_LE(pk.windows, pk.steps);
                EXPECT_GT(pk.windows, 0u);
                EXPECT_EQ(pk.sssp, pk.sssp2);
                EXPECT_EQ(pk.ssspSpeed, pk.ssspSpeed2);
                EXPECT_GE(pk.ssspSpeed, 15);
                EXPECT_LE(pk.ssspSpeed, 250);
                if (std::fabs(pk.end - pk.begin - 100) < 1e-6) {
                    EXPECT_EQ(pk.steps, 5u);
                }
            }
        ASSERT_FALSE(pickets.empty());
        EXPECT_EQ(km.windows, windows);
        // The kilometre's allowed speed is the windows' mean less half the
        // spread of its pickets.
        const double m = speed / static_cast<double>(windows);
        double sq = 0;
        for (const VStatData* pk : pickets)
            sq += (pk->ssspSpeed - m) * (pk->ssspSpeed - m);
        const double s = pickets.size() > 1 ? std::sqrt(sq / static_cast<double>(pickets.size() - 1)) : 0;
        EXPECT_NEAR(km.ssspSpeed, m - s / 2, 1e-2);
    }

    // A second load leaves the records as they are; the unload empties them.
    const uint64_t count = st.GetPickets().GetCount();
    ASSERT_TRUE(ds->Load(STATISTICS));
    EXPECT_EQ(ds->GetStatistics().GetPickets().GetCount(), count);
    ds->Unload(STATISTICS);
    EXPECT_EQ(ds->GetStatistics().GetPickets().GetCount(), 0u);
    EXPECT_FALSE(ds->IsLoaded(STATISTICS));
}

// A small ride in memory with flat series: the index is 0 and allows 250
// km/h; the windows near the ride's start are not full; a ballast value of
// 400 or -400 is not valid.
TEST_F(RideStatistics, EdgeWindowsFlatSeriesAndBallastBounds)
{
    auto ds = MakeGeneratedDataSet(VGeneratedRide{1, 0, false});
    const uint64_t n = ds->GetPointCount();
    const auto fill = [&](int32_t code, auto f) -> const VParameter& {
        VParameter& p = ds->GetParameter(code);
        p.Create(n, 0, 0.0f);
        for (uint64_t i = 0; i < n; ++i)
            p.GetItem(i) = static_cast<float>(f(i));
        p.ResetCaches();
        return p;
    };
    const VParameter& flat = fill(PIT_LEFT, [](uint64_t) { return 2.0; });
    const VParameter& zline = fill(LEVEL_ZLINE, [](uint64_t) { return 0.0; });
    const VParameter& level = fill(LEVEL, [](uint64_t) { return 0.0; });
    const VParameter& left = fill(BALLAST_ARM_LEFT, [](uint64_t i) { return i % 2 == 0 ? 400.0 : 399.0; });
    const VParameter& right = fill(BALLAST_ARM_RIGHT, [](uint64_t) { return -400.0; });
    VParameter none;
    ASSERT_TRUE(ds->Load(PLAN_ELEM_LIST)) << ds->GetLastMessage();
    VStatistics st;
    ASSERT_TRUE(st.Load(ds->GetAprinfo(), ds->GetAbsCoord(), level, zline, flat, flat, flat, flat, flat, none, none,
                        none, none, left, right, ds->GetPlanElemList(PLAN_ELEM_LIST), ds->GetSideways()));
    ASSERT_EQ(st.GetKilometres().GetCount(), 1u);
    ASSERT_GT(st.GetPickets().GetCount(), 2u);
    const VStatData& first = st.GetPickets().GetItem(0);
    EXPECT_DOUBLE_EQ(first.begin, 0);
    EXPECT_EQ(first.steps, 5u);
    EXPECT_EQ(first.windows, 3u);  // centres 10 and 30 m lack 49 m behind them
    EXPECT_EQ(first.hasPpr, 0);
    EXPECT_FLOAT_EQ(first.widthMean, 2);
    EXPECT_FLOAT_EQ(first.widthSko, 0);
    EXPECT_FLOAT_EQ(first.sssp, 0);
    EXPECT_FLOAT_EQ(first.ssspSpeed, 250);
    EXPECT_FLOAT_EQ(first.ballastLeftMin, 399);
    EXPECT_NEAR(first.ballastLeftLength, 50, 1);
    EXPECT_FLOAT_EQ(first.ballastRightMin, -400);
    EXPECT_FLOAT_EQ(first.ballastRightLength, 0);
    EXPECT_EQ(first.podLeftClasses, (std::array<float, 5>{}));
    const VStatData& km = st.GetKilometres().GetItem(0);
    EXPECT_FLOAT_EQ(km.ssspSpeed, 250);  // no spread among equal pickets
}

TEST_F(RideStatistics, RefusedWithoutARequiredInput)
{
    VStatistics st;
    VAprinfo aprinfo{1};
    VAbsCoordData abs;
    VParameter none;
    VPlanElemList elements;
    VSidewayList sideways;
    EXPECT_FALSE(st.Load(aprinfo, abs, none, none, none, none, none, none, none, none, none, none, none, none, none,
                         elements, sideways));
    EXPECT_EQ(st.GetStatus(), L"Необходимый параметр не загружен");
    EXPECT_EQ(st.GetPickets().GetCount(), 0u);
}

}  // namespace

}  // namespace statistics_test
