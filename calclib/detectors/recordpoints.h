#pragma once

// The frame facts a deviation record copies from the points of its run: the
// counters and positions of its extreme (own), first and last points; and a
// record under construction, open to its maker, whose members then move
// into the record's class.

#include <cstdint>

#include "baselib/point.h"
#include "calclib/oversteps/overstep.h"

// Counter, PPR codes, position and time of the record's own point.
inline void SetExtremePoint(VOverstepData& d, const VPoint& p)
{
    d.dpp = p.counter;
    d.pprFrameCode = p.pprFrameCode;
    d.pprFileCode = p.pprFileCode;
    d.latitude = p.latitude;
    d.longitude = p.longitude;
    d.altitude = p.altitude;
    d.time = p.time;
}

// Counter and position of the first (last) point.
inline void SetBeginPoint(VOverstepData& d, const VPoint& p)
{
    d.startDpp = p.counter;
    d.startLatitude = p.latitude;
    d.startLongitude = p.longitude;
    d.startAltitude = p.altitude;
}

inline void SetEndPoint(VOverstepData& d, const VPoint& p)
{
    d.endDpp = p.counter;
    d.endLatitude = p.latitude;
    d.endLongitude = p.longitude;
    d.endAltitude = p.altitude;
}

// A record under construction (the wave, level and curve makers share it).
class VRecordBuilder : public VBasicOverstep {
public:
    VRecordBuilder() = default;
    explicit VRecordBuilder(VOverstepData data) : VBasicOverstep(std::move(data)) {}
    VOverstepData& Data() { return data_; }
    VSpeeds& Restriction() { return data_.restrictedSpeeds; }
    void SetTypeBits(uint32_t bits) { data_.type |= bits; }
    void SetCloseToUpper(bool value) { data_.closeToUpper = value; }
    void SetCloseToUnsafe(bool value) { data_.closeToUnsafe = value; }
    // The data to move into the record class.
    VOverstepData TakeData() { return std::move(data_); }
};
