#pragma once

// What the pit, alignment and distortion families ask of the track situation
// beyond the reading roles every deviation record uses: the working zero
// lines around a wave, the switch parts near a pit, welded rail, expansion
// devices and the date of the a-priori data. A detector takes this role (and
// the common one) in its constructor; the ride hands it the adapter over its
// situation, a test a fake.
//
// Coordinates are absolute, in metres; sides -1 left, 1 right, 0 none.

#include <cstdint>
#include <memory>
#include <utility>

#include "baselib/interval.h"
#include "baselib/mathlib.h"
#include "baselib/vtime.h"

class VSituation;

class VWaveSituation {
public:
    virtual ~VWaveSituation() = default;

    // The segment of the working plan (level) zero line that holds x, and the
    // number of its break points in the interval.
    virtual line_t GetPlanZeroLineSegment(double x) const = 0;
    virtual int64_t CountPlanBreakPoints(const VInterval& interval) const = 0;
    virtual line_t GetLevelZeroLineSegment(double x) const = 0;
    virtual int64_t CountLevelBreakPoints(const VInterval& interval) const = 0;
    // The segments at a and at b, as the look-ups one by one give them, read
    // of the same line.
    virtual std::pair<line_t, line_t> GetPlanZeroLineSegments(double a, double b) const
    {
        return {GetPlanZeroLineSegment(a), GetPlanZeroLineSegment(b)};
    }
    virtual std::pair<line_t, line_t> GetLevelZeroLineSegments(double a, double b) const
    {
        return {GetLevelZeroLineSegment(a), GetLevelZeroLineSegment(b)};
    }
    // A switch's front (its first point) in the interval; a switch's rear
    // (the frog end) of the side in the interval; a switch point of the side
    // in the interval.
    virtual bool HasSwitchFrontInRange(const VInterval& interval) const = 0;
    virtual bool HasSwitchRearInRange(const VInterval& interval, int side) const = 0;
    virtual bool HasSwitchPointInRange(const VInterval& interval, int side) const = 0;
    // Welded rail of the side at x.
    virtual bool IsWob(double x, int side) const = 0;
    // An expansion device within 10 m of the interval.
    virtual bool HasChamJointNear(const VInterval& interval) const = 0;
    // The date the a-priori data were taken for the ride.
    virtual VTime GetAprinfoRideDate() const = 0;
};

// The role answered by a situation, which must outlive the adapter.
class VSituationWaveQueries final : public VWaveSituation {
public:
    explicit VSituationWaveQueries(const VSituation& situation) : situation_(situation) {}

    line_t GetPlanZeroLineSegment(double x) const override;
    int64_t CountPlanBreakPoints(const VInterval& interval) const override;
    line_t GetLevelZeroLineSegment(double x) const override;
    int64_t CountLevelBreakPoints(const VInterval& interval) const override;
    // The working line taken once for both.
    std::pair<line_t, line_t> GetPlanZeroLineSegments(double a, double b) const override;
    std::pair<line_t, line_t> GetLevelZeroLineSegments(double a, double b) const override;
    bool HasSwitchFrontInRange(const VInterval& interval) const override;
    bool HasSwitchRearInRange(const VInterval& interval, int side) const override;
    bool HasSwitchPointInRange(const VInterval& interval, int side) const override;
    bool IsWob(double x, int side) const override;
    bool HasChamJointNear(const VInterval& interval) const override;
    VTime GetAprinfoRideDate() const override;

private:
    const VSituation& situation_;
};
