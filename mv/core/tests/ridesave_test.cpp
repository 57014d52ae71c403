/*
 * Tests where a ride is saved and which recordings are kept. ChooseRidesFolder prefers the ride's
 * announced data folder over the rides folder of its first route section's base. VRideSaveRecord
 * marks each recording as saved, failed or declined, so only failed ones are kept and all the rest
 * may be deleted.
 */
#include <gtest/gtest.h>

#include "calclib/acquisition/ridedescr.h"
#include "mv/core/ridesave.h"

namespace ridesave_test {

TEST(RideSaveTest, RidesFolderIsTheAnnouncedDataFolderElseTheBasesRidesFolder)
{
    VMvRideDescr ride;
    // A ride with neither a route nor a data folder gives an empty folder.
    EXPECT_EQ(ChooseRidesFolder(ride), L"");
    ride.route.emplace_back(std::make_shared<VDirWay>(), std::make_shared<VWayPoint>(), std::make_shared<VWayPoint>());
    ride.route.front().baseEntry.ridesFolder = L"/rides";
    EXPECT_EQ(ChooseRidesFolder(ride), L"/rides");
    ride.dataFolder = L"/announced";
    EXPECT_EQ(ChooseRidesFolder(ride), L"/announced");
}

TEST(RideSaveTest, OnlyRecordingsWhoseSaveFailedAreKept)
{
    VRideSaveRecord record;
    const std::vector<std::wstring> all = {L"/t/mv.1.0", L"/t/mv.1.1", L"/t/mv.1.2", L"/t/mv.1.3"};
    // Recordings that were never marked count as deletable.
    EXPECT_EQ(record.Deletable(all), all);
    record.Set(all[0], VPartSave::Saved);
    record.Set(all[1], VPartSave::Failed);
    record.Set(all[2], VPartSave::Declined);
    EXPECT_EQ(record.Deletable(all), (std::vector<std::wstring>{all[0], all[2], all[3]}));
    EXPECT_EQ(record.Kept(all), (std::vector<std::wstring>{all[1]}));
    // An intermediate save that failed is tried again at the end.
    record.Set(all[1], VPartSave::Saved);
    EXPECT_TRUE(record.Kept(all).empty());
    record.Set(all[3], VPartSave::Failed);
    // Clear forgets every mark, including the failure just set, so all four become deletable
    // again.
    record.Clear();
    EXPECT_EQ(record.Deletable(all), all);
    EXPECT_NE(MakeKeptRecordingsText({L"/a", L"/b"}).find(L" /a /b"), std::wstring::npos);
}

}  // namespace ridesave_test
