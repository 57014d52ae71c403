#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "baselib/singleton.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/testing/smallride.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/testing/scopedoptions.h"
#include "vztlib/paramtypes.h"

namespace unload_test {

using namespace testing_support;

// The derived deviation lists and the rail-cant areas are computed once:
// Unload must give their memory back and let the next load compute them
// from the inputs as they are then, not hand out the old result.
class UnloadDerived : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
        VSingleton<VCalcOptions>::SetInitialized();
    }

    // value inside [from, to], base elsewhere.
    static void SetRun(VDataSet& ds, int32_t code, uint64_t from, uint64_t to, double value, double base)
    {
        FillParameter(ds, code, [=](uint64_t i) { return i >= from && i <= to ? value : base; });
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

// A plain list (outer wear) and two that stand on a list of their own
// (rail cant of each side): load, unload, load again.
TEST_F(UnloadDerived, DeviationListsAreReleasedAndComputedAnew)
{
    const struct {
        int32_t code;
        int32_t input;
        double run, base;
    } cases[] = {
        {EXT_WEAR_LEFT_OVERSTEPS, PPR_IZN_EXT_LEFT, 20, 3},
        {CANTING_LEFT_OVERSTEPS, PPR_POD_LEFT, 12.5, 5},
        {CANTING_RIGHT_OVERSTEPS, PPR_POD_RIGHT, 12.5, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(GetParameterKey(c.code));
        auto ds = MakeSmallRide(200);
        SetRun(*ds, c.input, 100, 110, c.run, c.base);
        ASSERT_TRUE(ds->Load(c.code)) << ds->GetLastMessage();
        const auto first = Spans(*ds, c.code);
        ASSERT_EQ(first.size(), 1u);

        EXPECT_EQ(ds->Unload(c.code), std::set<int32_t>{c.code});
        EXPECT_FALSE(ds->IsLoaded(c.code));
        EXPECT_FALSE(ds->GetDerivedOversteps(c.code).loaded);
        EXPECT_TRUE(ds->GetDerivedOversteps(c.code).oversteps.empty());

        // The same inputs give the same list again.
        ASSERT_TRUE(ds->Load(c.code)) << ds->GetLastMessage();
        EXPECT_EQ(Spans(*ds, c.code), first);

        // Changed inputs after an unload give the list of the new inputs.
        ds->Unload(c.code);
        SetRun(*ds, c.input, 50, 60, c.run, c.base);
        ASSERT_TRUE(ds->Load(c.code)) << ds->GetLastMessage();
        EXPECT_EQ(Spans(*ds, c.code), (std::vector<std::pair<double, double>>{{50, 60}}));
    }
}

TEST_F(UnloadDerived, EveryCodeReleasesTheDeviationListsAndTheAreas)
{
    auto ds = MakeSmallRide(200);
    const std::set<int32_t> released = ds->Unload(kAllParameterCodes);
    for (const int32_t code : {JAGGY_PROFILE_OVERSTEP, ACCELERATION_VERTICAL_OVERSTEP, DIFF_WIDTH_OVERSTEP,
                               CANTING_LEFT_OVERSTEPS, CONTROL_SECTION_OVERSTEP, IMPULSE_RIGHT_OVERSTEP15,
                               RAIL_JAGGY_KM_LIST, PR_NGR_AREAS})
        EXPECT_EQ(released.count(code), 1u) << code;
}

// The rail-cant areas of one rail type and one fastening.
TEST_F(UnloadDerived, AreasAreReleasedAndComputedAnew)
{
    auto ds = MakeSmallRide(200);
    VAprinfo& a = ds->GetAprinfo();
    VAprinfoRailRecord rail;
    rail.base = -1000;
    rail.end = 5000;
    rail.value = 65;
    rail.descr = L"Р65";
    a.railsType.Add(rail);
    VAprinfoIndexDescrRecord fastening;
    fastening.base = -1000;
    fastening.end = 5000;
    fastening.value = 7;
    fastening.descr = L"КБ";
    a.railsBrace.Add(fastening);
    RefreshSituation(*ds);
    for (const int32_t code : {PPR_POD_LEFT, PPR_POD_RIGHT, PPR_NAK_LEFT, PPR_NAK_RIGHT})
        FillParameter(*ds, code, [](uint64_t) { return 5.0; });

    ASSERT_TRUE(ds->Load(PR_NGR_AREAS)) << ds->GetLastMessage();
    ASSERT_EQ(ds->GetPrNgrAreas().GetCount(), 1u);
    EXPECT_DOUBLE_EQ(ds->GetPrNgrAreas().GetItem(0).values[0].mean, 5);

    EXPECT_EQ(ds->Unload(PR_NGR_AREAS), std::set<int32_t>{PR_NGR_AREAS});
    EXPECT_FALSE(ds->IsLoaded(PR_NGR_AREAS));
    EXPECT_FALSE(ds->GetPrNgrAreas().IsLoaded());
    EXPECT_EQ(ds->GetPrNgrAreas().GetCount(), 0u);
    EXPECT_EQ(ds->GetPrNgrAreas().GetItems().capacity(), 0u);

    FillParameter(*ds, PPR_POD_LEFT, [](uint64_t) { return 7.0; });
    ASSERT_TRUE(ds->Load(PR_NGR_AREAS)) << ds->GetLastMessage();
    ASSERT_EQ(ds->GetPrNgrAreas().GetCount(), 1u);
    EXPECT_DOUBLE_EQ(ds->GetPrNgrAreas().GetItem(0).values[0].mean, 7);
}

}  // namespace unload_test
