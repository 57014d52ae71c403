// The keyed form of the a-priori data: the whole data set as flat keys of one
// data tree, "prefix.index.field" for list items. The key names, their value
// types and the order in which they are first written are a stored format
// (the data file's a-priori block and the a-priori file carry the tree as it
// is), so the walks below list every key once, in stored order, for both
// directions.

#include <string>
#include <string_view>
#include <type_traits>

#include "baselib/datatree.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/keyedbudget.h"

namespace {

// ------------------------------------------------------------- plain keys

// The members with keys of their own before the lists, after "isLoaded"
// (written, never read: a tree always loads as loaded).
template <class A, class V>
void WalkHeader(A& a, V& visit)
{
    // The same walk drives both saving and loading, so the position of a call here fixes where the
    // key is written. Adding or moving a key changes the stored layout.
    visit(a.error, L"error");
    visit(a.message, L"message");
    visit(a.mode, L"mode");
    visit(a.dirType, L"dirType");
    visit(a.defaultKmLength, L"defaultKmLength");
    visit(a.dirCode, L"dirCode");
    visit(a.dirName, L"dirName");
    visit(a.stName, L"stName");
    visit(a.stCode, L"stCode");
    visit(a.parkName, L"parkName");
    visit(a.fileName, L"fileName");
    visit(a.wayName, L"wayName");
}

// Between the way-code map and the first list.
template <class A, class V>
void WalkBounds(A& a, V& visit)
{
    // The member section.begin is stored under the key "section.start"; recSize is not walked, and
    // LoadFromTree sets it instead.
    visit(a.section.begin, L"section.start");
    visit(a.section.end, L"section.end");
    visit(a.absCoordBase, L"absCoordBase");
    visit(a.absCoordEnd, L"absCoordEnd");
    visit(a.dateComp, L"dateComp");
    visit(a.dateRide, L"dateRide");
    visit(a.dateMakeinfo, L"dateMakeinfo");
}

// Between the two runs of lists.
template <class A, class V>
void WalkSpeedSource(A& a, V& visit)
{
    visit(a.speedStatus, L"speedStatus");
    visit(a.speedDescription, L"speedDescription");
}

// One value per key: integers as int64, flags as int64 0/1, the rest as they are.
class ValueWriter {
public:
    explicit ValueWriter(VDataTree& tree) : tree_(tree) {}

    template <class T>
    void operator()(const T& value, const wchar_t* key)
    {
        // bool must be tested before is_integral, which is also true for bool; as written, flags
        // are stored through SetBool.
        if constexpr (std::is_same_v<T, bool>)
            tree_.SetBool(key, value);
        else if constexpr (std::is_integral_v<T>)
            tree_.SetInt64(key, static_cast<int64_t>(value));
        else if constexpr (std::is_same_v<T, double>)
            tree_.SetDouble(key, value);
        else if constexpr (std::is_same_v<T, std::wstring>)
            tree_.SetString(key, value);
        else if constexpr (std::is_same_v<T, VTime>)
            tree_.SetTime(key, value);
        else {
            // Any other member type fails to compile here, so a new plain type needs a branch in
            // both the writer and the reader.
            static_assert(std::is_same_v<T, VWayCoord>, "a plain key holds a number, a flag, a text, a time or a way coordinate");
            tree_.SetWayCoord(key, value);
        }
    }

private:
    VDataTree& tree_;
};

// A missing key, or one holding another type, reads as the type's default.
class ValueReader {
public:
    explicit ValueReader(const VDataTree& tree) : tree_(tree) {}

