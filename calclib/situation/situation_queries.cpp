/*
 * Answers point and range questions about the track at a coordinate x by reading the a-priori data
 * of the Data snapshot returned by Current(). Kilometre, division and speed lookups search the
 * lists kept in Data with a half-open or a closed interval test. Most other values are forwarded
 * to the aprinfo object in that snapshot. Range selections copy only records whose IsValid()
 * holds. GetSpalaType, IsGeometryCorrupt and GetFrameTime also read CurrentSettings(), so their
 * answers depend on the ride or published detection options.
 */
#include <algorithm>
#include <ctime>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "baselib/mathlib.h"
#include "baselib/singleton.h"
#include "baselib/textformat.h"
#include "calclib/geometry/zeroline.h"
#include "calclib/options/detectoptions.h"
#include "calclib/situation/situation.h"
#include "calclib/situation/situation_internal.h"
#include "calclib/intake/importedparameter.h"
#include "calclib/situation/frametime.h"
#include "calclib/situation/pointextractors.h"

namespace {

// GetAdminSectionString appends this text in place of the section text when x falls in a division
// with an empty pchCode.
const wchar_t* const kOutsideDirection = L"Выход за пределы направления";

// b <= x < e: kilometres and divisions.
auto HalfOpen(double x)
{
    // When two records meet at a boundary, the half-open test gives x on that boundary only to the
    // record that begins there: with [0, 1000) and [1000, 2000), x = 1000 matches only the second.
    return [x](const VAprinfoBasicRecord& r) { return r.base <= x && x < r.end; };
}

// b <= x <= e: order speeds.
auto Closed(double x)
{
    // Both ends count, so x equal to a record's end still matches it, and x on a boundary shared
    // by two records matches both.
    return [x](const VAprinfoBasicRecord& r) { return r.base <= x && x <= r.end; };
}

// Used as the filter for Select, so a record is copied only when its IsValid() returns true.
template <class T>
bool IsValidEntry(const T& record)
{
    return record.IsValid();
}

// Forwards the clip flag to Select unchanged; only the validity filter is added here.
template <class T>
std::vector<T> SelectValid(const VAprinfoParameter<T>& list, double a, double b, bool clip)
{
    return list.Select(a, b, IsValidEntry<T>, clip);
}

}  // namespace

// ------------------------------------------------------ kilometre and division

size_t VSituation::GetKmIndex(double x) const
{
    // Returns kNotFound when no kilometre record contains x, which GetKmDivisionIndex checks for.
    return Current().kmList.FindIndex(HalfOpen(x));
}

int32_t VSituation::GetKmNum(double x) const
{
    const Data* const d = &Current();
    return d->kmList.Find(HalfOpen(x)).km;
}

size_t VSituation::GetDivisionIndex(double x) const
{
    return Current().divisionList.FindIndex(HalfOpen(x));
}

// Packs the division index into the high 32 bits and the kilometre index into the low 32 bits,
// giving one key per pair; division 2 and kilometre index 5 give 0x0000000200000005.
uint64_t VSituation::GetKmDivisionIndex(double x) const
{
    const Data* const d = &Current();
    const size_t k = d->kmList.FindIndex(HalfOpen(x));
    // With speedStatus 4, the same status HasRepairProjectSpeeds tests, divisions are ignored and
    // the bare kilometre index is returned, so the high half stays zero.
    if (d->aprinfo.speedStatus == 4) {
        if (k != kNotFound)
            return static_cast<uint64_t>(k);
    } else {
        const size_t div = d->divisionList.FindIndex(HalfOpen(x));
        // Both indices must be found; a kilometre outside every division also yields the all-ones
        // result.
        if (div != kNotFound && k != kNotFound)
            return (static_cast<uint64_t>(div) << 32) | (static_cast<uint64_t>(k) & 0xFFFFFFFFu);
    }
    // The all-ones value marks that no key exists for x.
    return ~uint64_t{0};
}

std::wstring VSituation::GetPchNum(double x) const
{
    const Data* const d = &Current();
    return d->divisionList.Find(HalfOpen(x)).pchCode;
}

std::wstring VSituation::GetPchuNum(double x) const
{
    const Data* const d = &Current();
    return d->divisionList.Find(HalfOpen(x)).pchuCode;
}

std::wstring VSituation::GetDistantionType(double x) const
{
    const Data* const d = &Current();
    return d->divisionList.Find(HalfOpen(x)).distType;
}

