// What the track is at an absolute coordinate: each look-up reads one field of
// the record of one list that holds the coordinate, or gives a fixed value
// where no record does.

#include <cmath>
#include <iomanip>
#include <locale>
#include <map>
#include <sstream>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "calclib/aprinfo/aprinfo.h"
#include "vztlib/paramtypes.h"

namespace {

// Index that FindIndex is taken to return when no record holds x; every look-up here compares with
// it.
constexpr size_t kNoRecord = static_cast<size_t>(-1);
const wchar_t kOutsideDirection[] = L"Выход за пределы направления";

// The field of the record holding x, or the fallback.
template <class T, class Field, class R>
R Lookup(const VAprinfoParameter<T>& list, double x, R fallback, Field field)
{
    const size_t index = list.FindIndex(x);
    // The field's value is converted to the fallback's type R, so the fallback literal sets the
    // result type: 0 gives int, 0.0 gives double.
    return index != kNoRecord ? R(field(list.At(index))) : fallback;
}

int Value(const VAprinfoIndexRecord& r)
{
    return r.value;
}

double Length(const VAprinfoBasicRecord& r)
{
    return r.end - r.base;
}

}  // namespace

int VAprinfo::GetBridgeValue(double x) const
{
    return Lookup(bridgeList, x, 0, Value);
}

double VAprinfo::GetBridgeLength(double x) const
{
    // The length is the whole span of the bridge record holding x, not the way left to its end.
    return Lookup(bridgeList, x, 0.0, Length);
}

int VAprinfo::GetTunnelValue(double x) const
{
    return Lookup(tonnelList, x, 0, Value);
}

double VAprinfo::GetTunnelLength(double x) const
{
    return Lookup(tonnelList, x, 0.0, Length);
}

int VAprinfo::GetChrouteValue(double x) const
{
    return Lookup(chrouteList, x, 0, Value);
}

int VAprinfo::GetHoleDiameter(double x) const
{
    // With no record the fallback is 36, the same value the default record from AddDefaults
    // carries.
    return Lookup(holeList, x, 36, Value);
}

int VAprinfo::GetNormWidthStraight(double x) const
{
    return Lookup(nwidthStraightList, x, 1520, Value);
}

int VAprinfo::GetNormLevelStraight(double x) const
{
    return Lookup(nlevelStraightList, x, 0, Value);
}

int VAprinfo::GetStraightThread(double x) const
{
    return Lookup(threadStraightList, x, 1, Value);
}

int VAprinfo::GetThread(double x) const
{
    // Passport curve threads come first. Only where that list has no record does the
    // straight-track thread apply, which itself falls back to 1.
    const size_t index = crvPassport.threadList.FindIndex(x);
    if (index != kNoRecord)
        return crvPassport.threadList.At(index).value;
    return GetStraightThread(x);
}

int VAprinfo::GetWayClass(double x) const
{
    // No record gives -1, while a default record carries 0.
    return Lookup(wayClassList, x, -1, Value);
}

int VAprinfo::GetSpalaType(double x) const
{
    return Lookup(spalaList, x, 0, Value);
}

int VAprinfo::GetSpalaDbType(double x) const
{
    // Reads value_original, not the value that GetSpalaType returns, and falls back to 2 rather
    // than 0.
    return Lookup(spalaList, x, 2, [](const VAprinfoSpalaRecord& r) { return r.value_original; });
}

double VAprinfo::GetSpalaHeight(double x) const
{
    // Sleeper type 2 gives 30 and any other type gives 50. With no record the result is 50, while
    // the default record, of type 2, gives 30.
    return Lookup(spalaList, x, 50.0, [](const VAprinfoSpalaRecord& r) { return r.value == 2 ? 30.0 : 50.0; });
}

int VAprinfo::GetRailType(double x) const
{
    return Lookup(railsType, x, 0, Value);
}

double VAprinfo::GetRailCorrection(double x) const
{
    return Lookup(railsType, x, 0.0, [](const VAprinfoRailRecord& r) {
        // Only rail types 4 and 5 get a correction, 3 and 5 respectively; any other type or no
        // record gives 0.
        return r.value == 4 ? 3.0 : r.value == 5 ? 5.0 : 0.0;
    });
}

double VAprinfo::GetRailHeight(double x) const
{
    // Rail type code -> rail height, mm; built once.
    static const std::map<int, double> heights{{1, 192.0}, {2, 180.0}, {3, 180.0}, {4, 152.0}, {5, 140.0}};
    // A missing record gives type 0, which the map lacks, so the result is 180, as for any unknown
    // type.
    const auto it = heights.find(GetRailType(x));
    return it != heights.end() ? it->second : 180.0;
}

bool VAprinfo::IsSwitch(double x) const
{
    return Lookup(switchList, x, false, [](const VAprinfoSwitchRecord& r) { return r.isThere; });
}

bool VAprinfo::IsWobLeft(double x) const
{
    return Lookup(wobLeftList, x, false, [](const VAprinfoWobRecord& r) { return r.isThere; });
}