    template <class T>
    void operator()(T& value, const wchar_t* key)
    {
        // Integers are read as int64 and converted with static_cast to the member's type, with no
        // range check.
        if constexpr (std::is_same_v<T, bool>)
            value = tree_.GetBool(key, false);
        else if constexpr (std::is_integral_v<T>)
            value = static_cast<T>(tree_.GetInt64(key, 0));
        else if constexpr (std::is_same_v<T, double>)
            value = tree_.GetDouble(key, 0.0);
        else if constexpr (std::is_same_v<T, std::wstring>)
            value = tree_.GetString(key, std::wstring());
        else if constexpr (std::is_same_v<T, VTime>)
            value = tree_.GetTime(key);
        else {
            static_assert(std::is_same_v<T, VWayCoord>, "a plain key holds a number, a flag, a text, a time or a way coordinate");
            value = tree_.GetWayCoord(key);
        }
    }

private:
    const VDataTree& tree_;
};

// ------------------------------------------------------------------ lists

// The record lists before "speedStatus", in stored order.
template <class A, class V>
void WalkFirstLists(A& a, V& visit)
{
    // At the top level the prefix is empty, so each list's own name becomes the stem of its
    // recCount, isDefault and item keys.
    visit(a.kmList, L"kmList");
    visit(a.pchList, L"pchList");
    visit(a.divisionList, L"divisionList");
    visit(a.wayCatList, L"wayCatList");
    visit(a.wayClassList, L"wayClassList");
    visit(a.lineClassList, L"lineClassList");
    visit(a.pntList, L"pntList");
    visit(a.bridgeList, L"bridgeList");
    visit(a.tonnelList, L"tonnelList");
    visit(a.switchList, L"switchList");
    visit(a.speedList, L"speedList");
    visit(a.speedExpList, L"speedExpList");
    visit(a.speedTmpList, L"speedTmpList");
    visit(a.speedProjList, L"speedProjList");
}

// The record lists after "speedDescription", in stored order.
template <class A, class V>
void WalkLaterLists(A& a, V& visit)
{
    visit(a.nwidthStraightList, L"nwidthStraightList");
    visit(a.nlevelStraightList, L"nlevelStraightList");
    visit(a.threadStraightList, L"threadStraightList");
    visit(a.spalaList, L"spalaList");
    visit(a.holeList, L"holeList");
    visit(a.routeList, L"routeList");
    visit(a.wobLeftList, L"wobLeftList");
    visit(a.wobRightList, L"wobRightList");
    visit(a.profList, L"profList");
    visit(a.repairList, L"repairList");
    visit(a.crossingList, L"crossingList");
    visit(a.chamJointList, L"chamJointList");
    visit(a.testrunList, L"testrunList");
    visit(a.chrouteList, L"chrouteList");
    // railsType and railsBrace go through the list visitor, so their types need SaveKeys and
    // LoadKeys like the lists.
    visit(a.railsType, L"railsType");
    visit(a.railsBrace, L"railsBrace");
    visit(a.insJointList, L"insJointList");
    visit(a.trafficList, L"trafficList");
    visit(a.rfidList, L"rfidList");
    visit(a.subgradeList, L"subgradeList");
}

// The seven lists of a curve set, in stored order, under prefix + "." + name.
template <class S, class V>
void WalkCurveSetLists(S& s, V& visit)
{
    // The prefix arrives already ending in ".", so a set saved under "p" writes "p.curvePlanList"
    // and so on.
    visit(s.curvePlanList, L"curvePlanList");
    visit(s.curveLevelList, L"curveLevelList");
    visit(s.zlLevelList, L"zlLevelList");
    visit(s.zlPlanList, L"zlPlanList");
    visit(s.zlRichList, L"zlRichList");
    visit(s.widthList, L"widthList");
    visit(s.threadList, L"threadList");
}

// prefix + name with one allocation.
std::wstring Joined(const std::wstring& prefix, std::wstring_view name)
{
    std::wstring key;
    key.reserve(prefix.size() + name.size());
    key = prefix;
    key += name;
    return key;
}

class ListWriter {
public:
    ListWriter(VDataTree& tree, std::wstring prefix) : tree_(tree), prefix_(std::move(prefix)) {}