std::wstring VSituation::GetAdminSectionString(double x) const
{
    const Data* const d = &Current();
    // The kilometre and the division are looked up separately with the same test, so the text
    // names a kilometre even when x lies in no division.
    std::wstring text = L"Км: " + std::to_wstring(d->kmList.Find(HalfOpen(x)).km);
    const VAprinfoDivisionRecord& division = d->divisionList.Find(HalfOpen(x));
    // An empty pchCode selects kOutsideDirection; otherwise the division's own section text is
    // appended with "/" as its separator.
    if (!division.pchCode.empty())
        text += division.GetSectionText(L"/");
    else
        text += kOutsideDirection;
    return text;
}

std::wstring VSituation::GetAdminSectionPostfix(double x) const
{
    const Data* const d = &Current();
    std::wostringstream out;
    // setw applies only to the next insertion, so only the kilometre number is zero-padded to four
    // digits: km 7 is written as 0007.
    out << L"Км-" << std::setw(4) << std::setfill(L'0') << d->kmList.Find(HalfOpen(x)).km;
    const VAprinfoDivisionRecord& division = d->divisionList.Find(HalfOpen(x));
    if (!division.pchCode.empty()) {
        out << L"_" << division.distType << L"-" << division.pchCode;
        // The pchu, pd and pdb parts are added only for divisions with isThere set, and the pdb
        // part only when its code is non-empty.
        if (division.isThere) {
            out << L"_ПЧУ-" << division.pchuCode << L"_ПД-" << division.pdCode;
            if (!division.pdbCode.empty())
                out << L"_ПДБ-" << division.pdbCode;
        }
    }
    return out.str();
}

// ---------------------------------------------------------- railway coordinate

VWayCoord VSituation::GetRealCoord(double x) const
{
    return Current().aprinfo.GetRealCoord(x);
}

VAprinfoKmRecord VSituation::GetKm(double km) const
{
    // std::trunc rounds toward zero, so 12.9 asks for km 12 and -0.5 for km 0.
    return Current().aprinfo.GetKm(static_cast<int>(std::trunc(km)));
}

VPkInfo VSituation::GetPk(double x) const
{
    return Current().aprinfo.GetPk(x);
}

namespace {

// Linear scan for the record whose base is closest to x. The comparison is strict, so the earlier
// of two equally close records wins. An empty list yields a default-constructed record.
VAprinfoKmRecord NearestKm(const std::vector<VAprinfoKmRecord>& kms, double x)
{
    const VAprinfoKmRecord* best = nullptr;
    for (const auto& km : kms)
        if (!best || std::fabs(km.base - x) < std::fabs(best->base - x))
            best = &km;
    return best ? *best : VAprinfoKmRecord();
}

}  // namespace

VAprinfoKmRecord VSituation::FindNearestKm(double x) const
{
    return NearestKm(Current().sectionKms, x);
}

VAprinfoKmRecord VSituation::FindKmByGnss(double latitude, double longitude) const
{
    const Data* const d = &Current();
    // Label coordinates are converted from degrees with kRadians and the arguments are not, so
    // latitude and longitude are expected in radians.
    constexpr double kRadians = 3.141592653589793 / 180.0;
    const VAprinfoGNSSLabel* best = nullptr;
    double bestDistance = 0.0;
    // The flat difference of angles only ranks the labels. The distance that decides acceptance
    // comes from GetGeoDistance below.
    for (const auto& label : d->gnssLabels) {
        const double dl = label.longitude * kRadians - longitude;
        const double dp = label.latitude * kRadians - latitude;
        const double distance = std::sqrt(dl * dl + dp * dp);
        if (!best || distance < bestDistance) {
            best = &label;
            bestDistance = distance;
        }
    }
    // No labels at all give a default-constructed record.
    if (!best)
        return VAprinfoKmRecord();
    // The nearest label is accepted only when GetGeoDistance puts it under 100. Its coord, not its
    // latitude and longitude, then selects the kilometre through NearestKm.
    if (GetGeoDistance(latitude, longitude, best->latitude * kRadians, best->longitude * kRadians) < 100.0)
        return NearestKm(d->sectionKms, best->coord);
    return VAprinfoKmRecord();
}

bool VSituation::IsInDirection(double x) const
{
    return Current().aprinfo.IsInDirection(x);
}

// ---------------------------------------------------------------------- speeds

const VSpeeds& VSituation::GetSpeeds(double x) const
{
    // Uses the closed test, unlike the kilometre and division lookups, so a coordinate equal to a
    // speed record's end still gets that record's speeds.
    return Current().speedList.Find(Closed(x)).spd;
}

