#pragma once

#include <cstdint>

#include "baselib/interval.h"
#include "baselib/speeds.h"

// The answer of a switch search: a switch was found, and one was found
// whose place needed no correction.
struct VSwitchFound {
    bool found = false;
    bool foundUncorrected = false;

    explicit operator bool() const { return found; }
};

// The track situation as the deviation model asks it: the a-priori facts of
// the way at a coordinate. The deviation model lies below the library that
// builds the situation, so it declares here what it asks, and the situation
// answers it. Coordinates are absolute, in metres; sides are -1 left, 1
// right, 0 none.
class VTrackSituation {
public:
    virtual ~VTrackSituation() = default;

    // The permitted speeds at the absolute coordinate.
    virtual VSpeeds GetSpeeds(double coord) const = 0;

    // The side of the outer rail of the curve at x (0 outside the way's
    // direction), and whether x lies in a curve of the working plan.
    virtual int32_t GetCurveSide(double coord) const = 0;
    virtual bool IsInPlanCurve(double coord) const = 0;
    // The passport curve radius at x (50000 on straight track) and the
    // radius of the working plan zero line at x, in metres.
    virtual double GetCurveRadius(double coord) const = 0;
    virtual double GetZeroLineRadius(double coord) const = 0;
    // Whether the curve at x falls under the rule of project curves.
    virtual bool IsPrjCurve(double coord) const = 0;

    // Gauge norms for widening and for narrowing, the side-wear norm, all in
    // mm, and whether the 1520 mm gauge on the sleepers that call for it
    // holds at x.
    virtual double GetMaxNormWidth(double coord) const = 0;
    virtual double GetMinNormWidth(double coord) const = 0;
    virtual double GetWearNorm(double coord) const = 0;
    virtual bool IsGauge1520OnSpala(double coord) const = 0;

    // A switch on the given side whose extended range meets the interval
    // (intersect) or holds both its ends (not intersect).
    virtual VSwitchFound FindSwitchBySide(const VInterval& range, int32_t side, bool intersect) const = 0;
    // A switch of the given side whose range meets the interval (intersect)
    // or holds both its ends (not intersect).
    virtual VSwitchFound FindSwitchInRange(const VInterval& range, int32_t side, bool intersect) const = 0;
    // Whether the zone of a switch (the 1/22 crossings) meets the interval.
    virtual bool FindSwitchZone(const VInterval& range) const = 0;
};
