/*
 * Builds the coordinate markers of a recorded ride from its data set. LoadFromDataSet makes one
 * RideMarkers over the list, the data set and both option sets, then runs its four passes in a
 * fixed order: curves, kilometre posts, sleeper tags and degree crossings. Every marker goes to
 * the list with the detect options. The passes share the absolute coordinate, its frame count, the
 * ride time and the position source. That source is chosen once, in the constructor, and every
 * marker's latitude and longitude is read from it.
 */
#include "calclib/intake/markerdataset.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "baselib/log.h"
#include "baselib/mathlib.h"
#include "baselib/singleton.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/markerlist.h"
#include "calclib/geometry/curvefinder.h"
#include "calclib/geometry/datasetaccess.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "vztlib/paramtypes.h"

namespace {

const std::wstring kRideSource = L"измерения";
// The curve finder's threshold of the curvature (mm of versine).
constexpr double kCurveThreshold = 1.0;

// With None, At gives zero latitude and longitude for every marker, and GnssPoints adds nothing.
enum class GeoSource { None, Gps, Bins };

struct Position {
    double latitude = 0.0;
    double longitude = 0.0;
};

class RideMarkers {
public:
    RideMarkers(VMarkerList& list, VDataSetAccess& dataSet, const VDetectOptions& detectOptions,
                const VCalcOptions& calcOptions)
        : list_(list), ds_(dataSet), detect_(detectOptions), calc_(calcOptions), abs_(dataSet.GetAbsCoord()),
          n_(abs_.GetCount()), time_(dataSet.GetRideTime())
    {
        // A source is taken only when both of its parameters load; GPS is tried for that value
        // first. Any other option value, or a failed load, leaves None.
        const VOption& source = detect_.GetOption(L"COORDINATES_CORRECTION_SOURCE");
        if (source.IsValue(L"GPS") && ds_.Load(GPS_LATITUDE) && ds_.Load(GPS_LONGITUDE))
            geo_ = GeoSource::Gps;
        else if (source.IsValue(L"БИНС") && ds_.Load(LATITUDE) && ds_.Load(LONGITUDE))
            geo_ = GeoSource::Bins;
    }

    void Curves();
    void KilometrePosts();
    void RfidTags();
    void GnssPoints();

private:
    // The position of frame k from the chosen source; GPS positions are read as double parameters,
    // the other source through GetParameter.
    Position At(uint64_t k)
    {
        switch (geo_) {
        case GeoSource::Gps:
            return {ds_.GetDoubleParameter(GPS_LATITUDE).GetItem(k), ds_.GetDoubleParameter(GPS_LONGITUDE).GetItem(k)};
        case GeoSource::Bins:
            return {ds_.GetParameter(LATITUDE).GetItem(k), ds_.GetParameter(LONGITUDE).GetItem(k)};
        default: return {};
        }
    }
    // The marker's index and coordinate may differ from the frame whose position it takes: a
    // kilometre post is placed at FindIndex of its coordinate but located at the operator's mark.
    void Add(uint64_t index, double x, int64_t id, int32_t type, uint64_t frame)
    {
        const Position p = At(frame);
        list_.Add(VMarker(static_cast<int64_t>(index), x, id, type, p.latitude, p.longitude, time_, kRideSource),
                  detect_);
    }
    // The first kilometre after km with a positive length, looked for no
    // further than one past the table's highest number: on a way whose
    // numbers fall there is none.
    std::optional<int> NextKilometre(int km) const;

