/*
 * Answers the wave families' situation queries by forwarding each one to the wrapped VSituation,
 * held by reference. Most methods pass their arguments through unchanged. Only the two
 * segment-pair queries do work of their own.
 */
#include "calclib/detectors/wavesituation.h"

#include "calclib/geometry/zeroline.h"
#include "calclib/situation/situation.h"

line_t VSituationWaveQueries::GetPlanZeroLineSegment(double x) const
{
    return situation_.GetPlanZeroLineSegment(x);
}

int64_t VSituationWaveQueries::CountPlanBreakPoints(const VInterval& interval) const
{
    return situation_.CountPlanBreakPoints(interval);
}

line_t VSituationWaveQueries::GetLevelZeroLineSegment(double x) const
{
    return situation_.GetLevelZeroLineSegment(x);
}

int64_t VSituationWaveQueries::CountLevelBreakPoints(const VInterval& interval) const
{
    return situation_.CountLevelBreakPoints(interval);
}

std::pair<line_t, line_t> VSituationWaveQueries::GetPlanZeroLineSegments(double a, double b) const
{
    // The line is taken once and held by the shared pointer for both reads, so both segments come
    // from the same line object. The base class instead calls the single look-up twice.
    const std::shared_ptr<const VZeroLine> line = situation_.GetWorkingPlanLine();
    return {line->GetSegmentLine(a), line->GetSegmentLine(b)};
}

std::pair<line_t, line_t> VSituationWaveQueries::GetLevelZeroLineSegments(double a, double b) const
{
    const std::shared_ptr<const VZeroLine> line = situation_.GetWorkingLevelLine();
    return {line->GetSegmentLine(a), line->GetSegmentLine(b)};
}

bool VSituationWaveQueries::HasSwitchFrontInRange(const VInterval& interval) const
{
    return situation_.HasSwitchFrontInRange(interval);
}

bool VSituationWaveQueries::HasSwitchRearInRange(const VInterval& interval, int side) const
{
    return situation_.HasSwitchRearInRange(interval, side);
}

bool VSituationWaveQueries::HasSwitchPointInRange(const VInterval& interval, int side) const
{
    return situation_.HasSwitchPointInRange(interval, side);
}

bool VSituationWaveQueries::IsWob(double x, int side) const
{
    return situation_.IsWob(x, side);
}

bool VSituationWaveQueries::HasChamJointNear(const VInterval& interval) const
{
    return situation_.HasChamJointNear(interval);
}

VTime VSituationWaveQueries::GetAprinfoRideDate() const
{
    return situation_.GetAprinfoRideDate();
}
