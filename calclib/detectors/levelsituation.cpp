/*
 * Each query of the level role is answered by the same-named call on the referenced situation,
 * with the coordinate passed unchanged and the answer returned as it is. The adapter keeps no
 * state beyond that reference, so each answer reflects the situation as it stands at the time of
 * the call.
 */
#include "calclib/detectors/levelsituation.h"

#include "calclib/situation/situation.h"

VSwitchFound VSituationLevelQueries::HasSwitchAt(double x) const
{
    return situation_.HasSwitchAt(x);
}

double VSituationLevelQueries::GetLevelZeroLine(double x) const
{
    return situation_.GetLevelZeroLine(x);
}

int VSituationLevelQueries::GetLevelElementKind(double x) const
{
    return situation_.GetLevelElementKind(x);
}

int VSituationLevelQueries::GetPassportLevelElementKind(double x) const
{
    return situation_.GetPassportLevelElementKind(x);
}

int VSituationLevelQueries::GetPlanElementKind(double x) const
{
    return situation_.GetPlanElementKind(x);
}

double VSituationLevelQueries::GetLevelSegmentLength(double x) const
{
    return situation_.GetLevelSegmentLength(x);
}

double VSituationLevelQueries::GetPassportLevelSegmentLength(double x) const
{
    return situation_.GetPassportLevelSegmentLength(x);
}

int VSituationLevelQueries::GetPlanSign(double x) const
{
    return situation_.GetPlanSign(x);
}