    template <class L>
    void operator()(const L& list, const wchar_t* key)
    {
        // Joined puts the walker's prefix before the name; the list then adds its own field and
        // item keys under the result.
        list.SaveKeys(tree_, Joined(prefix_, key));
    }

private:
    VDataTree& tree_;
    std::wstring prefix_;
};

class ListReader {
public:
    ListReader(const VDataTree& tree, std::wstring prefix) : tree_(tree), prefix_(std::move(prefix)) {}

    template <class L>
    void operator()(L& list, const wchar_t* key)
    {
        list.LoadKeys(tree_, Joined(prefix_, key));
    }

private:
    const VDataTree& tree_;
    std::wstring prefix_;
};

const std::wstring kCheckSectionTypes = L"checkSectionTypes";
const std::wstring kEkasuiCode = L"ekasuiCode";
const std::wstring kCheckSections = L"checkSections";

}  // namespace

// ---------------------------------------------------------- list instances

template <class T>
bool VAprinfoParameter<T>::SaveKeys(VDataTree& tree, const std::wstring& prefix) const
{
    // recCount is written ahead of the items; on load it bounds how many indices are fetched.
    tree.SetInt64(VDataTree::MakeFieldKey(prefix, L"recCount"), static_cast<int64_t>(records.size()));
    tree.SetBool(VDataTree::MakeFieldKey(prefix, L"isDefault"), isDefault);
    for (size_t i = 0; i < records.size(); ++i)
        records[i].SaveKeys(tree, prefix, i);
    return true;
}

template <class T>
bool VAprinfoParameter<T>::LoadKeys(const VDataTree& tree, const std::wstring& prefix)
{
    const record_io::KeyedLoadScope scope(tree);
    // Existing records are dropped first, so a load replaces the list and does not append to it.
    records.clear();
    // The loop runs over the value record_io::TakeKeyedItems returns for the stored recCount (0
    // when missing), not over the raw stored value.
    const uint64_t count = record_io::TakeKeyedItems(tree.GetInt64(VDataTree::MakeFieldKey(prefix, L"recCount"), 0), tree);
    for (uint64_t i = 0; i < count; ++i) {
        T record;
        record.LoadKeys(tree, prefix, i);
        records.push_back(std::move(record));
    }
    // A missing isDefault key reads as false.
    isDefault = tree.GetBool(VDataTree::MakeFieldKey(prefix, L"isDefault"), false);
    return true;
}

// Instantiates SaveKeys and LoadKeys for each listed record type, because their definitions exist
// only in this file.
#define V_APRINFO_LIST_KEYS(T)                                                                  \
    template bool VAprinfoParameter<T>::SaveKeys(VDataTree&, const std::wstring&) const;        \
    template bool VAprinfoParameter<T>::LoadKeys(const VDataTree&, const std::wstring&);

V_APRINFO_LIST_KEYS(VAprinfoKmRecord)
V_APRINFO_LIST_KEYS(VAprinfoDistRecord)
V_APRINFO_LIST_KEYS(VAprinfoDivisionRecord)
V_APRINFO_LIST_KEYS(VAprinfoIndexRecord)
V_APRINFO_LIST_KEYS(VAprinfoLineClassRecord)
V_APRINFO_LIST_KEYS(VAprinfoPntRecord)
V_APRINFO_LIST_KEYS(VAprinfoSwitchRecord)
V_APRINFO_LIST_KEYS(VAprinfoSpeedRecord)
V_APRINFO_LIST_KEYS(VAprinfoTempSpeedRecord)
V_APRINFO_LIST_KEYS(VAprinfoSpalaRecord)
V_APRINFO_LIST_KEYS(VAprinfoBasicRecord)
V_APRINFO_LIST_KEYS(VAprinfoWobRecord)
V_APRINFO_LIST_KEYS(VAprinfoProfLabel)
V_APRINFO_LIST_KEYS(VAprinfoRepairRecord)
V_APRINFO_LIST_KEYS(VAprinfoCrossing)
V_APRINFO_LIST_KEYS(VAprinfoChamJointRecord)
V_APRINFO_LIST_KEYS(VAprinfoTestrunRecord)
V_APRINFO_LIST_KEYS(VAprinfoRailRecord)
V_APRINFO_LIST_KEYS(VAprinfoIndexDescrRecord)
V_APRINFO_LIST_KEYS(VAprinfoBasicLabel)
V_APRINFO_LIST_KEYS(VAprinfoTrafficRecord)
V_APRINFO_LIST_KEYS(VAprinfoRFID)
V_APRINFO_LIST_KEYS(VAprinfoObjectDescrRecord)
V_APRINFO_LIST_KEYS(VAprinfoControlAreaRecord)
V_APRINFO_LIST_KEYS(VAprinfoGNSSLabel)
V_APRINFO_LIST_KEYS(VAprinfoPlanCurve)
V_APRINFO_LIST_KEYS(VAprinfoLevelCurve)
V_APRINFO_LIST_KEYS(VAprinfoZLRecord)
V_APRINFO_LIST_KEYS(VAprinfoWidthRecord)

