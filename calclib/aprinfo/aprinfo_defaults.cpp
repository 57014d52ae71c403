/*
 * Fills every empty track-data list with one record spanning the way from absCoordBase to
 * absCoordEnd and flags it as default, so lookups find a record across the whole way. Lists that
 * already hold data stay untouched. AddDefaults does this for the way-wide lists and for both
 * curve sets, whose plan and level defaults come from CheckPlan and CheckLevel. Point lists get
 * only the default flag and no record. The file also rebuilds the change-of-track list around one
 * point and gathers load warnings into a text.
 */
#include <cfloat>

#include "baselib/log.h"
#include "calclib/aprinfo/aprinfo.h"

namespace {

// Appends the record with the way's extent when the list is empty, and marks
// the list as holding defaults.
template <class T>
void AddDefault(VAprinfoParameter<T>& list, T record, double begin, double end)
{
    // A list with any record is left as is, its flag included.
    if (list.Size() != 0)
        return;
    record.base = begin;
    record.end = end;
    list.Add(record);
    list.isDefault = true;
}

template <class T>
void MarkDefaultWhenEmpty(VAprinfoParameter<T>& list)
{
    if (list.Size() == 0)
        list.isDefault = true;
}

VAprinfoIndexRecord IndexRecord(int32_t value)
{
    VAprinfoIndexRecord record;
    record.value = value;
    return record;
}

// Way category from the top passenger speed (km/h) of a track distance.
int32_t WayCategory(const VSpeed& speed)
{
    struct Band {
        int32_t above;
        int32_t category;
    };
    // Bands are tried top-down, and the first whose limit the speed exceeds decides. For example,
    // 150 gives 0, exactly 120 falls through to the 100 band and gives 2, 40 or less gives 6, and
    // above 200 gives -1.
    static constexpr Band bands[] = {{200, -1}, {140, 0}, {120, 1}, {100, 2}, {80, 3}, {60, 4}, {40, 5}};
    for (const Band& band : bands)
        if (speed > band.above)
            return band.category;
    return 6;
}

}  // namespace

// ---------------------------------------------------------------- curve sets

void VAprinfoCurveSet::AddDefaultPlan(double begin, double end, const VAprinfo& aprinfo)
{
    // Unlike the other defaults, nothing is added here: CheckPlan fills the lists, then all three
    // are flagged.
    CheckPlan(begin, end, aprinfo);
    curvePlanList.isDefault = true;
    zlPlanList.isDefault = true;
    zlRichList.isDefault = true;
}

void VAprinfoCurveSet::AddDefaultLevel(double begin, double end, const VAprinfo& aprinfo)
{
    CheckLevel(begin, end, aprinfo);
    curveLevelList.isDefault = true;
    zlLevelList.isDefault = true;
}

void VAprinfoCurveSet::AddDefaultWidth(double begin, double end)
{
    // Adds its record even when the list has data; AddDefaults calls it only for an empty list.
    // The radius equals the one the curve code uses for no curve, and 1520 matches the
    // straight-width fallback.
    VAprinfoWidthRecord width;
    width.base = begin;
    width.end = end;
    width.zlType = 0;
    width.Radius = 50000.0f;
    width.width_begin = 1520.0f;
    width.width_end = 1520.0f;
    width.wear_begin = 0.0f;
    width.wear_end = 0.0f;
    widthList.Add(width);
    widthList.isDefault = true;
}

// ------------------------------------------------------------ the whole way

