/*
 * Builds and keeps lists of coordinate markers. Markers enter a VMarkerList through Add, which
 * drops kinds the detect options disable and any marker that Matches one already held, so the
 * first one added wins. The passport and database loaders feed Add and then sort by coordinate.
 * LoadKeys reads a keyed tree back without that filter, under the per-thread record budget. Marker
 * identities come from whole arc-seconds (GNSS) or from angle × 10000 (curve ends), and GetText
 * and Dump turn markers into text.
 */
#include "calclib/aprinfo/markerlist.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <map>

#include "baselib/datatree.h"
#include "baselib/mathlib.h"
#include "baselib/singleton.h"
#include "baselib/strlib.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/keyedbudget.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/mvdebug.h"
#include "dblib/dblib.h"

bool IsMarkerKindEnabled(int32_t type, const VDetectOptions& options)
{
    switch (type) {
    case MARKER_KM:
    case MARKER_CURVE_BEGIN:
    case MARKER_CURVE_END: return true;
    case MARKER_RFID: return options.UseCoordCorrectionRfid();
    case MARKER_LATITUDE:
    case MARKER_LONGITUDE:
    case MARKER_GNSS: return options.UseCoordCorrectionGps();
    default: return false;
    }
}

namespace {

// Whole seconds of arc of |angle| (radians): degrees, minutes of the
// fraction, seconds of what remains, each truncated.
int64_t WholeArcSeconds(double angle)
{
    // For 0.5 rad: 28.6479° gives d = 28; minutes 38.873 gives m = 38; seconds trunc(52.40) = 52.
    // The result is 28·3600 + 38·60 + 52 = 103132. fabs drops the sign, so north and south (or
    // east and west) give the same value.
    const double degrees = std::fabs(angle) * 180.0 / MATH_PI;
    const double d = std::floor(degrees);
    const double minutes = (degrees - d) * 60.0;
    const double m = std::floor(minutes);
    const double s = std::trunc((minutes - m) * 60.0);
    return static_cast<int64_t>(d) * 3600 + static_cast<int64_t>(m) * 60 + static_cast<int64_t>(s);
}

// The narrow text is widened byte by byte. snprintf cuts the output at 63 characters.
std::wstring Printf(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

// The id is printed as unsigned, so a negative id shows as its two's complement: -1 gives
// "ffffffffffffffff".
std::wstring Hex(int64_t id)
{
    char text[32];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(id));
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

const std::wstring kPassportSource = L"паспорт";
const std::wstring kDatabaseSource = L"факт";

}  // namespace

// Latitude is at most 648000 seconds, so shifting it left by 32 cannot lose bits. Longitude is
// masked to the low half so it cannot spill into the latitude bits.
int64_t MakeGnssMarkerId(double latitude, double longitude)
{
    const uint64_t lat = static_cast<uint64_t>(WholeArcSeconds(latitude));
    const uint64_t lon = static_cast<uint64_t>(WholeArcSeconds(longitude)) & 0xFFFFFFFFull;
    return static_cast<int64_t>((lat << 32) | lon);
}

// 0.12345678 rad gives 1234.5678, which rounds to 1235. A negative turning angle gives a negative
// id, and Matches tests that sign.
int64_t AngleToMarkerId(double angle)
{
    return static_cast<int64_t>(std::llround(angle * 10000.0));
}

// Codes 6 to 8 share one name. An unknown code gets a reference to a static empty string, so the
// returned reference stays valid.
const std::wstring& MarkKindNames(int32_t type)
{
    static const std::map<int32_t, std::wstring> names = {
        {0, L""},     {1, L"Км"},     {2, L"НК"},   {3, L"КК"},   {4, L"Стр"},
        {5, L"RFID"}, {6, L"ГНСС"},   {7, L"ГНСС"}, {8, L"ГНСС"},
    };
    static const std::wstring none;
    const auto it = names.find(type);
    return it == names.end() ? none : it->second;
}

bool VMarker::Matches(const VMarker& other) const
{
    if (type != other.type)
        return false;
    switch (type) {
    case MARKER_KM:
    case MARKER_RFID: return id == other.id;
    case MARKER_CURVE_BEGIN:
    case MARKER_CURVE_END: {
        // Both thresholds are read from their singletons on every call.
        const double angleDifference = MARKER_ANGLE_DIFFERENCE::Instance().value;
        const double distance = MARKER_IDENTIFICATION_DISTANCE::Instance().value;
        // The sign test keeps opposite turns of the same size apart, whatever the percent test
        // gives.
        return PercentDiffOfMean(static_cast<double>(other.id), static_cast<double>(id)) < angleDifference &&
               (id < 0) == (other.id < 0) && std::fabs(abscoord - other.abscoord) < distance;
    }
    case MARKER_LATITUDE:
    case MARKER_LONGITUDE:
    case MARKER_GNSS:
        // Equal ids mean the same whole-second cell. The distance test also rejects two markers of
        // one cell that lie 30 or more apart.
        return id == other.id && GetGeoDistance(other.latitude, other.longitude, latitude, longitude) < 30.0;
    default: return false;
    }
}

std::wstring VMarker::GetText() const
{
    // The coordinate is rounded to whole metres. latitude and longitude are converted from radians
    // to degrees for display.
    const std::wstring tail = L" с координатой " + Printf("%0.0f", abscoord) + L" м";
    const std::wstring geo = L" [" + Printf("%f", latitude * 180.0 / MATH_PI) + L" " +
                             Printf("%f", longitude * 180.0 / MATH_PI) + L"]";
    switch (type) {
    case MARKER_KM: return L"км столб 0x" + Hex(id) + tail;
    case MARKER_CURVE_BEGIN: return L"начало кривой 0x" + Hex(id) + tail;
    case MARKER_CURVE_END: return L"конец кривой 0x" + Hex(id) + tail;
    // A switch shows neither its id nor its coordinate.
    case MARKER_SWITCH: return L"стрелка";
    case MARKER_RFID: return L"Метка RFID 0x" + Hex(id) + tail;
    case MARKER_LATITUDE: return L"Широта 0x" + Hex(id) + tail + geo;
    case MARKER_LONGITUDE: return L"Долгота 0x" + Hex(id) + tail + geo;
    case MARKER_GNSS: return L"ГНСС 0x" + Hex(id) + tail + geo;
    default: return std::wstring();
    }
}

// Eight keys are written for each marker; record_io's budget depends on each record writing at
// least one key.
void VMarker::SaveKeys(VDataTree& tree, const std::wstring& prefix) const
{
    tree.SetInt64(VDataTree::MakeFieldKey(prefix, L"index"), index);
    tree.SetDouble(VDataTree::MakeFieldKey(prefix, L"abscoord"), abscoord);
    tree.SetInt64(VDataTree::MakeFieldKey(prefix, L"id"), id);
    tree.SetInt64(VDataTree::MakeFieldKey(prefix, L"type"), type);
    tree.SetDouble(VDataTree::MakeFieldKey(prefix, L"latitude"), latitude);
    tree.SetDouble(VDataTree::MakeFieldKey(prefix, L"longitude"), longitude);
    tree.SetTime(VDataTree::MakeFieldKey(prefix, L"timestamp"), timestamp);
    tree.SetString(VDataTree::MakeFieldKey(prefix, L"source"), source);
}

void VMarker::LoadKeys(const VDataTree& tree, const std::wstring& prefix)
{
    index = tree.GetInt64(VDataTree::MakeFieldKey(prefix, L"index"), 0);
    abscoord = tree.GetDouble(VDataTree::MakeFieldKey(prefix, L"abscoord"), 0.0);
    id = tree.GetInt64(VDataTree::MakeFieldKey(prefix, L"id"), 0);
    // Narrowed to int32. Since LoadKeys does not filter by kind, codes that are not kinds are kept
    // as they are.
    type = static_cast<int32_t>(tree.GetInt64(VDataTree::MakeFieldKey(prefix, L"type"), 0));
    latitude = tree.GetDouble(VDataTree::MakeFieldKey(prefix, L"latitude"), 0.0);
    longitude = tree.GetDouble(VDataTree::MakeFieldKey(prefix, L"longitude"), 0.0);
    timestamp = tree.GetTime(VDataTree::MakeFieldKey(prefix, L"timestamp"));
    source = tree.GetString(VDataTree::MakeFieldKey(prefix, L"source"), std::wstring());
}

// A linear scan for each Add, so filling a list of n markers costs O(n²) comparisons. A later
// duplicate is rejected, not merged.
bool VMarkerList::Add(const VMarker& marker, const VDetectOptions& options)
{
    if (!IsMarkerKindEnabled(marker.type, options))
        return false;
    for (const VMarker& existing : markers)
        if (existing.Matches(marker))
            return false;
    markers.push_back(marker);
    return true;
}

void VMarkerList::SortByCoord()
{
    // stable_sort keeps markers with equal coordinates in the order they were added.
    std::stable_sort(markers.begin(), markers.end(),
                     [](const VMarker& a, const VMarker& b) { return a.abscoord < b.abscoord; });
}

bool VMarkerList::LoadFromPassport(const VAprinfo& aprinfo)
{
    // The options are taken once from the current snapshot and used for every Add of this load.
    return LoadFromPassport(aprinfo, *VSingleton<VDetectOptions>::Snapshot());
}

bool VMarkerList::LoadFromPassport(const VAprinfo& aprinfo, const VDetectOptions& options)
{
    // Every passport marker gets this one time value.
    const VTime now;
    // A kilometre post's id is its kilometre number, and its coordinate is the kilometre's base.
    for (const VAprinfoKmRecord& km : aprinfo.kmList.records)
        Add(VMarker(-1, km.base, km.km, MARKER_KM, 0.0, 0.0, now, kPassportSource), options);
    for (const VAprinfoPlanCurve& curve : aprinfo.crvPassport.curvePlanList.records) {
        // The passport angle is in degrees; for example 10° becomes 0.174533 rad, which gives id
        // 1745. Both ends of a curve share the id but differ in kind.
        const int64_t id = AngleToMarkerId(curve.angle * MATH_PI / 180.0);
        Add(VMarker(-1, curve.base, id, MARKER_CURVE_BEGIN, 0.0, 0.0, now, kPassportSource), options);
        Add(VMarker(-1, curve.end, id, MARKER_CURVE_END, 0.0, 0.0, now, kPassportSource), options);
    }
    for (const VAprinfoRFID& label : aprinfo.rfidList.records) {
        // The tag code is written in hexadecimal; a text that is no number
        // gives 0.
        wchar_t* end = nullptr;
        const unsigned long long code = std::wcstoull(label.name.c_str(), &end, 16);
        // wcstoull reads hex digits up to the first non-hex character: "1A2B" gives 6699 and "1Fg"
        // gives 31. A text with no leading hex digit leaves end at the start, so the id is 0.
        const int64_t id = end == label.name.c_str() ? 0 : static_cast<int64_t>(code);
        Add(VMarker(-1, label.coord, id, MARKER_RFID, 0.0, 0.0, now, kPassportSource), options);
    }
    // k counts every GNSS label, rejected ones included, so index is the label's position in
    // gnssList.
    int64_t k = 0;
    for (const VAprinfoGNSSLabel& label : aprinfo.gnssList.records) {
        const double lat = label.latitude * MATH_PI / 180.0;
        const double lon = label.longitude * MATH_PI / 180.0;
        Add(VMarker(k, label.coord, MakeGnssMarkerId(lat, lon), MARKER_GNSS, lat, lon, now, kPassportSource),
            options);
        ++k;
    }
    SortByCoord();
    loaded = true;
    return true;
}

bool VMarkerList::LoadFromDatabase(VIBDatabase& database, const std::wstring& dirCode, const std::wstring& wayCode)
{
    return LoadFromDatabase(database, dirCode, wayCode, *VSingleton<VDetectOptions>::Snapshot());
}

bool VMarkerList::LoadFromDatabase(VIBDatabase& database, const std::wstring& dirCode, const std::wstring& wayCode,
                                   const VDetectOptions& options)
{
    // The codes come from the ride description and are bound, never pasted
    // into the statement.
    static const char* const sql =
        "SELECT a.ABSCOORD, a.IDENT_OBJECT, m.WAY_MARKER_TYPE, a.LATITUDE, a.LONGITUDE, t.DATE_TRAIL "
        "FROM MSR_WAY_MARKER a "
        "inner join ENU_MARKER_TYPE m on m.ID=a.ENU_MARKER_TYPE_ID "
        "inner join msr_trail t on t.id=a.MSR_TRAIL_ID "
        "inner join adm_way w on w.id=t.ADM_WAY_ID "
        "inner join ADM_DIRECTION d on d.ID=w.ADM_DIRECTION_ID "
        "where t.reference_file=1 and d.CODE=? and w.CODE=? "
        "order by t.DATE_TRAIL descending, abscoord";
    // Values are bound in placeholder order: the direction code, then the way code.
    VIBParameters parameters;
    parameters.AddString(dirCode).AddString(wayCode);
    VIBDataHandlerParameter rows;
    VIBTransaction transaction;
    database.StartTransaction(transaction);
    // On any exception the transaction is rolled back and the exception is passed on. The rows are
    // used only after the commit succeeds.
    try {
        database.ExecuteStatement(transaction, sql, rows, parameters);
        database.CommitTransaction(transaction);
    } catch (...) {
        database.RollbackAfterFailure(transaction);
        throw;
    }
    // Field indexes follow the SELECT order: 0 coordinate, 1 object identity, 2 kind, 3 latitude,
    // 4 longitude, 5 ride date.
    for (uint64_t row = 0; row < rows.GetRowCount(); ++row) {
        const VMarker marker(-1, rows.GetField(row, 0).GetDouble(), rows.GetField(row, 1).GetInteger(),
                             static_cast<int32_t>(rows.GetField(row, 2).GetInteger()),
                             rows.GetField(row, 3).GetDouble(), rows.GetField(row, 4).GetDouble(),
                             VTime(rows.GetField(row, 5).GetDateTime()), kDatabaseSource);
        // Rows come newest ride first, so a matching marker from an older ride is the one Add
        // rejects.
        Add(marker, options);
    }
    SortByCoord();
    loaded = true;
    return true;
}

bool VMarkerList::SaveKeys(VDataTree& tree, const std::wstring& prefix) const
{
    tree.SetInt64(VDataTree::MakeFieldKey(prefix, L"recCount"), static_cast<int64_t>(markers.size()));
    for (size_t i = 0; i < markers.size(); ++i)
        markers[i].SaveKeys(tree, VDataTree::MakeListKey(prefix, i, std::wstring()));
    return true;
}

bool VMarkerList::LoadKeys(const VDataTree& tree, const std::wstring& prefix)
{
    // The list and the loaded flag are reset before reading, so earlier contents never mix in.
    Clear();
    // Every marker has keys of its own, so a count beyond the tree's entries
    // is damage, not markers (keyedbudget.h).
    const record_io::KeyedLoadScope scope(tree);
    // A recCount of 1000 in a tree of 50 entries reads at most 50 markers. A negative count reads
    // none.
    const uint64_t count = record_io::TakeKeyedItems(tree.GetInt64(VDataTree::MakeFieldKey(prefix, L"recCount"), 0), tree);
    for (uint64_t i = 0; i < count; ++i) {
        VMarker marker;
        // Keys missing under this prefix give a default marker instead of an error.
        marker.LoadKeys(tree, VDataTree::MakeListKey(prefix, i, std::wstring()));
        markers.push_back(std::move(marker));
    }
    loaded = true;
    return true;
}

void VMarkerList::Dump(VUtf8TextBuffer& buffer) const
{
    for (const VMarker& marker : markers) {
        buffer << marker.GetText() << L" " << FormatTimeRuW(marker.timestamp, 2);
        buffer.WriteNewLines(1);
    }
}