#undef V_APRINFO_LIST_KEYS

// ---------------------------------------------------------------- curve set

bool VAprinfoCurveSet::SaveKeys(VDataTree& tree, const std::wstring& prefix) const
{
    // The lists come first, then dataSource as a field of the set's own prefix.
    ListWriter lists(tree, prefix + L".");
    WalkCurveSetLists(*this, lists);
    tree.SetString(VDataTree::MakeFieldKey(prefix, L"dataSource"), dataSource);
    return true;
}

bool VAprinfoCurveSet::LoadKeys(const VDataTree& tree, const std::wstring& prefix)
{
    const record_io::KeyedLoadScope scope(tree);
    ListReader lists(tree, prefix + L".");
    WalkCurveSetLists(*this, lists);
    dataSource = tree.GetString(VDataTree::MakeFieldKey(prefix, L"dataSource"), std::wstring());
    return true;
}

// --------------------------------------------------------------- data set

bool VAprinfo::SaveToTree(VDataTree& tree) const
{
    // Clears the tree first, so keys from an earlier save are gone and the write order starts
    // fresh.
    tree.ClearChildren();
    ValueWriter values(tree);
    ListWriter lists(tree, std::wstring());

    // Kept in the tree for its stored position only; LoadFromTree sets isLoaded to true without
    // reading this key.
    values(isLoaded, L"isLoaded");
    WalkHeader(*this, values);

    // Written right after the header but read back only after the later lists; only the write
    // order belongs to the stored layout.
    tree.SetInt64(VDataTree::MakeFieldKey(kCheckSectionTypes, L"recCount"), static_cast<int64_t>(checkSectionTypes.size()));
    uint64_t i = 0;
    // Items are numbered 0 to n-1 in the container's iteration order, each with an empty field
    // name.
    for (int32_t type : checkSectionTypes)
        tree.SetInt64(VDataTree::MakeListKey(kCheckSectionTypes, i++, std::wstring()), type);

    // The count and the entries stand under two different names.
    tree.SetInt64(L"ekasuiWayCode.recCount", static_cast<int64_t>(ekasuiWayCode.size()));
    // Each map entry gets index i, with its key under "first" and its value under "second",
    // beneath ekasuiCode rather than ekasuiWayCode.
    i = 0;
    for (const auto& [key, value] : ekasuiWayCode) {
        tree.SetString(VDataTree::MakeListKey(kEkasuiCode, i, L"first"), key);
        tree.SetString(VDataTree::MakeListKey(kEkasuiCode, i, L"second"), value);
        ++i;
    }

    // Plain values and list runs alternate in stored order: bounds, first lists, speed source,
    // later lists.
    WalkBounds(*this, values);
    WalkFirstLists(*this, lists);
    WalkSpeedSource(*this, values);
    WalkLaterLists(*this, lists);

    tree.SetInt64(VDataTree::MakeFieldKey(kCheckSections, L"recCount"), static_cast<int64_t>(checkSections.size()));
    i = 0;
    for (const auto& [type, list] : checkSections) {
        tree.SetInt64(VDataTree::MakeListKey(kCheckSections, i, L"first"), type);
        // Each section list is saved under the item key "second" of its index, carrying its own
        // recCount and isDefault there.
        list.SaveKeys(tree, VDataTree::MakeListKey(kCheckSections, i, L"second"));
        ++i;
    }

    // These five follow every other key and use their own names as prefixes.
    markers.SaveKeys(tree, L"markers");
    markers_passport.SaveKeys(tree, L"markers_passport");
    crvFact.SaveKeys(tree, L"crvFact");
    crvPassport.SaveKeys(tree, L"crvPassport");
    gnssList.SaveKeys(tree, L"gnssList");
    return true;
}

