#pragma once

#include <compare>
#include <concepts>
#include <deque>
#include <iterator>
#include <memory>

#include "calclib/oversteps/overstep.h"

class VDetectOptions;
class VTrackSituation;

// The severity order of deviations and the order by place.
//
// OverstepSeverityLess(a, b) is true when a is less severe than b. Under
// the instruction "ЦДИ-436/р": a deviation that restricts speed outranks one
// that does not; then the lower restricted speeds, the penalty points, the
// value, the shorter length and the larger rounded coordinate decide in
// turn. Under any other instruction: the degree, then the value.
//
// It is no strict weak order: under "ЦДИ-436/р" two restricting deviations
// each lower than the other in a different category are each less severe
// than the other. Use it only to pick the worst of a sequence
// (FindWorstOverstep), never as the order of a sort, a set, a heap or a
// priority queue; those order deviations by place.
//
// The instruction is asked of the options on every comparison; the query
// takes no lock and allocates nothing.
class OverstepSeverityLess {
public:
    // A ride's own options, which must outlive the comparator.
    explicit OverstepSeverityLess(const VDetectOptions& options);

    bool operator()(const VOverstepPtr& a, const VOverstepPtr& b) const;

private:
    static bool LessUnderCDI436(const VBasicOverstep& a, const VBasicOverstep& b);
    static bool LessByDegree(const VBasicOverstep& a, const VBasicOverstep& b);

    const VDetectOptions* options_;
};

// The worst deviation of [first, last): the first element, replaced by each
// later one that it is less severe than, so that of equally severe
// deviations the earliest wins. last when the range is empty.
template <class Iterator, class Less>
Iterator FindWorstOverstep(Iterator first, Iterator last, const Less& less)
{
    Iterator worst = first;
    if (first == last)
        return last;
    for (++first; first != last; ++first)
        if (less(*worst, *first))
            worst = first;
    return worst;
}

template <class Range, class Less>
    requires std::predicate<const Less&, decltype(*std::begin(std::declval<Range&>())),
                            decltype(*std::begin(std::declval<Range&>()))>
auto FindWorstOverstep(Range& range, const Less& less)
{
    return FindWorstOverstep(std::begin(range), std::end(range), less);
}

// The worst deviation of a queue by the ride's decoding modes. An empty
// queue has none: the error "Item not found <file>:<line>".
const VOverstepPtr& FindWorstOverstep(const std::deque<VOverstepPtr>& queue, const VDetectOptions& options);

// The order of side-wear deviations by their division and kilometre: the
// packed index (division high, kilometre low) of each rounded coordinate,
// compared as unsigned numbers, so that a place outside every kilometre
// (all bits set) sorts last. The situation must outlive the comparator.
class WearOverstepKmLess {
public:
    explicit WearOverstepKmLess(const VTrackSituation& situation) : situation_(&situation) {}
    bool operator()(const VOverstepPtr& a, const VOverstepPtr& b) const;

private:
    const VTrackSituation* situation_;
};

// The order by place of the arrangers: the rounded coordinates, never the
// pointers' addresses. A heap under OverstepPlaceLess has the largest
// coordinate on top, one under OverstepPlaceGreater the smallest. A
// coordinate that is no number still gets a place (std::weak_order), so a
// damaged record cannot break a heap.
struct OverstepPlaceLess {
    bool operator()(const VOverstepPtr& a, const VOverstepPtr& b) const
    {
        return std::is_lt(std::weak_order(a->GetCoord(), b->GetCoord()));
    }
};
struct OverstepPlaceGreater {
    bool operator()(const VOverstepPtr& a, const VOverstepPtr& b) const
    {
        return std::is_gt(std::weak_order(a->GetCoord(), b->GetCoord()));
    }
};