VSpeeds VSituation::GetMaxSpeeds(double a, double b) const
{
    return Current().aprinfo.GetMaxSpeeds(a, b);
}

VSpeeds VSituation::GetMinSpeeds(double a, double b) const
{
    return Current().aprinfo.GetMinSpeeds(a, b);
}

VSpeeds VSituation::GetSectionMaxSpeeds() const
{
    const Data* const d = &Current();
    // Spans the whole section, from absCoordBase to absCoordEnd.
    return d->aprinfo.GetMaxSpeeds(d->aprinfo.absCoordBase, d->aprinfo.absCoordEnd);
}

const VSpeeds& VSituation::GetPkSpeeds(double x) const
{
    const Data* const d = &Current();
    const VPkInfo pk = d->aprinfo.GetPk(x);
    const Data::PkKey key(pk.km, pk.pk);
    // pkSpeeds must be sorted by (km, pk) for lower_bound. The element found is used only on an
    // exact key match. A picket without its own entry gets the shared noPkSpeeds.
    const auto found = std::lower_bound(d->pkSpeeds.begin(), d->pkSpeeds.end(), key,
                                        [](const auto& item, const Data::PkKey& k) { return item.first < k; });
    if (found != d->pkSpeeds.end() && found->first == key)
        return found->second;
    return d->noPkSpeeds;
}

VSpeed VSituation::GetTransitionSpeed(double x, VTrainCategory category) const
{
    return Current().aprinfo.GetTransitionSpeed(category, x);
}

VSpeed VSituation::GetSpeed(double x, VTrainCategory category) const
{
    return Current().aprinfo.GetSpeed(category, x);
}

VSpeeds VSituation::GetTempSpeeds(double x) const
{
    return Current().aprinfo.GetTempSpeeds(x);
}

VSpeeds VSituation::GetTempSpeedsInRange(double a, double b) const
{
    return Current().aprinfo.GetMinTempSpeeds(a, b);
}

std::set<uint16_t> VSituation::GetSpeedCategories(double a, double b) const
{
    // Collects every passenger and freight category that has a set maximum speed over a to b. The
    // set orders the category codes and drops duplicates.
    const VSpeeds speeds = Current().aprinfo.GetMaxSpeeds(a, b);
    std::set<uint16_t> result;
    for (VTrainCategory category : PASSENGER_CATEGORIES)
        if (speeds.GetSpeed(category).IsSet())
            result.insert(category);
    for (VTrainCategory category : FREIGHT_CATEGORIES)
        if (speeds.GetSpeed(category).IsSet())
            result.insert(category);
    return result;
}

bool VSituation::IsHighSpeedRange(const VInterval& interval) const
{
    // Exactly 140 does not count as high-speed; the greatest maximum speed over the interval must
    // exceed it.
    return Current().aprinfo.GetMaxSpeeds(interval.begin, interval.end).GetMaxSpeed() > 140;
}

bool VSituation::HasSpeeds() const
{
    return Current().hasSpeeds;
}

bool VSituation::HasRepairProjectSpeeds() const
{
    // True for speedStatus 4, the status that also makes GetKmDivisionIndex ignore divisions.
    return Current().aprinfo.speedStatus == 4;
}

// ------------------------------------------------------------ texts and headers

std::wstring VSituation::GetWayName() const
{
    return Current().aprinfo.wayName;
}

std::wstring VSituation::GetDirCode() const
{
    return Current().aprinfo.dirCode;
}

std::wstring VSituation::GetDirName() const
{
    return Current().aprinfo.dirName;
}

std::wstring VSituation::GetAprinfoVersionText() const
{
    const Data* const d = &Current();
    // A non-empty version from GetEkasuiVersion wins. Otherwise the compilation date is formatted
    // as two-digit day and month and a four-digit year, so day 5 of month 3 starts with 05.03.
    std::wstring version = d->aprinfo.GetEkasuiVersion();
    if (!version.empty())
        return version;
    const VTime& t = d->aprinfo.dateComp;
    return FormatText(L"%02i.%02i.%04i", {t.day, t.month, t.year});
}

VTime VSituation::GetAprinfoRideDate() const
{
    return Current().aprinfo.dateRide;
}

std::wstring VSituation::GetRoadCodeText(double x) const
{
    return Current().aprinfo.GetRoadCodeText(x);
}

std::wstring VSituation::GetRoadName(double x) const
{
    return Current().aprinfo.GetRoadName(x);
}

std::wstring VSituation::GetStationText(double x) const
{
    return Current().aprinfo.GetStationText(x, 1, true);
}

// ------------------------------------------------------------ other values at x

