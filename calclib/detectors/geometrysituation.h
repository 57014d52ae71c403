#pragma once

// What the geometry detector and its dynamics, curve and picket families ask
// of the track situation beyond the reading roles every deviation record
// uses and the wave families' role: the signs and element kinds of the
// working zero lines, the break points of the plan line, the train
// categories with a speed over a stretch, the picket and the kilometre and
// division records at a place. The ride hands the adapter over its
// situation, a test a fake.
//
// Coordinates are absolute, in metres.

#include <cstdint>
#include <set>

#include "baselib/interval.h"
#include "baselib/speeds.h"

class VSituation;

class VGeometrySituation {
public:
    virtual ~VGeometrySituation() = default;

    // The sign of the working plan (level) zero line at x: +1 when either
    // neighbouring break point lies above 0, -1 when either lies below, 0
    // outside the line.
    virtual int GetPlanSign(double x) const = 0;
    virtual int GetLevelSign(double x) const = 0;
    // The kind of the element of the working plan (level) zero line at x: 0
    // outside the line, 1 straight, 2 a transition next to a straight, 3 a
    // circular part, 4 a transition between two curve parts.
    virtual int GetPlanElementKind(double x) const = 0;
    virtual int GetLevelElementKind(double x) const = 0;
    // The break points of the working plan zero line inside the closed
    // interval.
    virtual int64_t CountPlanBreakPoints(const VInterval& interval) const = 0;
    // The categories of {0, 4, 5, 6, 7, 8, 9, 10, 13} and {1, 11, 12} with a
    // speed set over [a, b], in ascending order.
    virtual std::set<VTrainCategory> GetSpeedCategories(double a, double b) const = 0;
    // The number of the picket at x.
    virtual int32_t GetPkNum(double x) const = 0;
    // The indexes of the kilometre and of the division records holding x;
    // only whether two of them are equal means anything.
    virtual int64_t GetKmIndex(double x) const = 0;
    virtual int64_t GetDivisionIndex(double x) const = 0;
};

// The role answered by a situation, which must outlive the adapter.
class VSituationGeometryQueries final : public VGeometrySituation {
public:
    explicit VSituationGeometryQueries(const VSituation& situation) : situation_(situation) {}

    int GetPlanSign(double x) const override;
    int GetLevelSign(double x) const override;
    int GetPlanElementKind(double x) const override;
    int GetLevelElementKind(double x) const override;
    int64_t CountPlanBreakPoints(const VInterval& interval) const override;
    std::set<VTrainCategory> GetSpeedCategories(double a, double b) const override;
    int32_t GetPkNum(double x) const override;
    int64_t GetKmIndex(double x) const override;
    int64_t GetDivisionIndex(double x) const override;

private:
    const VSituation& situation_;
};
