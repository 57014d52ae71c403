/*
 * Defines the out-of-line special members of the curve set and of the a-priori data set, their
 * constructor, Clear and the direction test. Construction takes the tuned kilometre length, fills
 * the default check-section types, then gives each type an empty list, in that order. Clear
 * empties records and loaded fields but keeps that configuration, so one object can be reloaded
 * with another way.
 */
#include "calclib/aprinfo/aprinfo.h"

#include <cmath>
#include <limits>

#include "baselib/debugoption.h"
#include "baselib/log.h"
#include "vztlib/datablock.h"

namespace {

// The nominal kilometre length of the tuning file, read once per process.
int32_t TunedDefaultKmLength()
{
    // A function-local static initialised by a lambda: the setting is read and checked on the
    // first call only, and later changes to it are not seen.
    static const int32_t length = [] {
        const double value = DEFAULT_KM_LENGTH::Instance().value;
        // Truncation toward zero; a value that is no length at all keeps the
        // nominal 1000 m instead of an undefined conversion.
        if (!(value > std::numeric_limits<int32_t>::min() && value < std::numeric_limits<int32_t>::max())) {
            // The negated comparison also rejects NaN, since both comparisons are false for it; a
            // value such as 1000.7 passes and becomes 1000.
            VLogStream(2) << L"DEFAULT_KM_LENGTH: недопустимое значение, принято 1000";
            return int32_t{1000};
        }
        return static_cast<int32_t>(value);
    }();
    return length;
}

}  // namespace

VAprinfoCurveSet::VAprinfoCurveSet() = default;
VAprinfoCurveSet::VAprinfoCurveSet(const VAprinfoCurveSet&) = default;
VAprinfoCurveSet::VAprinfoCurveSet(VAprinfoCurveSet&&) noexcept = default;
VAprinfoCurveSet& VAprinfoCurveSet::operator=(const VAprinfoCurveSet&) = default;
VAprinfoCurveSet& VAprinfoCurveSet::operator=(VAprinfoCurveSet&&) noexcept = default;
VAprinfoCurveSet::~VAprinfoCurveSet() = default;

void VAprinfoCurveSet::Clear()
{
    curvePlanList.records.clear();
    curveLevelList.records.clear();
    zlLevelList.records.clear();
    zlPlanList.records.clear();
    zlRichList.records.clear();
    widthList.records.clear();
    threadList.records.clear();
}

VAprinfo::VAprinfo(int code)
    : message(VDataStatusText::NotLoaded),
      paramCode(code),
      dateComp(VTime::Zero()),
      dateRide(VTime::Zero()),
      dateMakeinfo(VTime::Zero()),
      repairProject(-1)
{
    // Replaces the in-class default of 1000 with the tuned length.
    defaultKmLength = TunedDefaultKmLength();
    SetDefaultCheckSectionTypes();
    // Must follow SetDefaultCheckSectionTypes: with the set still empty, checkSections would get
    // no lists.
    CreateCheckSectionLists();
}

VAprinfo::VAprinfo(const VAprinfo&) = default;
VAprinfo& VAprinfo::operator=(const VAprinfo&) = default;
VAprinfo::~VAprinfo() = default;

void VAprinfo::SetDefaultCheckSectionTypes()
{
    // The set orders and deduplicates these, so iteration elsewhere runs 0 to 10 whatever the
    // order written here.
    for (int32_t type : {1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10})
        checkSectionTypes.insert(type);
}

void VAprinfo::CreateCheckSectionLists()
{
    // try_emplace keeps an existing list and its records, so a second call only adds lists for
    // newly added types.
    for (int32_t type : checkSectionTypes)
        checkSections.try_emplace(type);
}

void VAprinfo::Clear()
{
    isLoaded = false;
    message = VDataStatusText::NotLoaded;
    error = false;
    mode.clear();
    dirType = -1;
    dirCode.clear();
    dirName.clear();
    stName.clear();
    stCode.clear();
    parkName.clear();
    fileName.clear();
    wayName.clear();
    ekasuiWayCode.clear();
    section = VWayRange{};
    absCoordBase = 0.0;
    absCoordEnd = 0.0;
    dateComp = VTime::Zero();
    dateRide = VTime::Zero();
    dateMakeinfo = VTime::Zero();

    // Records go, the lists' default flags stay.
    kmList.records.clear();
    pchList.records.clear();
    divisionList.records.clear();
    wayCatList.records.clear();
    lineClassList.records.clear();
    pntList.records.clear();
    bridgeList.records.clear();
    tonnelList.records.clear();
    switchList.records.clear();
    speedList.records.clear();
    speedExpList.records.clear();
    speedTmpList.records.clear();
    speedProjList.records.clear();
    speedStatus = 0;
    speedDescription.clear();
    nwidthStraightList.records.clear();
    nlevelStraightList.records.clear();
    threadStraightList.records.clear();
    spalaList.records.clear();
    holeList.records.clear();
    routeList.records.clear();
    wobLeftList.records.clear();
    wobRightList.records.clear();
    profList.records.clear();
    repairList.records.clear();
    crossingList.records.clear();
    chamJointList.records.clear();
    testrunList.records.clear();
    chrouteList.records.clear();
    railsType.records.clear();
    railsBrace.records.clear();
    insJointList.records.clear();
    trafficList.records.clear();
    rfidList.records.clear();
    subgradeList.records.clear();
    wayClassList.records.clear();
    // The per-type lists themselves stay, so each configured type still has an empty list after
    // Clear.
    for (auto& [type, list] : checkSections)
        list.records.clear();
    markers.Clear();
    markers_passport.Clear();
    gnssList.records.clear();
    // The same -1 project the constructor sets.
    repairProject = VRepairProject(-1);
    crvFact.Clear();
    // The curve set's own Clear keeps dataSource, so it is emptied here separately.
    crvFact.dataSource.clear();
    crvPassport.Clear();
    crvPassport.dataSource.clear();
}

bool VAprinfo::IsInDirection(double x) const
{
    // FindIndex answers size_t(-1) when no track distance record holds x.
    return pchList.FindIndex(x) != static_cast<size_t>(-1);
}
