#pragma once

// Impulse irregularities of the running surface (short dips and bumps at
// welds and joints) of a recorded ride: the limit table by base and speed,
// the condition, the record, the per-rail lists of the 1.0 m base and the
// per-kilometre statistics of the short irregularities (RAIL_JAGGY_KM_LIST).
//
// Errors: a bool; a list whose source is not there is not loaded (a list
// without its source must not claim that the rail has no irregularities).
// An option that is no number throws (the data set's load turns it into the
// code's failure).

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "baselib/interval.h"
#include "baselib/speeds.h"
#include "calclib/geometry/overstepcondition.h"
#include "calclib/oversteps/overstep_classes.h"

class VAprinfo;
class VDataSet;
class VExcess;

// One row of the limit table: the open band of values {lower, upper} of a
// base (decimetres) over a speed range (km/h, both ends inclusive).
struct VImpulseLimitRow {
    double lower;
    double upper;
    int32_t lowestSpeed;
    int32_t highestSpeed;
    int32_t base;
};

// The fifteen rows, speed band by speed band, bases 2, 7 and 15 in each.
extern const std::array<VImpulseLimitRow, 15> kImpulseLimits;

// The band of the first row of the base whose speed range holds the speed;
// {0, 0}, both ends open, when none does (a speed not set matches none).
VInterval GetImpulseLimits(int32_t base, const VSpeed& speed);

// The 1.0 m base exceeds the threshold IMPULSE_THRESHOLD10 (given); any
// other base the upper bound of its band at the speed.
class VImpulseCondition : public VOverstepCondition {
public:
    VImpulseCondition(int32_t base, const VSpeed& speed, double threshold10);
    bool Check(double value, double extent) const override;

private:
    double limit_;
};

// The record of a run on the rail of the side: ends, counters and positions
// of its middle, first and last point, the middle as its coordinate, the
// maximum (to hundredths) as its value, the whole-metre length (at least 1),
// the speeds at the rounded coordinate, the threshold (base 10) or the band's
// upper bound at the greatest of those speeds as its norm; "свар.ст." at a
// welded joint.
std::shared_ptr<VImpulseOverstep> MakeImpulseOverstep(const VExcess& run, int32_t side, bool welded, int32_t base,
                                                      const VAprinfo& aprinfo, double threshold10);

// One impulse list (IMPULSE_LEFT_OVERSTEP02 .. IMPULSE_RIGHT_OVERSTEP15).
// Only the 1.0 m lists are computed; the others are loaded and empty.
class VImpulseOverstepList {
public:
    VImpulseOverstepList(int32_t side, int32_t base) : side_(side), base_(base) {}

    // Runs of the 1.0 m source of the side (rounded to tenths) above the
    // threshold, off declared side tracks; kept when not on a switch and
    // either near no joint or near a welded one of this rail. False, not
    // loaded, when the source is not there.
    bool Load(VDataSet& ds);

    bool IsLoaded() const { return loaded_; }
    const std::deque<VOverstepPtr>& GetOversteps() const { return oversteps_; }

private:
    bool loaded_ = false;
    int32_t side_;
    int32_t base_;
    std::deque<VOverstepPtr> oversteps_;
};

// The statistics of one band of one rail over a kilometre: of the values
// strictly inside the band of the base at the local speed, the largest,
// the mean, the standard deviation and their share of the kilometre's
// points (all 0 when there is none).
struct VJaggyBand {
    double max = 0;
    double mean = 0;
    double sko = 0;
    double share = 0;
    int32_t base = 0;
    int32_t side = 0;
};

struct VJaggyKm {
    std::wstring name;
    double begin = 0;
    double end = 0;
    std::deque<VJaggyBand> bands;
};

class VJaggyKmList {
public:
    // The kilometres of the ride, each with its six bands (0.2, 0.7 and
    // 1.5 m of the left rail, then of the right); points on switches, near
    // joints and on declared side tracks are left out. False, not loaded,
    // without the coordinates or one of the six sources.
    bool Load(VDataSet& ds);

    bool IsLoaded() const { return loaded_; }
    const std::deque<VJaggyKm>& GetKms() const { return kms_; }

private:
    bool loaded_ = false;
    std::deque<VJaggyKm> kms_;
};
