#pragma once

// Searches, selections and filters over queues of deviations, which the
// deviation model, the kilometre assessment and the derived-parameter code
// call. A range is two iterators of a queue of VOverstepPtr; "the first"
// is the first in queue order. Each search returns the position found, or
// the end of the range. A type set is any set of 32-bit type codes with
// contains (VConstSet, std::set, std::unordered_set) and is asked with the
// type code (the low 16 bits).
//
// The tests are also given as predicates, so that a caller can walk every
// match (std::views::filter, or searching again from the next position).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <string>

#include "baselib/constset.h"
#include "baselib/interval.h"
#include "baselib/point.h"
#include "baselib/speeds.h"
#include "calclib/oversteps/overstep.h"

// The pit types 5 and 6 with the variant 2 or 3 in the highest byte.
inline constexpr auto PitVariantFlags = MakeConstSet<uint32_t>(33554437u, 33554438u, 50331653u, 50331654u);

// Restricts speed, a listed type, the rounded coordinate in the interval.
template <class TypeSet>
struct VRestrictingInRange {
    const TypeSet& types;
    VInterval interval;

    bool operator()(const VOverstepPtr& o) const
    {
        return o->RestrictsSpeed() && types.contains(o->GetType()) && interval.Contains(o->GetCoord());
    }
};

// Restricts no speed, a listed type that is 20100 or 20101, the metre of
// the railway coordinate in the interval.
template <class TypeSet>
struct VUnrestrictedAccelerationInRange {
    const TypeSet& types;
    VInterval interval;

    bool operator()(const VOverstepPtr& o) const
    {
        const uint32_t type = o->GetType();
        return !o->RestrictsSpeed() && types.contains(type) && (type == 20100 || type == 20101) &&
               interval.Contains(o->GetWayCoord().m);
    }
};

template <class Iterator, class TypeSet>
Iterator FindRestrictingInRange(Iterator first, Iterator last, const TypeSet& types, const VInterval& interval)
{
    return std::find_if(first, last, VRestrictingInRange<TypeSet>{types, interval});
}

template <class Iterator, class TypeSet>
Iterator FindUnrestrictedAccelerationInRange(Iterator first, Iterator last, const TypeSet& types,
                                             const VInterval& interval)
{
    return std::find_if(first, last, VUnrestrictedAccelerationInRange<TypeSet>{types, interval});
}

// Not excluded, a listed type, a pit variant, degree 2, no restriction: a
// pit that counts towards the kilometre's degree-2 pits.
template <class Iterator, class TypeSet>
Iterator FindCountedPitDegree2(Iterator first, Iterator last, const TypeSet& types)
{
    return std::find_if(first, last, [&](const VOverstepPtr& o) {
        return !o->IsExcluded() && types.contains(o->GetType()) && PitVariantFlags.contains(o->GetFlags()) &&
               o->GetDegree() == 2 && !o->RestrictsSpeed();
    });
}

// Some deviation is not excluded, of a listed type that is 90, and carries
// the comment "П" (exact text).
template <class Iterator, class TypeSet>
bool HasMarkedProfileDeviation(Iterator first, Iterator last, const TypeSet& types)
{
    return std::any_of(first, last, [&](const VOverstepPtr& o) {
        return !o->IsExcluded() && o->GetType() == 90 && types.contains(90u) && o->HasComment(L"П", false);
    });
}

namespace overstep_selection_detail {

// The first of the largest value among those passing the test; last when none does.
template <class Iterator, class Test>
Iterator FindLargestValue(Iterator first, Iterator last, Test test)
{
    Iterator best = last;
    for (; first != last; ++first)
        if (test(*first) && (best == last || (*first)->GetValue() > (*best)->GetValue()))
            best = first;
    return best;
}

}  // namespace overstep_selection_detail

// The largest value among the pit variants of degree 2; the first of equals.
template <class Iterator>
Iterator FindLargestPitVariant(Iterator first, Iterator last)
{
    return overstep_selection_detail::FindLargestValue(first, last, [](const VOverstepPtr& o) {
        return PitVariantFlags.contains(o->GetFlags()) && o->GetDegree() == 2;
    });
}

// The largest value among the additional unbalanced accelerations (type
// 10083) that are not excluded; the first of equals.
template <class Iterator>
Iterator FindLargestAdditionalAnp(Iterator first, Iterator last)
{
    return overstep_selection_detail::FindLargestValue(
        first, last, [](const VOverstepPtr& o) { return o->GetType() == 10083 && !o->IsExcluded(); });
}

// The shortest length a deviation keeps in the filters below (m).
inline constexpr double kShortOverstepLength = 5.0;

// Remove the deviations that restrict speed (resp. do not) and are shorter
// than 5 m, keeping the order of the others; the new end of the range.
template <class Iterator>
Iterator RemoveShortRestricting(Iterator first, Iterator last)
{
    return std::remove_if(first, last, [](const VOverstepPtr& o) {
        return o->RestrictsSpeed() && o->GetLength() < kShortOverstepLength;
    });
}

template <class Iterator>
Iterator RemoveShortUnrestricted(Iterator first, Iterator last)
{
    return std::remove_if(first, last, [](const VOverstepPtr& o) {
        return !o->RestrictsSpeed() && o->GetLength() < kShortOverstepLength;
    });
}

// The whole metres between two coordinates, floor(|b - a| + 0.5), at least 1.
inline double RoundedExtent(double a, double b)
{
    return std::max(1.0, std::floor(std::fabs(b - a) + 0.5));
}

// The short form of the speeds under "ЦДИ-436/р", the compact form otherwise.
inline std::wstring GetSpeedsTextByInstruction(const VSpeeds& speeds, bool cdi436)
{
    return cdi436 ? speeds.ToShortString() : speeds.ToCompactString();
}

// The points of one derived parameter and the three parameter codes it is
// made of.
struct VParameterPointList {
    std::array<int32_t, 3> codes{};
    std::deque<VPoint> points;

    VParameterPointList() = default;
    VParameterPointList(int32_t a, int32_t b, int32_t c) : codes{a, b, c} {}

    void Clear() { points.clear(); }
    void Add(const VPoint& point) { points.push_back(point); }
};
