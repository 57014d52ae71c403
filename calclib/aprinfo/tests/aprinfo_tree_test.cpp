// The keyed form of the a-priori data: the stored key layout, the round trip
// of a data set with every list filled, the defaults of missing or mistyped
// keys, and loads of trees with damaged counts.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "baselib/datatree.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/testing/aprinfogenerator.h"
#include "vztlib/datablock.h"
#include "vztlib/datatreefile.h"

namespace aprinfo_tree_test {

namespace {

using testing_support::CountRecords;
using testing_support::MakeGeneratedAprinfo;

// A false result from SaveToTree fails the test, but the tree is still returned.
VDataTree TreeOf(const VAprinfo& a)
{
    VDataTree tree;
    EXPECT_TRUE(a.SaveToTree(tree));
    return tree;
}

// The set is cleared before loading, so every value the test sees comes from the tree. A false
// result from LoadFromTree fails the test.
VAprinfo LoadedFrom(const VDataTree& tree)
{
    VAprinfo a(1);
    a.Clear();
    EXPECT_TRUE(a.LoadFromTree(tree));
    return a;
}

// The stored bytes of the tree: names, types, values and their order.
std::string Stored(const VDataTree& tree)
{
    VDataBlock block;
    // The block holds the whole stored form, so comparing these strings compares names, types,
    // values and key order together. A failed store gives an empty string.
    if (!StoreDataTreeToBlock(tree, block, 10))
        return std::string();
    return std::string(reinterpret_cast<const char*>(block.GetPayload()), static_cast<size_t>(block.GetSize()));
}

// Each key is paired with its stored type number, in the tree's iteration order, for example
// "dirType 2".
std::vector<std::wstring> KeysWithTypes(const VDataTree& tree)
{
    std::vector<std::wstring> keys;
    for (const auto& [name, value] : tree)
        keys.push_back(name + L" " + std::to_wstring(value.type));
    return keys;
}

// The check-section types 0 to 10 and the extra ones.
std::set<int32_t> Types(std::initializer_list<int32_t> extra)
{
    std::set<int32_t> types = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    types.insert(extra);
    return types;
}

}  // namespace

TEST(AprinfoTree, RoundTripOfEveryListGivesTheSameDataSet)
{
    // The generated set has four kilometres. The loop checks that each listed list holds at least
    // two records, so the round trip covers lists with more than one record; a missing count reads
    // as 0 and fails.
    const VAprinfo a = MakeGeneratedAprinfo(4);
    const VDataTree tree = TreeOf(a);
    for (const wchar_t* list :
         {L"kmList", L"pchList", L"divisionList", L"wayCatList", L"wayClassList", L"lineClassList", L"pntList",
          L"bridgeList", L"tonnelList", L"switchList", L"speedList", L"speedExpList", L"speedTmpList", L"speedProjList",
          L"nwidthStraightList", L"nlevelStraightList", L"threadStraightList", L"spalaList", L"holeList", L"routeList",
          L"wobLeftList", L"wobRightList", L"profList", L"repairList", L"crossingList", L"chamJointList",
          L"testrunList", L"chrouteList", L"railsType", L"railsBrace", L"insJointList", L"trafficList", L"rfidList",
          L"subgradeList", L"gnssList", L"markers", L"markers_passport", L"crvFact.curvePlanList",
          L"crvFact.curveLevelList", L"crvFact.zlLevelList", L"crvFact.zlPlanList", L"crvFact.zlRichList",
          L"crvFact.widthList", L"crvFact.threadList", L"crvPassport.curvePlanList", L"crvPassport.widthList"})
        EXPECT_GE(tree.GetInt64(std::wstring(list) + L".recCount", 0), 2) << list;

    const VAprinfo b = LoadedFrom(tree);
    // Saving the loaded set again must give the same bytes, which is the full round-trip check;
    // the record totals are compared as well.
    EXPECT_EQ(Stored(TreeOf(b)), Stored(tree));
    EXPECT_EQ(CountRecords(b), CountRecords(a));

    // Spot checks of what the comparison above covers as a whole.
    EXPECT_TRUE(b.isLoaded);
    EXPECT_EQ(b.dirName, a.dirName);
    EXPECT_EQ(b.section.begin.km, 101);
    EXPECT_EQ(b.section.recSize, 20);
    EXPECT_EQ(b.dateRide, a.dateRide);
    EXPECT_EQ(b.ekasuiWayCode, a.ekasuiWayCode);
    // The generated set adds type 12 to the defaults, and a twelfth list comes back with it.
    EXPECT_EQ(b.checkSectionTypes, Types({12}));
    ASSERT_EQ(b.checkSections.size(), 12u);
    EXPECT_EQ(b.checkSections.at(12).Size(), a.checkSections.at(12).Size());
    ASSERT_EQ(b.kmList.Size(), 4u);
    EXPECT_EQ(b.kmList.At(2).pk.size(), a.kmList.At(2).pk.size());
    EXPECT_EQ(b.wobRightList.At(1).labels.size(), 3u);
    EXPECT_EQ(b.crvPassport.curvePlanList.At(1).radius.at(0).width, 1530.0);
    EXPECT_EQ(b.crvFact.dataSource, L"кривые ДИ");
    EXPECT_EQ(b.switchList.At(1).uid, a.switchList.At(1).uid);
    EXPECT_EQ(b.switchList.At(1).base, a.switchList.At(1).base);
    EXPECT_EQ(b.markers_passport.markers.size(), a.markers_passport.markers.size());
    EXPECT_EQ(b.markers.markers.back().source, L"факт");

    // The defaults flag travels with every list, inner and curve-set lists too.
    EXPECT_TRUE(b.routeList.isDefault);
    EXPECT_TRUE(b.holeList.isDefault);
    EXPECT_TRUE(b.checkSections.at(3).isDefault);
    EXPECT_FALSE(b.checkSections.at(4).isDefault);
    EXPECT_TRUE(b.crvPassport.threadList.isDefault);
    EXPECT_FALSE(b.crvFact.threadList.isDefault);
    EXPECT_FALSE(b.kmList.isDefault);
}

TEST(AprinfoTree, InnerListsHaveACountButNoDefaultsFlag)
{
    // Inner lists (pickets, labels, radii) store only a count. Top-level lists and each
    // control-area list also store isDefault, while markers store no flag.
    const VDataTree tree = TreeOf(MakeGeneratedAprinfo(2));
    EXPECT_TRUE(tree.HasChild(L"kmList.1.pk.recCount"));
    EXPECT_FALSE(tree.HasChild(L"kmList.1.pk.isDefault"));
    EXPECT_TRUE(tree.HasChild(L"wobLeftList.0.labels.2.startShift"));
    EXPECT_FALSE(tree.HasChild(L"wobLeftList.0.labels.isDefault"));
    EXPECT_TRUE(tree.HasChild(L"crvFact.curvePlanList.0.label.3.value"));
    EXPECT_TRUE(tree.HasChild(L"crvFact.curvePlanList.0.radius.0.longEnd"));
    EXPECT_TRUE(tree.HasChild(L"crvFact.curveLevelList.1.radius.0.level"));
    // Index 11 exists because the generated set has twelve control-area types.
    EXPECT_TRUE(tree.HasChild(L"checkSections.11.second.isDefault"));
    EXPECT_TRUE(tree.HasChild(L"markers.0.timestamp"));
    EXPECT_FALSE(tree.HasChild(L"markers.isDefault"));
}

TEST(AprinfoTree, KeysOfATinySetInStoredOrder)
{
    // A minimal set that pins the full key layout. Every top-level list writes its count and flag
    // even when empty, and records only when filled. markers_passport writes only a count, and
    // gnssList comes after the curve sets.
    VAprinfo a(1);
    a.isLoaded = true;
    a.message = L"m";
    a.dirType = 2;
    a.checkSectionTypes = {4};
    // Only type 4 is kept, so its list is stored as checkSections.0 with first set to 4.
    a.checkSections.clear();
    a.checkSections[4].Add(VAprinfoControlAreaRecord());
    // "b" is inserted before "a", but the map stores "a" first. Also, the count key is
    // ekasuiWayCode while the entries use ekasuiCode.
    a.ekasuiWayCode[L"b"] = L"2";
    a.ekasuiWayCode[L"a"] = L"1";
    VAprinfoKmRecord km;
    // Two default pickets are added without BuildPickets, so the layout holds exactly pk.0 and
    // pk.1.
    km.pk.resize(2);
    a.kmList.Add(km);
    a.crvFact.widthList.Add(VAprinfoWidthRecord());
    a.markers.markers.emplace_back();

    const VDataTree tree = TreeOf(a);
    const std::vector<std::wstring> golden = {
        L"isLoaded 2", L"error 2", L"message 3", L"mode 3", L"dirType 2", L"defaultKmLength 2", L"dirCode 3",
        L"dirName 3", L"stName 3", L"stCode 3", L"parkName 3", L"fileName 3", L"wayName 3",
        L"checkSectionTypes.recCount 2", L"checkSectionTypes.0 2",
        L"ekasuiWayCode.recCount 2", L"ekasuiCode.0.first 3", L"ekasuiCode.0.second 3", L"ekasuiCode.1.first 3",
        L"ekasuiCode.1.second 3",
        L"section.start 6", L"section.end 6", L"absCoordBase 1", L"absCoordEnd 1", L"dateComp 5", L"dateRide 5",
        L"dateMakeinfo 5",
        L"kmList.recCount 2", L"kmList.isDefault 2", L"kmList.0.base 1", L"kmList.0.end 1", L"kmList.0.km 2",
        L"kmList.0.len 1", L"kmList.0.start_m 1", L"kmList.0.pk.recCount 2", L"kmList.0.pk.0.base 1",
        L"kmList.0.pk.0.end 1", L"kmList.0.pk.0.km 2", L"kmList.0.pk.0.pk 2", L"kmList.0.pk.0.len 1",
        L"kmList.0.pk.1.base 1", L"kmList.0.pk.1.end 1", L"kmList.0.pk.1.km 2", L"kmList.0.pk.1.pk 2",
        L"kmList.0.pk.1.len 1",
        L"pchList.recCount 2", L"pchList.isDefault 2", L"divisionList.recCount 2", L"divisionList.isDefault 2",
        L"wayCatList.recCount 2", L"wayCatList.isDefault 2", L"wayClassList.recCount 2", L"wayClassList.isDefault 2",
        L"lineClassList.recCount 2", L"lineClassList.isDefault 2", L"pntList.recCount 2", L"pntList.isDefault 2",
        L"bridgeList.recCount 2", L"bridgeList.isDefault 2", L"tonnelList.recCount 2", L"tonnelList.isDefault 2",
        L"switchList.recCount 2", L"switchList.isDefault 2", L"speedList.recCount 2", L"speedList.isDefault 2",
        L"speedExpList.recCount 2", L"speedExpList.isDefault 2", L"speedTmpList.recCount 2",
        L"speedTmpList.isDefault 2", L"speedProjList.recCount 2", L"speedProjList.isDefault 2",
        L"speedStatus 2", L"speedDescription 3",
        L"nwidthStraightList.recCount 2", L"nwidthStraightList.isDefault 2", L"nlevelStraightList.recCount 2",
        L"nlevelStraightList.isDefault 2", L"threadStraightList.recCount 2", L"threadStraightList.isDefault 2",
        L"spalaList.recCount 2", L"spalaList.isDefault 2", L"holeList.recCount 2", L"holeList.isDefault 2",
        L"routeList.recCount 2", L"routeList.isDefault 2", L"wobLeftList.recCount 2", L"wobLeftList.isDefault 2",
        L"wobRightList.recCount 2", L"wobRightList.isDefault 2", L"profList.recCount 2", L"profList.isDefault 2",
        L"repairList.recCount 2", L"repairList.isDefault 2", L"crossingList.recCount 2",
        L"crossingList.isDefault 2", L"chamJointList.recCount 2", L"chamJointList.isDefault 2",
        L"testrunList.recCount 2", L"testrunList.isDefault 2", L"chrouteList.recCount 2",
        L"chrouteList.isDefault 2", L"railsType.recCount 2", L"railsType.isDefault 2", L"railsBrace.recCount 2",
        L"railsBrace.isDefault 2", L"insJointList.recCount 2", L"insJointList.isDefault 2",
        L"trafficList.recCount 2", L"trafficList.isDefault 2", L"rfidList.recCount 2", L"rfidList.isDefault 2",
        L"subgradeList.recCount 2", L"subgradeList.isDefault 2",
        L"checkSections.recCount 2", L"checkSections.0.first 2", L"checkSections.0.second.recCount 2",
        L"checkSections.0.second.isDefault 2", L"checkSections.0.second.0.base 1", L"checkSections.0.second.0.end 1",
        L"checkSections.0.second.0.isThere 2", L"checkSections.0.second.0.mo 1", L"checkSections.0.second.0.sko 1",
        L"markers.recCount 2", L"markers.0.index 2", L"markers.0.abscoord 1", L"markers.0.id 2", L"markers.0.type 2",
        L"markers.0.latitude 1", L"markers.0.longitude 1", L"markers.0.timestamp 5", L"markers.0.source 3",
        L"markers_passport.recCount 2",
        L"crvFact.curvePlanList.recCount 2", L"crvFact.curvePlanList.isDefault 2",
        L"crvFact.curveLevelList.recCount 2", L"crvFact.curveLevelList.isDefault 2",
        L"crvFact.zlLevelList.recCount 2", L"crvFact.zlLevelList.isDefault 2", L"crvFact.zlPlanList.recCount 2",
        L"crvFact.zlPlanList.isDefault 2", L"crvFact.zlRichList.recCount 2", L"crvFact.zlRichList.isDefault 2",
        L"crvFact.widthList.recCount 2", L"crvFact.widthList.isDefault 2", L"crvFact.widthList.0.base 1",
        L"crvFact.widthList.0.end 1", L"crvFact.widthList.0.zlType 2", L"crvFact.widthList.0.Radius 1",
        L"crvFact.widthList.0.width_begin 1", L"crvFact.widthList.0.width_end 1",
        L"crvFact.widthList.0.wear_begin 1", L"crvFact.widthList.0.wear_end 1", L"crvFact.threadList.recCount 2",
        L"crvFact.threadList.isDefault 2", L"crvFact.dataSource 3",
        L"crvPassport.curvePlanList.recCount 2", L"crvPassport.curvePlanList.isDefault 2",
        L"crvPassport.curveLevelList.recCount 2", L"crvPassport.curveLevelList.isDefault 2",
        L"crvPassport.zlLevelList.recCount 2", L"crvPassport.zlLevelList.isDefault 2",
        L"crvPassport.zlPlanList.recCount 2", L"crvPassport.zlPlanList.isDefault 2",
        L"crvPassport.zlRichList.recCount 2", L"crvPassport.zlRichList.isDefault 2",
        L"crvPassport.widthList.recCount 2", L"crvPassport.widthList.isDefault 2",
        L"crvPassport.threadList.recCount 2", L"crvPassport.threadList.isDefault 2", L"crvPassport.dataSource 3",
        L"gnssList.recCount 2", L"gnssList.isDefault 2",
    };
    EXPECT_EQ(KeysWithTypes(tree), golden);

    // Values that the layout alone does not show.
    EXPECT_EQ(tree.GetString(L"ekasuiCode.0.first", L""), L"a");  // map order
    EXPECT_EQ(tree.GetString(L"ekasuiCode.0.second", L""), L"1");
    EXPECT_EQ(tree.GetInt64(L"checkSections.0.first", -1), 4);
    EXPECT_EQ(tree.GetInt64(L"dirType", 0), 2);
    EXPECT_EQ(tree.GetInt64(L"isLoaded", 0), 1);

    // Saving again into a tree that holds other keys gives the same tree.
    VDataTree reused;
    // SaveToTree leaves no trace of the stale key, since the bytes equal those of a fresh tree.
    reused.SetString(L"stale", L"x");
    a.SaveToTree(reused);
    EXPECT_EQ(Stored(reused), Stored(tree));
}

TEST(AprinfoTree, EmptyTreeLoadsAsAnEmptyLoadedSet)
{
    // Non-default values are set up front so the load can be seen to reset them.
    VAprinfo a(1);
    a.Clear();
    a.error = true;
    a.dirType = 1;
    a.speedList.Add(VAprinfoSpeedRecord());
    a.speedList.isDefault = true;
    // An empty tree still loads successfully and marks the set as loaded.
    ASSERT_TRUE(a.LoadFromTree(VDataTree()));
    EXPECT_TRUE(a.isLoaded);
    EXPECT_FALSE(a.error);
    EXPECT_EQ(a.message, L"");
    // Missing keys read as 0, false or an empty string, not as the constructor's -1 or its
    // not-loaded message.
    EXPECT_EQ(a.dirType, 0);
    EXPECT_EQ(a.defaultKmLength, 0);
    EXPECT_EQ(a.absCoordEnd, 0.0);
    EXPECT_EQ(a.dateRide, VTime::Zero());
    EXPECT_EQ(a.section.end.km, 0);
    EXPECT_EQ(a.speedList.Size(), 0u);
    EXPECT_FALSE(a.speedList.isDefault);
    EXPECT_TRUE(a.ekasuiWayCode.empty());
    // Control-area types fall back to 0 to 10, with eleven empty lists.
    EXPECT_EQ(a.checkSectionTypes, Types({}));
    ASSERT_EQ(a.checkSections.size(), 11u);
    for (const auto& [type, list] : a.checkSections) {
        EXPECT_EQ(list.Size(), 0u);
        EXPECT_FALSE(list.isDefault);
    }
    EXPECT_TRUE(a.markers.markers.empty());
    EXPECT_TRUE(a.crvPassport.curvePlanList.records.empty());
    EXPECT_EQ(CountRecords(a), 0u);
}

TEST(AprinfoTree, EdgeCasesOfStoredKeys)
{
    // A data set saved while not loaded comes back loaded: "isLoaded" is
    // written but never read.
    {
        VAprinfo a(1);
        const VDataTree tree = TreeOf(a);
        EXPECT_EQ(tree.GetInt64(L"isLoaded", -1), 0);
        EXPECT_TRUE(LoadedFrom(tree).isLoaded);
    }
    // A value of another type reads as the default.
    {
        VDataTree tree;
        // Each key is stored with a type its member does not read: a double for an integer, a
        // string for a bool, an integer for a string.
        tree.SetDouble(L"dirType", 1.0);
        tree.SetString(L"error", L"1");
        tree.SetInt64(L"message", 5);
        const VAprinfo a = LoadedFrom(tree);
        EXPECT_EQ(a.dirType, 0);
        EXPECT_FALSE(a.error);
        EXPECT_EQ(a.message, L"");
    }
    // A missing middle record reads as a default one.
    {
        VDataTree tree;
        // The count is 3, but only records 0 and 2 have keys. Record 1 comes back with km 0 and
        // len 0, while records 0 and 2 read 101 and 103.
        tree.SetInt64(L"kmList.recCount", 3);
        for (uint64_t i : {0u, 2u}) {
            tree.SetInt64(VDataTree::MakeListKey(L"kmList", i, L"km"), 101 + static_cast<int64_t>(i));
            tree.SetDouble(VDataTree::MakeListKey(L"kmList", i, L"len"), 1000.0);
        }
        const VAprinfo a = LoadedFrom(tree);
        ASSERT_EQ(a.kmList.Size(), 3u);
        EXPECT_EQ(a.kmList.At(0).km, 101);
        EXPECT_EQ(a.kmList.At(1).km, 0);
        EXPECT_EQ(a.kmList.At(1).len, 0.0f);
        EXPECT_EQ(a.kmList.At(2).km, 103);
    }
    // Counts of 0 or less read nothing.
    for (int64_t count : {0, -1, -4}) {
        VDataTree tree;
        tree.SetInt64(L"speedList.recCount", count);
        // A record key exists at index 0, but counts of 0 or less skip it.
        tree.SetDouble(L"speedList.0.base", 5.0);
        EXPECT_EQ(LoadedFrom(tree).speedList.Size(), 0u) << count;
    }
    // The first of two entries with one key or one type wins.
    {
        VDataTree tree;
        // Both ekasui entries use the key "1", and the map keeps "first". Both control-area
        // entries are type 7, and the first one wins with its one record; the second's count of 2
        // and its default flag are ignored. The type count is 2 with only index 0 given, so the
        // types read 21 and 0.
        tree.SetInt64(L"ekasuiWayCode.recCount", 2);
        tree.SetString(L"ekasuiCode.0.first", L"1");
        tree.SetString(L"ekasuiCode.0.second", L"first");
        tree.SetString(L"ekasuiCode.1.first", L"1");
        tree.SetString(L"ekasuiCode.1.second", L"second");
        tree.SetInt64(L"checkSections.recCount", 2);
        tree.SetInt64(L"checkSections.0.first", 7);
        tree.SetInt64(L"checkSections.0.second.recCount", 1);
        tree.SetDouble(L"checkSections.0.second.0.mo", 1.5);
        tree.SetInt64(L"checkSections.1.first", 7);
        tree.SetInt64(L"checkSections.1.second.recCount", 2);
        tree.SetBool(L"checkSections.1.second.isDefault", true);
        tree.SetInt64(L"checkSectionTypes.recCount", 2);
        tree.SetInt64(L"checkSectionTypes.0", 21);
        const VAprinfo a = LoadedFrom(tree);
        EXPECT_EQ(a.ekasuiWayCode, (std::map<std::wstring, std::wstring>{{L"1", L"first"}}));
        ASSERT_EQ(a.checkSections.at(7).Size(), 1u);
        EXPECT_EQ(a.checkSections.at(7).At(0).mo, 1.5f);
        EXPECT_FALSE(a.checkSections.at(7).isDefault);
        // The missing code of index 1 reads as 0; every type gets a list.
        EXPECT_EQ(a.checkSectionTypes, Types({21}));
        EXPECT_EQ(a.checkSections.size(), 12u);
    }
}

// A damaged count may make no more records than the tree has entries, in
// any list, map or inner list, and the load stays quick.
TEST(AprinfoTree, DamagedCountsGiveABoundedLoad)
{
    // A count of 2^62 would take far too long to honour in full.
    constexpr int64_t kHuge = int64_t{1} << 62;
    const std::vector<std::wstring> counts = {
        L"kmList.recCount", L"gnssList.recCount", L"checkSectionTypes.recCount", L"ekasuiWayCode.recCount",
        L"checkSections.recCount", L"checkSections.0.second.recCount", L"markers.recCount",
        L"crvFact.curvePlanList.recCount", L"kmList.0.pk.recCount", L"crvFact.curvePlanList.0.label.recCount",
        L"crvFact.curvePlanList.0.radius.recCount", L"wobLeftList.0.labels.recCount",
    };
    for (const std::wstring& key : counts) {
        VDataTree tree;
        // Each outer list gets one record, so the damaged inner counts (pickets, labels, radii,
        // control-area records) have a parent record to belong to.
        tree.SetInt64(L"kmList.recCount", 1);
        tree.SetInt64(L"crvFact.curvePlanList.recCount", 1);
        tree.SetInt64(L"wobLeftList.recCount", 1);
        tree.SetInt64(L"checkSections.recCount", 1);
        tree.SetInt64(key, kHuge);
        const auto start = std::chrono::steady_clock::now();
        const VAprinfo a = LoadedFrom(tree);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << key;
        EXPECT_LE(CountRecords(a), tree.GetCount()) << key;
        // At most eleven defaults plus one read type, and at most one ekasui entry, whatever the
        // damaged key.
        EXPECT_LE(a.checkSectionTypes.size(), 11u + 1u) << key;
        EXPECT_LE(a.ekasuiWayCode.size(), 1u) << key;
    }

    // Every count of a whole data set damaged at once: kilometres of 100 km
    // would derive a thousand pickets each, and they are budgeted too.
    VDataTree tree = TreeOf(MakeGeneratedAprinfo(3));
    // Names are collected first, so that setting values does not change the tree while it is being
    // iterated.
    std::vector<std::wstring> names;
    for (const auto& [name, value] : tree)
        names.push_back(name);
    for (const std::wstring& name : names) {
        if (name.ends_with(L"recCount"))
            tree.SetInt64(name, name.size() % 2 ? kHuge : -1);
        else if (name.ends_with(L".len") && name.starts_with(L"kmList.") && name.find(L".pk.") == std::wstring::npos)
            tree.SetDouble(name, 100000.0);
    }
    const VAprinfo a = LoadedFrom(tree);
    EXPECT_LE(CountRecords(a), tree.GetCount());
    // Types may number up to the tree's entry count, plus the eleven defaults.
    EXPECT_LE(a.checkSectionTypes.size(), tree.GetCount() + 11u);
    EXPECT_LE(a.ekasuiWayCode.size(), tree.GetCount());
}

TEST(AprinfoTree, ListsAndCurveSetsStandAlone)
{
    const VAprinfo a = MakeGeneratedAprinfo(2);
    VDataTree tree;
    // The curve set and the list are saved under their own prefixes, "set" and "wob", into one
    // tree.
    a.crvPassport.SaveKeys(tree, L"set");
    a.wobLeftList.SaveKeys(tree, L"wob");
    VAprinfoCurveSet set;
    // The one record added here must be replaced by the load, not kept, so the sizes equal the
    // source's.
    set.threadList.Add(VAprinfoIndexRecord());
    ASSERT_TRUE(set.LoadKeys(tree, L"set"));
    EXPECT_EQ(set.curvePlanList.Size(), a.crvPassport.curvePlanList.Size());
    EXPECT_EQ(set.threadList.Size(), a.crvPassport.threadList.Size());
    // The default flag of the passport thread list is carried through.
    EXPECT_TRUE(set.threadList.isDefault);
    EXPECT_EQ(set.dataSource, L"кривые ЗАЛВИР");
    VAprinfoParameter<VAprinfoWobRecord> wob;
    ASSERT_TRUE(wob.LoadKeys(tree, L"wob"));
    ASSERT_EQ(wob.Size(), a.wobLeftList.Size());
    EXPECT_EQ(wob.At(0).labels.size(), 3u);

    // Alone, a damaged count is cut to the tree's size.
    tree.SetInt64(L"wob.recCount", int64_t{1} << 62);
    ASSERT_TRUE(wob.LoadKeys(tree, L"wob"));
    EXPECT_LE(wob.Size(), tree.GetCount());
}

}  // namespace aprinfo_tree_test
