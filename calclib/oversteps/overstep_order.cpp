/*
 * Ranks deviations by severity and by kilometre position. The severity comparator picks one of two
 * chains of tests: the "ЦДИ-436/р" chain, or degree then value. The queue overload of
 * FindWorstOverstep runs the generic linear scan from the header with that comparator.
 */
#include "calclib/oversteps/overstep_order.h"

#include "baselib/exception.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/tracksituation.h"

OverstepSeverityLess::OverstepSeverityLess(const VDetectOptions& options) : options_(&options)
{
}

bool OverstepSeverityLess::operator()(const VOverstepPtr& a, const VOverstepPtr& b) const
{
    // The instruction is read on each call. Both helpers are static and see only the two
    // deviations.
    return options_->IsInstructionCDI436() ? LessUnderCDI436(*a, *b) : LessByDegree(*a, *b);
}

bool OverstepSeverityLess::LessUnderCDI436(const VBasicOverstep& a, const VBasicOverstep& b)
{
    const bool aRestricts = a.RestrictsSpeed();
    const bool bRestricts = b.RestrictsSpeed();
    // When only one of the two restricts speed, a is less severe exactly when b is the one that
    // restricts.
    if (aRestricts != bRestricts)
        return bRestricts;
    // A lower restricted speed is the more severe.
    if (aRestricts && a.GetRestrictedSpeeds() != b.GetRestrictedSpeeds())
        return b.GetRestrictedSpeeds().IsAnyLess(a.GetRestrictedSpeeds());
    // More penalty points mean more severe: a with 60 and b with 100 gives true.
    if (a.GetPenalty() != b.GetPenalty())
        return a.GetPenalty() < b.GetPenalty();
    // != is also true when either is no number; < and > are then false.
    if (a.GetValue() != b.GetValue())
        return a.GetValue() < b.GetValue();
    // Of equal values the shorter is the more severe.
    if (a.GetLength() != b.GetLength())
        return a.GetLength() > b.GetLength();
    // The last tie-break is the coordinate, so of two otherwise equal deviations the one further
    // along counts as the worse.
    return a.GetCoord() < b.GetCoord();
}

bool OverstepSeverityLess::LessByDegree(const VBasicOverstep& a, const VBasicOverstep& b)
{
    const auto aDegree = static_cast<uint64_t>(a.GetDegree());
    const auto bDegree = static_cast<uint64_t>(b.GetDegree());
    if (aDegree != bDegree)
        return aDegree < bDegree;
    return a.GetValue() < b.GetValue();
}

const VOverstepPtr& FindWorstOverstep(const std::deque<VOverstepPtr>& queue, const VDetectOptions& options)
{
    // The throw must come first: on an empty queue the scan returns end(), and dereferencing end()
    // would be undefined.
    if (queue.empty())
        throw MakeItemNotFoundError(__FILE__, __LINE__);
    return *FindWorstOverstep(queue.begin(), queue.end(), OverstepSeverityLess(options));
}

bool WearOverstepKmLess::operator()(const VOverstepPtr& a, const VOverstepPtr& b) const
{
    // Deviations in the same kilometre compare equal. A sort keeps their input order only if it is
    // a stable sort.
    return situation_->GetKmDivisionIndex(a->GetCoord()) < situation_->GetKmDivisionIndex(b->GetCoord());
}