int32_t VSituation::GetRailType(double x) const
{
    return Current().aprinfo.GetRailType(x);
}

int32_t VSituation::GetHoleDiameter(double x) const
{
    return Current().aprinfo.GetHoleDiameter(x);
}

int32_t VSituation::GetWayClass(double x) const
{
    return Current().aprinfo.GetWayClass(x);
}

// Returns -1 outside the direction. Type 3 is reported as 0 unless the cp617 setting is on, so the
// answer depends on which options CurrentSettings() resolves to.
int32_t VSituation::GetSpalaType(double x) const
{
    const Data* const d = &Current();
    if (!d->aprinfo.IsInDirection(x))
        return -1;
    const int32_t type = d->aprinfo.GetSpalaType(x);
    if (type == 3 && !CurrentSettings().cp617)
        return 0;
    return type;
}

bool VSituation::IsCheckSection(int type, double x) const
{
    return Current().aprinfo.IsCheckSection(type, x);
}

// The a-priori data keep the mean and deviation of a control area in mo and
// sko; these are the widths the detectors ask for.
float VSituation::GetCheckSectionMoWidth(int type, double x) const
{
    return Current().aprinfo.GetCheckSectionMo(type, x);
}

float VSituation::GetCheckSectionSkoWidth(int type, double x) const
{
    return Current().aprinfo.GetCheckSectionSko(type, x);
}

// -1 selects the left side and 1 the right; any other side value gives false.
bool VSituation::IsWob(double x, int side) const
{
    const Data* const d = &Current();
    if (side == -1)
        return d->aprinfo.IsWobLeft(x);
    if (side == 1)
        return d->aprinfo.IsWobRight(x);
    return false;
}

bool VSituation::IsLongBridgeOrTunnel(double x) const
{
    const Data* const d = &Current();
    const VAprinfo& a = d->aprinfo;
    // A bridge or a tunnel counts only with a non-zero value and a length of at least 25: a bridge
    // of length 25 qualifies, one of 24.9 does not.
    return (a.GetBridgeValue(x) != 0 && a.GetBridgeLength(x) >= 25.0) ||
           (a.GetTunnelValue(x) != 0 && a.GetTunnelLength(x) >= 25.0);
}

std::wstring VSituation::GetText() const
{
    return GetVps();
}

bool VSituation::HasPointObjectNear(const VInterval&) const
{
    return false;
}

bool VSituation::HasIntervalObjectNear(const VInterval&) const
{
    return false;
}

uint8_t VSituation::GetObjectKind(double) const
{
    return 0;
}

int32_t VSituation::GetSectionCode(double) const
{
    return 0;
}

bool VSituation::IsGeometryCorrupt(const VMvParameter& frame) const
{
    // Builds a geometry-corrupt point from the point extractors in the current settings, using a
    // default side selector, and keeps only its corrupt flag.
    return CurrentSettings().points->MakeGeometryCorruptPoint(VSideSelector(), frame).corrupt;
}

bool VSituation::IsSubgrade(double x) const
{
    return Current().aprinfo.IsSubgrade(x);
}

int32_t VSituation::GetTempSpeedReasonId(double x) const
{
    return Current().aprinfo.GetTempSpeedReason(x);
}

int32_t VSituation::GetTempSpeedReasonGroup(double x) const
{
    // Maps reason ids 9 to 12 onto groups 1 to 4 in the same order; any other id gives group 0.
    switch (GetTempSpeedReasonId(x)) {
    case 9: return 1;
    case 10: return 2;
    case 11: return 3;
    case 12: return 4;
    default: return 0;
    }
}

// ---------------------------------------------------- record lists over (a, b)

std::vector<VAprinfoDivisionRecord> VSituation::SelectDivisions(double a, double b) const
{
    return SelectValid(Current().aprinfo.divisionList, a, b, false);
}

std::vector<VAprinfoSpeedRecord> VSituation::SelectSpeedRecords(double a, double b) const
{
    return SelectValid(Current().aprinfo.speedList, a, b, false);
}

std::vector<VAprinfoTempSpeedRecord> VSituation::SelectTempSpeedRecords(double a, double b) const
{
    return SelectValid(Current().aprinfo.speedTmpList, a, b, false);
}

std::vector<VAprinfoRepairRecord> VSituation::SelectRepairs(double a, double b) const
{
    // Repairs and rail types pass clip as true; the other selections in this group pass false.
    return SelectValid(Current().aprinfo.repairList, a, b, true);
}

