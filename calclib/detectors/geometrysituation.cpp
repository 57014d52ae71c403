/*
 * Implements the geometry-query role by passing each question straight to the wrapped situation.
 * The adapter keeps no state beyond that reference, so every answer is whatever the situation
 * returns at that moment.
 */
#include "calclib/detectors/geometrysituation.h"

#include "calclib/situation/situation.h"

int VSituationGeometryQueries::GetPlanSign(double x) const
{
    return situation_.GetPlanSign(x);
}

int VSituationGeometryQueries::GetLevelSign(double x) const
{
    return situation_.GetLevelSign(x);
}

int VSituationGeometryQueries::GetPlanElementKind(double x) const
{
    return situation_.GetPlanElementKind(x);
}

int VSituationGeometryQueries::GetLevelElementKind(double x) const
{
    return situation_.GetLevelElementKind(x);
}

int64_t VSituationGeometryQueries::CountPlanBreakPoints(const VInterval& interval) const
{
    return situation_.CountPlanBreakPoints(interval);
}

std::set<VTrainCategory> VSituationGeometryQueries::GetSpeedCategories(double a, double b) const
{
    return situation_.GetSpeedCategories(a, b);
}

int32_t VSituationGeometryQueries::GetPkNum(double x) const
{
    // Of the picket record the situation finds at x, only its number field is passed on.
    return situation_.GetPk(x).pk;
}

int64_t VSituationGeometryQueries::GetKmIndex(double x) const
{
    return static_cast<int64_t>(situation_.GetKmIndex(x));
}

int64_t VSituationGeometryQueries::GetDivisionIndex(double x) const
{
    return static_cast<int64_t>(situation_.GetDivisionIndex(x));
}