bool VAprinfo::LoadFromTree(const VDataTree& tree)
{
    const record_io::KeyedLoadScope scope(tree);
    ValueReader values(tree);
    ListReader lists(tree, std::wstring());

    // Set rather than read: any tree that reaches this point counts as loaded.
    isLoaded = true;
    WalkHeader(*this, values);

    // The first entry of a key wins.
    ekasuiWayCode.clear();
    // A missing count reads as 0. For a repeated key, try_emplace keeps the first value: entries
    // (k, "1") then (k, "2") leave k mapped to "1".
    uint64_t n = record_io::TakeKeyedItems(tree.GetInt64(L"ekasuiWayCode.recCount", 0), tree);
    for (uint64_t i = 0; i < n; ++i) {
        std::wstring value = tree.GetString(VDataTree::MakeListKey(kEkasuiCode, i, L"second"), std::wstring());
        std::wstring key = tree.GetString(VDataTree::MakeListKey(kEkasuiCode, i, L"first"), std::wstring());
        ekasuiWayCode.try_emplace(std::move(key), std::move(value));
    }

    // recSize is not in the tree, so it is set before the bounds are read.
    section.recSize = 20;
    WalkBounds(*this, values);
    WalkFirstLists(*this, lists);
    WalkSpeedSource(*this, values);
    WalkLaterLists(*this, lists);

    checkSectionTypes.clear();
    n = record_io::TakeKeyedItems(tree.GetInt64(VDataTree::MakeFieldKey(kCheckSectionTypes, L"recCount"), 0), tree);
    for (uint64_t i = 0; i < n; ++i)
        checkSectionTypes.insert(
            static_cast<int32_t>(tree.GetInt64(VDataTree::MakeListKey(kCheckSectionTypes, i, std::wstring()), 0)));
    // Called only after the stored types are in, so it works on what the tree held.
    SetDefaultCheckSectionTypes();

    // The first list of a type wins; a later one of the same type is dropped.
    checkSections.clear();
    n = record_io::TakeKeyedItems(tree.GetInt64(VDataTree::MakeFieldKey(kCheckSections, L"recCount"), 0), tree);
    for (uint64_t i = 0; i < n; ++i) {
        // A missing type key reads as 0.
        const auto type = static_cast<int32_t>(tree.GetInt64(VDataTree::MakeListKey(kCheckSections, i, L"first"), 0));
        VAprinfoParameter<VAprinfoControlAreaRecord> list;
        list.LoadKeys(tree, VDataTree::MakeListKey(kCheckSections, i, L"second"));
        // A later list of an already present type is still loaded, then discarded by try_emplace.
        checkSections.try_emplace(type, std::move(list));
    }
    // Runs after every stored section is in the map.
    CreateCheckSectionLists();

    // Read last, matching their place in the saved order.
    markers.LoadKeys(tree, L"markers");
    markers_passport.LoadKeys(tree, L"markers_passport");
    crvFact.LoadKeys(tree, L"crvFact");
    crvPassport.LoadKeys(tree, L"crvPassport");
    gnssList.LoadKeys(tree, L"gnssList");
    return true;
}