std::vector<VAprinfoRailRecord> VSituation::SelectRailTypes(double a, double b) const
{
    return SelectValid(Current().aprinfo.railsType, a, b, true);
}

std::vector<VAprinfoPntRecord> VSituation::SelectStations(double a, double b) const
{
    return SelectValid(Current().aprinfo.pntList, a, b, false);
}

std::vector<VAprinfoTestrunRecord> VSituation::SelectTestruns(double a, double b) const
{
    return SelectValid(Current().aprinfo.testrunList, a, b, false);
}

std::vector<VAprinfoObjectDescrRecord> VSituation::SelectSubgrades(double a, double b) const
{
    return SelectValid(Current().aprinfo.subgradeList, a, b, false);
}

VAprinfoCurveSet VSituation::SelectPassportCurves(double a, double b) const
{
    const Data* const d = &Current();
    const VAprinfoCurveSet& source = d->aprinfo.crvPassport;
    // Each passport list is filtered separately over the same range, and dataSource is carried
    // over unchanged.
    VAprinfoCurveSet result;
    result.dataSource = source.dataSource;
    result.curvePlanList.records = SelectValid(source.curvePlanList, a, b, false);
    result.curveLevelList.records = SelectValid(source.curveLevelList, a, b, false);
    result.zlLevelList.records = SelectValid(source.zlLevelList, a, b, false);
    result.zlPlanList.records = SelectValid(source.zlPlanList, a, b, false);
    result.zlRichList.records = SelectValid(source.zlRichList, a, b, false);
    result.widthList.records = SelectValid(source.widthList, a, b, false);
    result.threadList.records = SelectValid(source.threadList, a, b, false);
    return result;
}

std::vector<VAprinfoWobRecord> VSituation::SelectWobLabels(double a, double b, int side) const
{
    const Data* const d = &Current();
    // Any side other than -1, including 0, selects the right-hand list, unlike IsWob, which
    // answers false for such values.
    return SelectValid(side == -1 ? d->aprinfo.wobLeftList : d->aprinfo.wobRightList, a, b, false);
}

// ------------------------------------------------- kilometres of the way

bool VSituation::IsFirstKm(int32_t km) const
{
    return Current().aprinfo.IsFirstKm(km);
}

bool VSituation::IsLastKm(int32_t km) const
{
    return Current().aprinfo.IsLastKm(km);
}

int32_t VSituation::GetLineClass(double a, double b) const
{
    // Accepts the ends in either order. Only records that overlap (lo, hi) with positive length
    // count, so a record that merely touches an end is ignored.
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    int32_t result = 0;
    for (const auto& record : Current().aprinfo.lineClassList.records) {
        // Keeps the smallest positive class among overlapping records: classes 3 and 1 give 1, and
        // no positive class gives 0.
        if (record.base < hi && record.end > lo && record.value_line_class > 0 &&
            (result == 0 || record.value_line_class < result))
            result = record.value_line_class;
    }
    return result;
}

bool VSituation::HasAprinfo() const
{
    return Current().aprinfo.isLoaded;
}

bool VSituation::FindExclusion(double) const
{
    return false;
}

std::wstring VSituation::GetRepairProjectName() const
{
    return Current().aprinfo.repairProject.name;
}

VTime VSituation::GetRepairProjectDate() const
{
    return Current().aprinfo.repairProject.startDate;
}

uint32_t VSituation::GetFrameTime(const VMvImportedParameter& frame) const
{
    // Used only while no ride settings are installed and the detection options singleton is not
    // initialized.
    static const VDetectOptions defaults;
    // Current wall-clock seconds, cut to 32 bits, handed to SelectFrameTimeFrom.
    const auto now = static_cast<uint32_t>(std::time(nullptr));
    // Before any options are loaded the frame times follow the defaults.
    const VFrameTimeSource source =
        rideSettings_.load(std::memory_order_acquire) == nullptr && !VSingleton<VDetectOptions>::IsInitialized()
            ? GetFrameTimeSource(defaults)
            : CurrentSettings().time;
    const double start = GetStartGpsTime();
    // The start-time callback always yields a value: the start GPS time captured by value.
    return SelectFrameTimeFrom(frame, source, [start] { return std::optional<double>(start); }, now, [&](double seconds) {
        // The relaxed load skips the exchange once the flag is set. The exchange lets only the
        // thread that flips the flag log, so an unusable GPS frame time is logged once until
        // SetRideOptions clears the flag.
        if (!frameTimeReported_.load(std::memory_order_relaxed) && !frameTimeReported_.exchange(true))
            LogUnusableGpsFrameTime(frame, seconds);
    });
}
