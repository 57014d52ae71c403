#include <gtest/gtest.h>

#include <memory>

#include "baselib/singleton.h"
#include "baselib/testing/tempdir.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/testing/comfortballastinputs.h"
#include "calclib/dataset/testing/generateddatafile.h"
#include "calclib/dataset/testing/generateddataset.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/testing/scopedoptions.h"
#include "vztlib/paramtypes.h"

namespace generatedlists_test {

using namespace testing_support;

constexpr int32_t kCodes[] = {TILT,
                              USK_SUMMARY,
                              USK_INTEGRAL,
                              COMFORT_INDICATOR_DISCRETE,
                              SUMMARY_ACCELERATION_OVERSTEPS,
                              COMFORT_INDICATOR_DISCRETE_OVERSTEPS,
                              RAIL_SWITCHES,
                              RAILS_LEFT,
                              RAILS_RIGHT,
                              BALLAST_DEPTH_PERCENT,
                              SLEEPER_LIST,
                              BALLAST_ARM_LEFT_OVERSTEPS,
                              BALLAST_ARM_RIGHT_OVERSTEPS,
                              BALLAST_DEPTH_OVERSTEP};

// The comfort, switch, rail and ballast codes on a generated ride with their
// inputs, through the data set's own load: each loads, and the lists find
// what the inputs hold.
TEST(GeneratedLists, EveryCodeLoadsOnAGeneratedRide)
{
    ScopedOptions options;
    VSingleton<VDetectOptions>::SetInitialized();
    VSingleton<VCalcOptions>::SetInitialized();
    const double km = 100;
    auto ds = MakeGeneratedDataSet(VGeneratedRide{km, 4, true});
    AddComfortBallastInputs(*ds);
    for (const int32_t code : kCodes)
        EXPECT_TRUE(ds->Load(code)) << code << " " << ds->GetLastMessage();

    // One jolt every 500 m, one narrow shoulder every 600 m, one poorly
    // filled stretch every 700 m (the first at the ride's start).
    // The jolt at the last point has no length.
    const auto starts = [&](int period) { return static_cast<size_t>(km * 1000) / period + 1; };
    EXPECT_EQ(ds->GetDerivedOversteps(SUMMARY_ACCELERATION_OVERSTEPS).oversteps.size(), starts(500) - 1);
    EXPECT_EQ(ds->GetDerivedOversteps(BALLAST_ARM_LEFT_OVERSTEPS).oversteps.size(), starts(600));
    EXPECT_EQ(ds->GetDerivedOversteps(BALLAST_ARM_RIGHT_OVERSTEPS).oversteps.size(), starts(600));
    EXPECT_EQ(ds->GetDerivedOversteps(BALLAST_DEPTH_OVERSTEP).oversteps.size(), starts(700));
    EXPECT_FALSE(ds->GetDerivedOversteps(COMFORT_INDICATOR_DISCRETE_OVERSTEPS).oversteps.empty());
    // A sleeper every 0.5 m but the first and the last.
    EXPECT_EQ(ds->GetSleeperList().GetItems().size(), static_cast<size_t>(km * 2000 + 1) - 2);
    EXPECT_FALSE(ds->GetRailSwitches().GetItems().empty());
    for (const VSwitchWear& s : ds->GetRailSwitches().GetItems()) {
        if (s.record.side != 0) {
            EXPECT_FALSE(s.points.empty()) << s.record.o;
        }
    }
    EXPECT_GT(ds->GetRailList(-1).GetItems().size(), km * 39);
    EXPECT_GT(ds->GetRailList(1).GetItems().size(), km * 39);
}

// The same inputs stored in a data file and read back by the load protocol
// of an opened ride, as the office opens it.
TEST(GeneratedLists, EveryCodeLoadsFromTheDataFile)
{
    ScopedOptions options;
    VSingleton<VDetectOptions>::SetInitialized();
    VSingleton<VCalcOptions>::SetInitialized();
    TempDir dir;
    {
        auto made = MakeGeneratedDataSet(VGeneratedRide{1, 1, true});
        // The corrupt marks of the stored channels come with them.
        AddStoredKinds(*made, VStoredKinds{2});
        AddComfortBallastInputs(*made);
        made->ClearChanged(UNI_WEAR);
        ASSERT_TRUE(SaveGeneratedDataFile(*made, dir.wfile(L"ride.vzt"))) << made->GetLastMessage();
    }
    VDataSet ds;
    ASSERT_TRUE(ds.Open(VFileName(dir.wfile(L"ride.vzt")), 1)) << ds.GetLastMessage();
    for (const int32_t code : kCodes)
        EXPECT_TRUE(ds.Load(code)) << code << " " << ds.GetLastMessage();
    EXPECT_EQ(ds.GetDerivedOversteps(SUMMARY_ACCELERATION_OVERSTEPS).oversteps.size(), 2u);
    EXPECT_EQ(ds.GetDerivedOversteps(BALLAST_DEPTH_OVERSTEP).oversteps.size(), 2u);
    EXPECT_EQ(ds.GetSleeperList().GetItems().size(), 1999u);
    EXPECT_FALSE(ds.GetRailSwitches().GetItems().empty());
    EXPECT_FALSE(ds.GetRailList(1).GetItems().empty());
}

}  // namespace generatedlists_test