void VAprinfo::AddDefaults()
{
    // Without kilometres there is nothing to fill, so no list gets a default.
    if (kmList.Size() == 0)
        return;
    // Kilometres lacking pickets get them built before any default is made.
    for (auto& km : kmList.records)
        if (km.pk.empty())
            km.BuildPickets();

    const double begin = absCoordBase;
    const double end = absCoordEnd;

    AddDefault(nwidthStraightList, IndexRecord(1520), begin, end);
    AddDefault(nlevelStraightList, IndexRecord(0), begin, end);
    AddDefault(wobLeftList, VAprinfoWobRecord(), begin, end);
    AddDefault(wobRightList, VAprinfoWobRecord(), begin, end);
    {
        VAprinfoPntRecord station;
        station.axis = (begin + end) * 0.5;
        AddDefault(pntList, station, begin, end);
    }
    {
        VAprinfoDistRecord distance;
        distance.pchCode = L"0";
        AddDefault(pchList, distance, begin, end);
    }
    AddDefault(divisionList, VAprinfoDivisionRecord(), begin, end);
    // speedStatus is reset only when the speed list itself had to be defaulted.
    if (speedList.Size() == 0) {
        AddDefault(speedList, VAprinfoSpeedRecord(), begin, end);
        speedStatus = 0;
    }
    AddDefault(speedExpList, VAprinfoSpeedRecord(), begin, end);
    AddDefault(speedProjList, VAprinfoSpeedRecord(), begin, end);
    AddDefault(speedTmpList, VAprinfoTempSpeedRecord(), begin, end);
    {
        VAprinfoSpalaRecord sleeper;
        sleeper.value = 2;
        sleeper.value_original = 2;
        AddDefault(spalaList, sleeper, begin, end);
    }
    AddDefault(bridgeList, IndexRecord(0), begin, end);
    AddDefault(tonnelList, IndexRecord(0), begin, end);
    // Runs after pchList got its default, so at least one distance exists; each distance gets one
    // category record covering its own span.
    if (wayCatList.Size() == 0) {
        for (const auto& distance : pchList.records) {
            VAprinfoIndexRecord category;
            category.base = distance.base;
            category.end = distance.end;
            category.value = WayCategory(GetMaxSpeed(0, distance.base, distance.end));
            wayCatList.Add(category);
        }
        wayCatList.isDefault = true;
    }
    AddDefault(holeList, IndexRecord(36), begin, end);
    AddDefault(switchList, VAprinfoSwitchRecord(), begin, end);
    AddDefault(routeList, VAprinfoBasicRecord(), begin, end);
    AddDefault(threadStraightList, IndexRecord(1), begin, end);
    // The passport and actual curve sets get the same defaults. Each list is checked on its own,
    // so a set with plan data can still get a default level or width.
    for (VAprinfoCurveSet* curves : {&crvPassport, &crvFact}) {
        if (curves->curvePlanList.Size() == 0)
            curves->AddDefaultPlan(begin, end, *this);
        if (curves->curveLevelList.Size() == 0)
            curves->AddDefaultLevel(begin, end, *this);
        if (curves->widthList.Size() == 0)
            curves->AddDefaultWidth(begin, end);
        // Copies threadStraightList, which by now holds at least its default record, and takes
        // over its flag. This step must therefore stay after the straight-thread default.
        if (curves->threadList.Size() == 0) {
            curves->threadList.AddRange(threadStraightList.records);
            curves->threadList.isDefault = threadStraightList.isDefault;
        }
    }
    AddDefault(chrouteList, IndexRecord(0), begin, end);
    // Only types already keyed in checkSections get a default area; no new types are added.
    for (auto& [type, areas] : checkSections)
        AddDefault(areas, VAprinfoControlAreaRecord(), begin, end);
    AddDefault(repairList, VAprinfoRepairRecord(), begin, end);
    AddDefault(testrunList, VAprinfoTestrunRecord(), begin, end);
    {
        VAprinfoRailRecord rail;
        rail.value = 2;
        rail.descr = L"р65";
        rail.head = 75;
        AddDefault(railsType, rail, begin, end);
    }
    {
        VAprinfoIndexDescrRecord brace;
        brace.value = 1;
        brace.descr = L"К2";
        AddDefault(railsBrace, brace, begin, end);
    }
    AddDefault(chamJointList, VAprinfoChamJointRecord(), begin, end);
    AddDefault(trafficList, VAprinfoTrafficRecord(), begin, end);
    AddDefault(wayClassList, IndexRecord(0), begin, end);
    AddDefault(subgradeList, VAprinfoObjectDescrRecord(), begin, end);
    // These lists are flagged but stay empty.
    MarkDefaultWhenEmpty(insJointList);
    MarkDefaultWhenEmpty(crossingList);
    MarkDefaultWhenEmpty(profList);
    MarkDefaultWhenEmpty(rfidList);
    MarkDefaultWhenEmpty(gnssList);
}

// ------------------------------------------- change of track, load warnings

void VAprinfo::SetChangeOfTrackPoint(double x)
{
    // Any earlier point is dropped, so only the latest call counts.
    chrouteList.records.clear();
    VAprinfoIndexRecord before;
    // The two records split the whole float range at x, so a look-up below x finds value 1 and one
    // above it finds -1.
    before.base = -static_cast<double>(FLT_MAX);
    before.end = x;
    before.value = 1;
    VAprinfoIndexRecord after;
    after.base = x;
    after.end = static_cast<double>(FLT_MAX);
    after.value = -1;
    chrouteList.Add(before);
    chrouteList.Add(after);
}

bool VAprinfo::AppendWarnings(const std::vector<std::wstring>& warnings, std::wstring& text)
{
    // True means there was nothing to report, and text is left unchanged.
    if (warnings.empty())
        return true;
    // Each warning goes to the log and is appended, one per line, to whatever text already holds.
    // The false result tells the caller that warnings were found.
    for (const std::wstring& warning : warnings) {
        VLogStream(1) << warning;
        text += warning;
        text += L"\n";
    }
    return false;
}
