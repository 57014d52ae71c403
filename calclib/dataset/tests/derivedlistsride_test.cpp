#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "baselib/singleton.h"
#include "baselib/testing/tempdir.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/testing/generateddatafile.h"
#include "calclib/dataset/testing/generateddataset.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/testing/scopedoptions.h"
#include "vztlib/paramtypes.h"

namespace derivedlistsride_test {

using namespace testing_support;

// The derived lists of the rail creep, the control sections, the gauge
// difference, the rail profile and the impulse irregularities, asked for
// one by one of the generated 100 km ride written as a data file and opened
// again, as the office opens a ride: each loads, or fails with its message,
// and none throws.
TEST(DerivedListsRide, EveryCodeLoadsOnTheGeneratedRide)
{
    ScopedOptions scoped;
    SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
    VSingleton<VCalcOptions>::SetInitialized();
    TempDir dir;
    const std::wstring path = dir.wfile(L"ride.vzt");
    {
        auto ride = MakeGeneratedDataSet(VGeneratedRide{100, 300, true});
        AddStoredKinds(*ride);
        ASSERT_TRUE(SaveGeneratedDataFile(*ride, path)) << ride->GetLastMessage();
    }
    VDataSet ds;
    ASSERT_TRUE(ds.Open(VFileName(path), 1)) << ds.GetLastMessage();
    // Loaded from what the file holds; ZSHP_SDMI lacks the rail-head
    // sensors and RAIL_MOVEMENT the right beacons, which the generated ride
    // does not record.
    const std::vector<int32_t> loaded{
        DIFF_WIDTH, NSHAB_SDMI, DIFF_WIDTH_OVERSTEP, CANTING_LEFT_OVERSTEPS, CANTING_RIGHT_OVERSTEPS,
        EQUIVALENT_CONICITY_OVERSTEP, EXT_WEAR_LEFT_OVERSTEPS, EXT_WEAR_RIGHT_OVERSTEPS, CONTROL_SECTION_OVERSTEP,
        IMPULSE_LEFT_OVERSTEP02, IMPULSE_RIGHT_OVERSTEP02, IMPULSE_LEFT_OVERSTEP07, IMPULSE_RIGHT_OVERSTEP07,
        IMPULSE_LEFT_OVERSTEP10, IMPULSE_RIGHT_OVERSTEP10, IMPULSE_LEFT_OVERSTEP15, IMPULSE_RIGHT_OVERSTEP15,
        RAIL_JAGGY_KM_LIST};
    for (const int32_t code : loaded) {
        const auto start = std::chrono::steady_clock::now();
        bool ok = false;
        EXPECT_NO_THROW(ok = ds.Load(code)) << GetParameterKey(code);
        EXPECT_TRUE(ok) << ds.GetLastMessage();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        RecordProperty(std::string("seconds_") + std::to_string(code), std::to_string(seconds));
    }
    for (const int32_t code : {ZSHP_SDMI, RAIL_MOVEMENT}) {
        bool ok = true;
        EXPECT_NO_THROW(ok = ds.Load(code)) << GetParameterKey(code);
        EXPECT_FALSE(ok);
        EXPECT_NE(ds.GetLastMessage().find(GetParameterName(code)), std::wstring::npos) << ds.GetLastMessage();
    }
    EXPECT_EQ(ds.GetParameter(DIFF_WIDTH).GetCount(), ds.GetAbsCoord().GetCount());
    EXPECT_EQ(ds.GetJaggyKmList().GetKms().size(), 100u);
}

}  // namespace derivedlistsride_test
