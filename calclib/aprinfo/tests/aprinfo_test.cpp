/*
 * Unit tests of VAprinfo's unloaded state, Clear, copying and assignment, the control-area list
 * helpers, IsInDirection and ResetLoadMessage. Loaded builds a data set with a record in every
 * list and a non-default value in every scalar, so the Clear and copy tests can see each member
 * change. Rec supplies the base and end that every record type used here carries. The
 * kilometre-length case runs in child processes through EXPECT_EXIT, because that value is read
 * from the tuning file only once per process.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "baselib/debugoption.h"
#include "calclib/aprinfo/aprinfo.h"
#include "vztlib/loadstatus.h"

namespace aprinfo_test {

namespace {

// The eleven control-area types 0 to 10 that a newly constructed VAprinfo holds, each with its own
// empty list.
const std::set<int32_t> kDefaultTypes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// Gives a default-constructed record of any type with public base and end members, spanning base
// to end. For example, Rec<VAprinfoIndexRecord>(0, 9000) covers the whole range that Loaded uses.
template <class T>
T Rec(double base, double end)
{
    T r;
    r.base = base;
    r.end = end;
    return r;
}

// Clear runs first so that the fields not set here hold Clear's values rather than leftovers. The
// date is then non-empty, so the Clear test can see it return to empty.
VTime SomeTime()
{
    VTime t;
    t.Clear();
    t.year = 2023;
    t.month = 4;
    t.day = 17;
    return t;
}

// A way with something in every member that a load fills.
VAprinfo Loaded()
{
    // The parameter code is 2, not 1, and defaultKmLength is 990, not the tuning default. This
    // lets the Clear and assignment tests tell kept configuration apart from values a constructor
    // would give.
    VAprinfo a(2);
    a.isLoaded = true;
    a.message = L"предупреждение\n";
    a.error = true;
    a.mode = L"база";
    a.dirType = 1;
    a.defaultKmLength = 990;
    a.dirCode = L"11201";
    a.dirName = L"Москва - Тверь";
    a.stName = L"Станция";
    a.stCode = L"123";
    a.parkName = L"Парк";
    a.fileName = L"way.apr";
    a.wayName = L"1";
    a.checkSectionTypes.insert(12);
    // Type 12 has no list until CreateCheckSectionLists runs; after the call there are twelve
    // lists, which the later fill loop, Clear and copy checks all rely on.
    a.CreateCheckSectionLists();
    a.ekasuiWayCode[L"17"] = L"WAY-17";
    a.section.begin = VWayCoord(5, 300.0f);
    a.section.end = VWayCoord(6, 500.0f);
    a.absCoordBase = 5300;
    a.absCoordEnd = 6500;
    a.dateComp = SomeTime();
    a.dateRide = SomeTime();
    a.dateMakeinfo = SomeTime();

    auto km = Rec<VAprinfoKmRecord>(5000, 6000);
    km.km = 5;
    km.len = 1000;
    // BuildPickets derives the pk entries from km and len. With len 1000, the first picket gets
    // len 100, which CopyIsDeep checks on the source.
    km.BuildPickets();
    a.kmList.Add(km);
    a.pchList.Add(Rec<VAprinfoDistRecord>(0, 9000));
    a.divisionList.Add(Rec<VAprinfoDivisionRecord>(0, 9000));
    a.wayCatList.Add(Rec<VAprinfoIndexRecord>(0, 9000));
    a.lineClassList.Add(Rec<VAprinfoLineClassRecord>(0, 9000));
    auto pnt = Rec<VAprinfoPntRecord>(0, 9000);
    pnt.name = L"Ст";
    a.pntList.Add(pnt);
    a.bridgeList.Add(Rec<VAprinfoIndexRecord>(0, 9000));
    a.tonnelList.Add(Rec<VAprinfoIndexRecord>(0, 9000));
    a.switchList.Add(Rec<VAprinfoSwitchRecord>(0, 9000));
    a.speedList.Add(Rec<VAprinfoSpeedRecord>(0, 9000));
    a.speedExpList.Add(Rec<VAprinfoSpeedRecord>(0, 9000));
    a.speedTmpList.Add(Rec<VAprinfoTempSpeedRecord>(0, 9000));
    a.speedProjList.Add(Rec<VAprinfoSpeedRecord>(0, 9000));
    // The status is non-zero so that Clear's reset to 0 can be seen.
    a.speedStatus = 4;
    a.speedDescription = L"проект";
    a.nwidthStraightList.Add(Rec<VAprinfoIndexRecord>(0, 9000));
    a.nlevelStraightList.Add(Rec<VAprinfoIndexRecord>(0, 9000));
    a.threadStraightList.Add(Rec<VAprinfoIndexRecord>(0, 9000));
    a.spalaList.Add(Rec<VAprinfoSpalaRecord>(0, 9000));
    a.holeList.Add(Rec<VAprinfoIndexRecord>(0, 9000));
    a.routeList.Add(Rec<VAprinfoBasicRecord>(0, 9000));
    a.wobLeftList.Add(Rec<VAprinfoWobRecord>(0, 9000));
    a.wobRightList.Add(Rec<VAprinfoWobRecord>(0, 9000));
    a.profList.Add(VAprinfoProfLabel());
    a.repairList.Add(Rec<VAprinfoRepairRecord>(0, 9000));
    a.crossingList.Add(VAprinfoCrossing());
    a.chamJointList.Add(Rec<VAprinfoChamJointRecord>(0, 9000));
    a.testrunList.Add(Rec<VAprinfoTestrunRecord>(0, 9000));
    a.chrouteList.Add(Rec<VAprinfoIndexRecord>(0, 9000));
    a.railsType.Add(Rec<VAprinfoRailRecord>(0, 9000));
    a.railsBrace.Add(Rec<VAprinfoIndexDescrRecord>(0, 9000));
    a.insJointList.Add(VAprinfoBasicLabel());
    a.trafficList.Add(Rec<VAprinfoTrafficRecord>(0, 9000));
    a.rfidList.Add(VAprinfoRFID());
    a.subgradeList.Add(Rec<VAprinfoObjectDescrRecord>(0, 9000));
    a.wayClassList.Add(Rec<VAprinfoIndexRecord>(0, 9000));
    // This runs after CreateCheckSectionLists, so type 12's list gets a record too, and
    // checkSections.at(3) holds exactly one.
    for (auto& [type, list] : a.checkSections)
        list.Add(Rec<VAprinfoControlAreaRecord>(0, 9000));
    a.markers.markers.emplace_back(1, 5100.0, 5, 1, 0.0, 0.0, SomeTime(), L"паспорт");
    // Only markers gets its loaded flag set, so the Clear test can check that the flag goes back
    // to false.
    a.markers.loaded = true;
    a.markers_passport.markers.emplace_back(2, 5200.0, 6, 1, 0.0, 0.0, SomeTime(), L"паспорт");
    a.gnssList.Add(VAprinfoGNSSLabel());
    // Id 77 lets the assignment test see that repairProject is copied and not left at the -1 of a
    // new object.
    a.repairProject = VRepairProject(77);
    a.repairProject.dirText = L"11201";
    a.repairProject.speeds.push_back(VRepairProjectSpeed{});
    // Both curve sets are filled the same way, so Clear and copy are checked on each set.
    for (VAprinfoCurveSet* set : {&a.crvFact, &a.crvPassport}) {
        set->curvePlanList.Add(Rec<VAprinfoPlanCurve>(0, 9000));
        set->curveLevelList.Add(Rec<VAprinfoLevelCurve>(0, 9000));
        set->zlLevelList.Add(Rec<VAprinfoZLRecord>(0, 9000));
        set->zlPlanList.Add(Rec<VAprinfoZLRecord>(0, 9000));
        set->zlRichList.Add(Rec<VAprinfoZLRecord>(0, 9000));
        set->widthList.Add(Rec<VAprinfoWidthRecord>(0, 9000));
        set->threadList.Add(Rec<VAprinfoIndexRecord>(0, 9000));
        set->dataSource = L"паспорт";
    }
    return a;
}

TEST(Aprinfo, NewObjectIsUnloaded)
{
    const VAprinfo a(1);
    EXPECT_FALSE(a.isLoaded);
    EXPECT_FALSE(a.error);
    EXPECT_EQ(a.message, L"Загрузка не производилась");
    EXPECT_EQ(a.dirType, -1);
    // The constructor argument becomes paramCode, as the two objects built with 1 and 2 show.
    EXPECT_EQ(a.paramCode, 1);
    EXPECT_EQ(VAprinfo(2).paramCode, 2);
    EXPECT_EQ(a.section.recSize, 20);
    EXPECT_EQ(a.section.begin, VWayCoord(0, 0.0f));
    EXPECT_TRUE(a.dateComp.IsEmpty());
    EXPECT_TRUE(a.dateRide.IsEmpty());
    EXPECT_TRUE(a.dateMakeinfo.IsEmpty());
    EXPECT_EQ(a.checkSectionTypes, kDefaultTypes);
    ASSERT_EQ(a.checkSections.size(), 11u);
    // Each default type has a list that is empty and not flagged as default.
    for (const auto& [type, list] : a.checkSections) {
        EXPECT_TRUE(kDefaultTypes.count(type));
        EXPECT_EQ(list.Size(), 0u);
        EXPECT_FALSE(list.isDefault);
    }
    EXPECT_EQ(a.repairProject.id, -1);
    EXPECT_EQ(a.repairProject.range.recSize, 20);
    EXPECT_TRUE(a.markers.markers.empty());
    EXPECT_FALSE(a.kmList.isDefault);
}

// The tuning value is read once per process, so each case runs in a fresh
// process of its own with its own configuration folder.
void ExitWithDefaultKmLength(const char* fileText)
{
    // A null text writes no file, which leaves the tuning default in force. Otherwise the parent
    // folder is created first, because it may not exist yet.
    if (fileText) {
        const std::filesystem::path path = GetDebugFilePath(VDebugFile::Tuning);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << fileText;
    }
    const VAprinfo a(1);
    // The value goes to stderr, where EXPECT_EXIT matches it, and exit(0) ends the child before it
    // can run anything else.
    std::fprintf(stderr, "defaultKmLength=%d;", static_cast<int>(a.defaultKmLength));
    std::exit(0);
}

TEST(AprinfoDeathTest, DefaultKmLengthFromTuningFile)
{
    // The threadsafe style re-executes the test binary for each EXPECT_EXIT, so every child reads
    // the tuning file anew.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Expected results: no file and an unrelated key both give 1000. The value 999.9 with a CRLF
    // ending is cut to 999. The value 1e30 is out of range and falls back to 1000.
    EXPECT_EXIT(ExitWithDefaultKmLength(nullptr), testing::ExitedWithCode(0), "defaultKmLength=1000;");
    EXPECT_EXIT(ExitWithDefaultKmLength("OTHER_KEY = 5\n"), testing::ExitedWithCode(0), "defaultKmLength=1000;");
    EXPECT_EXIT(ExitWithDefaultKmLength("DEFAULT_KM_LENGTH = 999.9\r\n"), testing::ExitedWithCode(0),
                "defaultKmLength=999;");
    EXPECT_EXIT(ExitWithDefaultKmLength("DEFAULT_KM_LENGTH=1e30\n"), testing::ExitedWithCode(0),
                "defaultKmLength=1000;");
}

TEST(Aprinfo, ClearEmptiesEveryLoadedMember)
{
    VAprinfo a = Loaded();
    // Two lists are flagged as default to check that Clear keeps these flags while emptying the
    // lists.
    a.speedList.isDefault = true;
    a.crvFact.widthList.isDefault = true;
    a.Clear();

    EXPECT_FALSE(a.isLoaded);
    EXPECT_EQ(a.message, L"Загрузка не производилась");
    EXPECT_FALSE(a.error);
    // Every text member must be empty; any leftover text is printed.
    for (const std::wstring* text : {&a.mode, &a.dirCode, &a.dirName, &a.stName, &a.stCode, &a.parkName,
                                     &a.fileName, &a.wayName, &a.speedDescription})
        EXPECT_TRUE(text->empty()) << *text;
    EXPECT_EQ(a.dirType, -1);
    EXPECT_TRUE(a.ekasuiWayCode.empty());
    EXPECT_EQ(a.section.recSize, 20);
    EXPECT_EQ(a.section.begin, VWayCoord(0, 0.0f));
    EXPECT_EQ(a.section.end, VWayCoord(0, 0.0f));
    EXPECT_EQ(a.absCoordBase, 0.0);
    EXPECT_EQ(a.absCoordEnd, 0.0);
    EXPECT_TRUE(a.dateComp.IsEmpty());
    EXPECT_TRUE(a.dateRide.IsEmpty());
    EXPECT_TRUE(a.dateMakeinfo.IsEmpty());
    EXPECT_EQ(a.speedStatus, 0);

    // The index i in the failure message is a list's position in this array.
    const size_t sizes[] = {
        a.kmList.Size(), a.pchList.Size(), a.divisionList.Size(), a.wayCatList.Size(), a.lineClassList.Size(),
        a.pntList.Size(), a.bridgeList.Size(), a.tonnelList.Size(), a.switchList.Size(), a.speedList.Size(),
        a.speedExpList.Size(), a.speedTmpList.Size(), a.speedProjList.Size(), a.nwidthStraightList.Size(),
        a.nlevelStraightList.Size(), a.threadStraightList.Size(), a.spalaList.Size(), a.holeList.Size(),
        a.routeList.Size(), a.wobLeftList.Size(), a.wobRightList.Size(), a.profList.Size(), a.repairList.Size(),
        a.crossingList.Size(), a.chamJointList.Size(), a.testrunList.Size(), a.chrouteList.Size(),
        a.railsType.Size(), a.railsBrace.Size(), a.insJointList.Size(), a.trafficList.Size(), a.rfidList.Size(),
        a.subgradeList.Size(), a.wayClassList.Size(), a.gnssList.Size(),
        a.markers.markers.size(), a.markers_passport.markers.size()};
    for (size_t i = 0; i < std::size(sizes); ++i)
        EXPECT_EQ(sizes[i], 0u) << "list " << i;
    EXPECT_FALSE(a.markers.loaded);
    for (const VAprinfoCurveSet* set : {&a.crvFact, &a.crvPassport}) {
        EXPECT_EQ(set->curvePlanList.Size() + set->curveLevelList.Size() + set->zlLevelList.Size() +
                      set->zlPlanList.Size() + set->zlRichList.Size() + set->widthList.Size() +
                      set->threadList.Size(),
                  0u);
        EXPECT_TRUE(set->dataSource.empty());
    }
    EXPECT_EQ(a.repairProject.id, -1);
    EXPECT_TRUE(a.repairProject.dirText.empty());
    EXPECT_TRUE(a.repairProject.speeds.empty());

    // Configuration stays: codes, lengths, the control-area types with their
    // (emptied) lists, and the lists' default flags.
    EXPECT_EQ(a.paramCode, 2);
    EXPECT_EQ(a.defaultKmLength, 990);
    // The set has twelve types because Loaded added type 12.
    EXPECT_EQ(a.checkSectionTypes.size(), 12u);
    ASSERT_EQ(a.checkSections.size(), 12u);
    for (const auto& [type, list] : a.checkSections)
        EXPECT_EQ(list.Size(), 0u) << type;
    EXPECT_TRUE(a.speedList.isDefault);
    EXPECT_TRUE(a.crvFact.widthList.isDefault);
    EXPECT_FALSE(a.pchList.isDefault);
}

// Each nested container of the copy is changed, and the source must stay as it was. This shows
// that pickets, records, map entries, markers and vectors are not shared between the two objects.
TEST(Aprinfo, CopyIsDeep)
{
    const VAprinfo source = Loaded();
    VAprinfo copy(source);
    copy.kmList.At(0).pk.at(0).len = 1;
    copy.pntList.At(0).name = L"другая";
    copy.checkSections[3].records.clear();
    copy.markers.markers.front().source = L"факт";
    copy.repairProject.speeds.clear();
    copy.crvPassport.curvePlanList.records.clear();
    copy.ekasuiWayCode.clear();
    EXPECT_EQ(source.kmList.At(0).pk.at(0).len, 100.0f);
    EXPECT_EQ(source.pntList.At(0).name, L"Ст");
    EXPECT_EQ(source.checkSections.at(3).Size(), 1u);
    EXPECT_EQ(source.markers.markers.front().source, L"паспорт");
    EXPECT_EQ(source.repairProject.speeds.size(), 1u);
    EXPECT_EQ(source.crvPassport.curvePlanList.Size(), 1u);
    EXPECT_EQ(source.ekasuiWayCode.size(), 1u);

    // The target starts with paramCode 1 and ends with 2, so assignment also copies the
    // configuration.
    VAprinfo assigned(1);
    assigned = source;
    EXPECT_EQ(assigned.dirName, source.dirName);
    EXPECT_EQ(assigned.kmList.At(0).pk.size(), source.kmList.At(0).pk.size());
    EXPECT_EQ(assigned.repairProject.id, 77);
    EXPECT_EQ(assigned.paramCode, 2);

    // Self-assignment through a reference must leave names, all twelve lists and the passport
    // markers intact.
    VAprinfo& self = assigned;
    assigned = self;
    EXPECT_EQ(assigned.pntList.At(0).name, L"Ст");
    EXPECT_EQ(assigned.checkSections.size(), 12u);
    EXPECT_EQ(assigned.markers_passport.markers.size(), 1u);
}

TEST(Aprinfo, CheckSectionListOperations)
{
    VAprinfo a(1);
    // The default lists are filled before type 12 is added. CreateCheckSectionLists must then add
    // only the missing list and keep the existing records.
    for (auto& [type, list] : a.checkSections)
        list.Add(Rec<VAprinfoControlAreaRecord>(0, 100));
    a.checkSectionTypes.insert(12);
    a.CreateCheckSectionLists();
    ASSERT_EQ(a.checkSections.size(), 12u);
    EXPECT_EQ(a.checkSections.at(12).Size(), 0u);
    for (int type = 0; type <= 10; ++type)
        EXPECT_EQ(a.checkSections.at(type).Size(), 1u) << type;

    // Entries without a type are not removed.
    a.checkSectionTypes = {3, 15};
    // The defaults are merged into the current types, so the set {3, 15} becomes 0 to 10 plus 15.
    a.SetDefaultCheckSectionTypes();
    std::set<int32_t> expected = kDefaultTypes;
    expected.insert(15);
    EXPECT_EQ(a.checkSectionTypes, expected);
    // Shrinking the types to {1} still leaves twelve lists, because CreateCheckSectionLists does
    // not remove lists.
    a.checkSectionTypes = {1};
    a.CreateCheckSectionLists();
    EXPECT_EQ(a.checkSections.size(), 12u);
}

TEST(Aprinfo, IsInDirection)
{
    // With no pchList records, no coordinate is in the direction.
    VAprinfo a(1);
    for (double x : {-1.0, 0.0, 500.0})
        EXPECT_FALSE(a.IsInDirection(x));
    a.pchList.Add(Rec<VAprinfoDistRecord>(0, 1000));
    a.pchList.Add(Rec<VAprinfoDistRecord>(2000, 3000));
    // Ranges are half-open, from base up to but not including end. So 0 and 2999 are inside, while
    // 1000, 3000 and 1500 in the gap are not.
    EXPECT_TRUE(a.IsInDirection(0));
    EXPECT_TRUE(a.IsInDirection(2999));
    EXPECT_FALSE(a.IsInDirection(1000));
    EXPECT_FALSE(a.IsInDirection(1500));
    EXPECT_FALSE(a.IsInDirection(3000));
}

TEST(Aprinfo, ResetLoadMessage)
{
    std::pair<std::wstring, std::wstring> status{L"WIDTH", L"Загружено"};
    // The key is cleared and the text becomes the not-loaded message.
    ResetLoadMessage(status);
    EXPECT_TRUE(status.first.empty());
    EXPECT_EQ(status.second, L"Загрузка не производилась");
}

}  // namespace

}  // namespace aprinfo_test