    VMarkerList& list_;
    VDataSetAccess& ds_;
    const VDetectOptions& detect_;
    const VCalcOptions& calc_;
    const VAbsCoordData& abs_;
    // The number of absolute coordinates; every frame index from marks, tags or curves is checked
    // against it before use.
    uint64_t n_;
    VTime time_;
    GeoSource geo_ = GeoSource::None;
};

void RideMarkers::Curves()
{
    if (!ds_.Load(CURV) || !ds_.Load(KURS))
        return;
    const VParameter& curv = ds_.GetParameter(CURV);
    const VParameter& kurs = ds_.GetParameter(KURS);
    const VAprinfo& aprinfo = ds_.GetAprinfo();
    const double minLength = calc_.GetOption(L"MIN_CURVE_LENGTH").GetDouble();
    // Bounded by the shortest of the three series, so that every index below count is valid in
    // each of them.
    const uint64_t count = std::min({n_, curv.GetCount(), kurs.GetCount()});
    VFindCurve finder(kCurveThreshold);
    for (uint64_t i = 0; i < count; ++i) {
        finder.Put(VPoint(abs_.GetItem(i), curv.GetItem(i)));
        // The finder is not flushed at the end: a curve still open at the
        // last frame has no end to bind.
        for (; finder.Ready(); finder.Pop()) {
            const std::deque<VPoint>& points = finder.Front().points;
            if (points.empty())
                continue;
            const double begin = points.front().coord;
            const double end = points.back().coord;
            const uint64_t f = abs_.FindIndex(begin, false);
            const uint64_t g = abs_.FindIndex(end, false);
            // A curve end at or past count is skipped without a marker.
            if (f >= count || g >= count)
                continue;
            double sum = 0.0;
            uint64_t valid = 0;
            for (const VPoint& p : points)
                if (!p.corrupt) {
                    sum += p.value;
                    ++valid;
                }
            // The sign of the mean uncorrupted curvature gives the turn direction, and dK gives
            // its size. For example, a mean of -3 with dK 0.1 makes the id from -0.1. When every
            // point is corrupt the mean is 0, and the id is negative.
            const double mean = valid > 0 ? sum / static_cast<double>(valid) : 0.0;
            const double dK = std::fabs(static_cast<double>(kurs.GetItem(g)) - kurs.GetItem(f));
            const int64_t id = AngleToMarkerId((mean > 0 ? 1.0 : -1.0) * dK);
            // The minimum angle is truncated to whole minutes. A curve gets its two markers only
            // when both its course change and its length exceed their thresholds.
            const int minutes = static_cast<int>(std::trunc(calc_.GetMinCurveAngle(aprinfo.HasSpeedsInRange(begin, end))));
            const double minAngle = VAngle(0, minutes, 0).GetRadians();
            if (dK > minAngle && std::fabs(end - begin) > minLength) {
                Add(f, begin, id, MARKER_CURVE_BEGIN, f);
                Add(g, end, id, MARKER_CURVE_END, g);
            }
        }
    }
}

std::optional<int> RideMarkers::NextKilometre(int km) const
{
    const VAprinfo& aprinfo = ds_.GetAprinfo();
    // For km 12 with a highest table number of 15, kilometres 13 to 16 are tried in turn.
    int highest = km;
    for (const VAprinfoKmRecord& record : aprinfo.kmList.records)
        highest = std::max(highest, record.km);
    for (int next = km + 1; next <= highest + 1; ++next)
        if (aprinfo.GetKmLength(next) > 0)
            return next;
    return std::nullopt;
}

void RideMarkers::KilometrePosts()
{
    if (!ds_.Load(OP_MARKS))
        return;
    const VAprinfo& aprinfo = ds_.GetAprinfo();
    for (const VOpMark& mark : ds_.GetOpMarks().GetItems()) {
        // Only marks with flag 6 are taken, and only when they fall within the ride's frames.
        if (!mark.flags[6] || mark.index >= n_)
            continue;
        const double x = abs_.GetItem(mark.index);
        const VWayCoord wc = aprinfo.GetRealCoord(x);
        const std::optional<int> next = NextKilometre(wc.km);
        if (!next) {
            VLogStream(VLOG_DEBUG) << L"Маркер км столба в точке " << x << L" м: нет следующего километра после "
                                   << wc.km << L" км - метка пропущена";
            continue;
        }
        const double a = aprinfo.GetAbsCoord(VWayCoord(wc.km, 0.0f), false);
        const double b = aprinfo.GetAbsCoord(VWayCoord(*next, 0.0f), false);
        // a and b are the starts of the current and the next kilometre. With x 1000, a 200 and b
        // 1150, b is nearer (150 m against 800 m), so the next kilometre's number is used. When
        // both starts are more than 500 m away, the mark is dropped.
        if (std::fabs(a - x) > 500 && std::fabs(b - x) > 500)
            continue;
        const int km = std::fabs(a - x) < std::fabs(b - x) ? wc.km : *next;
        Add(abs_.FindIndex(x, false), x, km, MARKER_KM, mark.index);
    }
}

void RideMarkers::RfidTags()
{
    for (const VRfidEntry& entry : ds_.GetRfidList()) {
        // Tags outside the ride's frames are skipped; the tag's code becomes the marker id.
        if (entry.index >= n_)
            continue;
        const double x = abs_.GetItem(entry.index);
        Add(abs_.FindIndex(x, false), x, entry.code, MARKER_RFID, entry.index);
    }
}

void RideMarkers::GnssPoints()
{
    if (geo_ == GeoSource::None)
        return;
    const bool hasSpeed = geo_ == GeoSource::Gps && ds_.Load(SPEED);
    const int direction = ds_.GetMoveDirection();
    double lastLat = 0.0, lastLon = 0.0;
    for (uint64_t i = 0; i < n_; ++i) {
        const Position p = At(i);
        // Radians are converted to whole degrees of the absolute value. A marker is made when
        // either degree changes from the previous frame, so frame 0 never gets one.
        const double lat = std::floor(std::fabs(p.latitude) * 180.0 / MATH_PI);
        const double lon = std::floor(std::fabs(p.longitude) * 180.0 / MATH_PI);
        const bool crossed = i > 0 && (lat != lastLat || lon != lastLon);
        lastLat = lat;
        lastLon = lon;
        if (!crossed)
            continue;
        double x = abs_.GetItem(i);
        if (geo_ == GeoSource::Gps) {
            // The receiver reports its position late, more so the faster the
            // car runs.
            const double v = hasSpeed && i < ds_.GetParameter(SPEED).GetCount() ? ds_.GetParameter(SPEED).GetItem(i) : 0.0;
            // The lag is linear in the speed's magnitude: 1.5 at 50 and 1.8 at 70, extended past
            // both ends. At v 60 with direction 1, the lag is 1.65 and x drops by 99. Without a
            // speed, v is 0 and x is not moved.
            const double lag = 1.5 + (std::fabs(v) - 50.0) * (1.8 - 1.5) / (70.0 - 50.0);
            x -= lag * v * direction;
        }
        list_.Add(VMarker(static_cast<int64_t>(i), x, MakeGnssMarkerId(p.latitude, p.longitude), MARKER_GNSS,
                          p.latitude, p.longitude, time_, kRideSource),
                  detect_);
    }
}

}  // namespace

bool LoadFromDataSet(VMarkerList& list, VDataSetAccess& dataSet)
{
    return LoadFromDataSet(list, dataSet, *VSingleton<VDetectOptions>::Snapshot(),
                           *VSingleton<VCalcOptions>::Snapshot());
}

bool LoadFromDataSet(VMarkerList& list, VDataSetAccess& dataSet, const VDetectOptions& detectOptions,
                     const VCalcOptions& calcOptions)
{
    // A loaded list returns true untouched, so repeated calls never add duplicate markers.
    if (list.loaded)
        return true;
    RideMarkers ride(list, dataSet, detectOptions, calcOptions);
    ride.Curves();
    ride.KilometrePosts();
    ride.RfidTags();
    ride.GnssPoints();
    // The passes add markers grouped by kind, so the list is sorted by coordinate only once all
    // four have run.
    list.SortByCoord();
    list.loaded = true;
    return true;
}