bool VAprinfo::IsWobRight(double x) const
{
    return Lookup(wobRightList, x, false, [](const VAprinfoWobRecord& r) { return r.isThere; });
}

std::wstring VAprinfo::GetWobLeftNum(double x) const
{
    return Lookup(wobLeftList, x, std::wstring(), [](const VAprinfoWobRecord& r) { return r.num; });
}

std::wstring VAprinfo::GetWobRightNum(double x) const
{
    return Lookup(wobRightList, x, std::wstring(), [](const VAprinfoWobRecord& r) { return r.num; });
}

bool VAprinfo::IsSubgrade(double x) const
{
    return Lookup(subgradeList, x, false, [](const VAprinfoObjectDescrRecord& r) { return r.isThere; });
}

int VAprinfo::GetStationCode(double x) const
{
    return Lookup(pntList, x, 0, [](const VAprinfoPntRecord& r) { return r.code; });
}

int VAprinfo::GetTestrunMachine(double x) const
{
    return Lookup(testrunList, x, 0, [](const VAprinfoTestrunRecord& r) { return r.machine; });
}

int VAprinfo::GetTempSpeedReason(double x) const
{
    return Lookup(speedTmpList, x, 0, [](const VAprinfoTempSpeedRecord& r) { return r.reason_id; });
}

std::wstring VAprinfo::GetPchCode(double x) const
{
    // With no record the code is an empty string, while the name and road look-ups below give the
    // outside-direction text.
    return Lookup(pchList, x, std::wstring(), [](const VAprinfoDistRecord& r) { return r.pchCode; });
}

std::wstring VAprinfo::GetPchName(double x) const
{
    return Lookup(pchList, x, std::wstring(kOutsideDirection), [](const VAprinfoDistRecord& r) { return r.pchName; });
}

std::wstring VAprinfo::GetPchText(double x) const
{
    // GetText of the distance record when one holds x, else the fixed ПЧ-0 text.
    return Lookup(pchList, x, std::wstring(L"ПЧ-0"), [](const VAprinfoDistRecord& r) { return r.GetText(); });
}

std::wstring VAprinfo::GetRoadName(double x) const
{
    return Lookup(pchList, x, std::wstring(kOutsideDirection), [](const VAprinfoDistRecord& r) { return r.roadName; });
}

std::wstring VAprinfo::GetRoadCodeText(double x) const
{
    // The road code becomes decimal text only when a record holds x.
    return Lookup(pchList, x, std::wstring(kOutsideDirection),
                  [](const VAprinfoDistRecord& r) { return std::to_wstring(r.roadCode); });
}

std::wstring VAprinfo::GetLineClassText(double x) const
{
    return Lookup(lineClassList, x, std::wstring(L"Не задан"),
                  [](const VAprinfoLineClassRecord& r) { return r.descr_line_class; });
}

std::wstring VAprinfo::GetLineSpecText(double x) const
{
    return Lookup(lineClassList, x, std::wstring(L"Не задана"),
                  [](const VAprinfoLineClassRecord& r) { return r.descr_line_spec; });
}

// ---------------------------------------------------------------- stations

std::wstring VAprinfo::GetStationText(double x, int direction, bool withDistance) const
{
    const size_t index = pntList.FindIndex(x);
    // Outside every record the text carries no distance suffix.
    if (index == kNoRecord)
        return kOutsideDirection;
    const VAprinfoPntRecord& pnt = pntList.At(index);

    std::wstring suffix;
    if (withDistance) {
        // The way left to the record's end in the direction of travel, km.
        const double g = (direction == 1 ? std::fabs(pnt.end - x) : std::fabs(x - pnt.base)) / 1000.0;
        std::wostringstream text;
        text.imbue(std::locale::classic());
        // Decimals shrink as the distance grows: none above 5 km, one above 1 km, otherwise two.
        // So 3.456 prints as 3.5 and 0.4 as 0.40, and the classic locale keeps a dot as the
        // separator.
        text << std::fixed << std::setprecision(g > 5 ? 0 : g > 1 ? 1 : 2) << g;
        suffix = L" [ещё " + text.str() + L" км]";
    }
    // A record with isThere set gets the station prefix; otherwise the name depends on the
    // direction.
    if (pnt.isThere)
        return L"Ст. " + pnt.name + suffix;
    return (direction == 1 ? pnt.name : pnt.nameReverse) + suffix;
}

