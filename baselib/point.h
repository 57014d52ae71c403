#pragma once

#include <cmath>
#include <cstdint>
#include <deque>

#include "baselib/mathlib.h"

// One sample of a point stream: a value of one parameter at one coordinate,
// its validity flags, and frame data that travels along with it.
struct VPoint {
    double coord = 0;        // absolute coordinate, metres
    double value = 0;        // in the parameter's own unit
    bool corrupt = false;    // the value is unreliable
    bool sideTrack = false;  // the frame carries the side-track mark
    int32_t counter = 0;     // distance-sensor count
    int32_t pprFrameCode = 0;
    int32_t pprFileCode = 0;
    double latitude = 0;     // radians
    double longitude = 0;    // radians
    double altitude = 0;     // metres
    double time = 0;         // seconds since 1970

    VPoint() = default;
    VPoint(double coord, double value) : coord(coord), value(value) {}
    VPoint(double coord, double value, bool corrupt) : coord(coord), value(value), corrupt(corrupt) {}
    VPoint(double coord, double value, bool corrupt, bool sideTrack, int32_t counter, int32_t pprFrameCode,
           int32_t pprFileCode, double latitude, double longitude, double altitude, double time)
        : coord(coord), value(value), corrupt(corrupt), sideTrack(sideTrack), counter(counter),
          pprFrameCode(pprFrameCode), pprFileCode(pprFileCode), latitude(latitude), longitude(longitude),
          altitude(altitude), time(time)
    {
    }

    double& GetValue() { return value; }
    const double& GetValue() const { return value; }
    bool& GetCorrupt() { return corrupt; }
    const bool& GetCorrupt() const { return corrupt; }
    bool& GetSideTrackFlag() { return sideTrack; }
    const bool& GetSideTrackFlag() const { return sideTrack; }
    int32_t GetCounter() const { return counter; }
    int32_t GetPprFrameCode() const { return pprFrameCode; }
    int32_t GetPprFileCode() const { return pprFileCode; }
    double GetLatitude() const { return latitude; }
    double GetLongitude() const { return longitude; }
    double GetAltitude() const { return altitude; }
    double GetTime() const { return time; }
    // Neither flag set.
    bool IsValid() const { return !corrupt && !sideTrack; }
    // x = coordinate, y = value.
    point_t GetPoint() const { return point_t(coord, value); }
};

// The distance between the coordinates of two points.
inline double GetPointDistance(const VPoint& a, const VPoint& b)
{
    return std::fabs(a.coord - b.coord);
}

// Inserts the points of a non-empty source into the target, keeping their
// order: after the target's last point when the source ascends, otherwise in
// front of its first point. An empty source changes nothing.
inline void AppendPointsAscending(std::deque<VPoint>& target, const std::deque<VPoint>& source)
{
    if (source.empty())
        return;
    if (source.back().coord > source.front().coord)
        target.insert(target.end(), source.begin(), source.end());
    else
        target.insert(target.begin(), source.begin(), source.end());
}