std::wstring VAprinfo::GetStationRangeText(double a, double b) const
{
    const auto& r = pntList.records;
    // No records give a single space, and one record gives its name whatever a and b are.
    if (r.empty())
        return L" ";
    if (r.size() == 1)
        return r.front().name;

    const size_t last = r.size() - 1;
    auto indexAt = [&](double x) {
        const size_t index = pntList.FindIndex(x);
        if (index != kNoRecord)
            return index;
        // A coordinate that no record holds maps to the last record when it is at or past
        // absCoordEnd, else to the first.
        return x >= absCoordEnd ? last : size_t{0};
    };
    size_t i = indexAt(a);
    size_t j = indexAt(b);
    // A ride that starts or ends on a stretch names the station behind its
    // start and the station ahead of its end.
    if (a < b) {
        // Each end moves by one record only, stepping the other way at the first or last record,
        // which stays in range since there are at least two records. Example: records station A,
        // stretch, station B, with a on the stretch, b in B and a < b; i goes from 1 to 0 and j
        // stays 2, giving A - B.
        if (!r[i].isThere)
            i = i == 0 ? 1 : i - 1;
        if (!r[j].isThere)
            j = j == last ? j - 1 : j + 1;
    } else {
        // Going back, the start steps toward higher indices and the end toward lower ones.
        if (!r[i].isThere)
            i = i == last ? i - 1 : i + 1;
        if (!r[j].isThere)
            j = j == 0 ? 1 : j - 1;
    }
    return r[i].name + L" - " + r[j].name;
}

// ------------------------------------------------------- way and EKASUI

std::wstring VAprinfo::GetWayText() const
{
    return dirCode + L"-" + wayName + L" (" + dirName + L")";
}

std::wstring VAprinfo::GetEkasuiVersion() const
{
    // Compared in UTF-16 code units, as the versions are ordered elsewhere.
    std::wstring best;
    std::u16string bestUnits;
    for (const auto& pch : pchList.records) {
        std::u16string units = WStringToUtf16(pch.ekasuiVer);
        // Strict comparison keeps the first of equal versions; with no distances, or only empty
        // versions, the result is empty.
        if (units > bestUnits) {
            bestUnits = std::move(units);
            best = pch.ekasuiVer;
        }
    }
    return best;
}

std::wstring VAprinfo::GetEkasuiWayCode(const std::wstring& key) const
{
    const auto it = ekasuiWayCode.find(key);
    // An unknown key gives an empty string.
    return it != ekasuiWayCode.end() ? it->second : std::wstring();
}

// ----------------------------------------------------------- control areas

int VAprinfo::GetCheckSectionType(int code)
{
    // Several parameter codes share one section type, and any code not listed here throws.
    switch (code) {
    case LEVEL:
        return 0;
    case WIDTH:
    case WIDTH_FRONT:
    case WIDTH_BACK:
    case PPR_WIDTH:
    case ACTIVE_WIDTH:
        return 1;
    case PPR_POD_LEFT:
        return 2;
    case PPR_POD_RIGHT:
        return 3;
    case WEAR_LEFT:
    case PPR_IZN_LEFT:
        return 4;
    case WEAR_RIGHT:
    case PPR_IZN_RIGHT:
        return 5;
    case PPR_IZN_EXT_LEFT:
        return 6;
    case PPR_IZN_EXT_RIGHT:
        return 7;
    case BALLAST_ARM_LEFT:
        return 8;
    case BALLAST_ARM_RIGHT:
        return 9;
    case BALLAST_DEPTH_PERCENT:
        return 10;
    default:
        V_THROW(L"неверный тип контрольной секции", L"имя типа контрольной секции");
    }
}

namespace {

// The control area of that type at x, or null; a type the data keep no list
// for has none anywhere.
const VAprinfoControlAreaRecord* FindControlArea(
    const std::map<int32_t, VAprinfoParameter<VAprinfoControlAreaRecord>>& sections, int type, double x)
{
    const auto it = sections.find(type);
    if (it == sections.end())
        return nullptr;
    const size_t index = it->second.FindIndex(x);
    return index != kNoRecord ? &it->second.At(index) : nullptr;
}

}  // namespace

bool VAprinfo::IsCheckSection(int type, double x) const
{
    const auto* area = FindControlArea(checkSections, type, x);
    // An area counts only with isThere set; the mo and sko getters below also give 0 otherwise.
    return area && area->isThere;
}

float VAprinfo::GetCheckSectionMo(int type, double x) const
{
    const auto* area = FindControlArea(checkSections, type, x);
    return area && area->isThere ? area->mo : 0.0f;
}

float VAprinfo::GetCheckSectionSko(int type, double x) const
{
    const auto* area = FindControlArea(checkSections, type, x);
    return area && area->isThere ? area->sko : 0.0f;
}

// -------------------------------------------------------- insulated joints

VWayCoord VAprinfo::FindInsJoint(double x, double r) const
{
    // Records are scanned in order, and the first joint in the half-open window [x - r, x + r)
    // wins rather than the nearest one. For example, x=100 and r=5 take a joint at 95 but not one
    // at 105.
    for (const auto& joint : insJointList.records)
        if (x - r <= joint.coord && joint.coord < x + r)
            return GetRealCoord(joint.coord);
    // VWayCoord(0, 0) is returned when no joint lies in the window.
    return VWayCoord(0, 0.0f);
}

bool VAprinfo::HasInsJoint(double x, double r) const
{
    // Uses the same window as FindInsJoint but does not convert the coordinate.
    for (const auto& joint : insJointList.records)
        if (x - r <= joint.coord && joint.coord < x + r)
            return true;
    return false;
}
