/*
 * Holds the predicates of the filtered views and the two steps that walk them. begin searches once
 * and keeps the place in position_. Next scans forward from a place, testing the predicate at each
 * deviation, and serves both begin and every advance. Each factory captures its arguments by value
 * in its predicate, so a view refers to nothing but the queue.
 */
#include "calclib/oversteps/overstepfilterview.h"

#include <algorithm>

#include "calclib/geometry/overstepcondition.h"
#include "calclib/oversteps/conditionmakers.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/overstep_types.h"

VOverstepFilterView::Iterator VOverstepFilterView::begin() const
{
    // -1 means no search has run yet; later begins reuse the kept place even if the predicate
    // would now answer otherwise.
    if (position_ < 0)
        position_ = static_cast<int64_t>(Next(0));
    // The min turns a kept place beyond a queue that has since shrunk into the end.
    return Iterator(this, std::min(static_cast<std::size_t>(position_), queue_->size()));
}

std::size_t VOverstepFilterView::Next(std::size_t i) const
{
    const std::size_t size = queue_->size();
    // The predicate runs once for each deviation passed over, so a costly predicate, such as the
    // profile one, pays that cost each time.
    while (i < size && !accepts_(*(*queue_)[i]))
        ++i;
    return std::min(i, size);
}

VOverstepFilterView MakePicketRestrictionView(const VOverstepFilterView::Queue& queue, VOverstepTypeSet types,
                                              const VInterval& picket)
{
    return VOverstepFilterView(queue, [types, picket](const VBasicOverstep& o) {
        // All three tests must hold; the picket interval's Contains decides the bounds.
        return o.RestrictsSpeed() && types.contains(o.GetType()) && picket.Contains(o.GetCoord());
    });
}

VOverstepFilterView MakePrUView(const VOverstepFilterView::Queue& queue)
{
    return VOverstepFilterView(queue, [](const VBasicOverstep& o) { return !o.IsExcluded() && o.IsType(76); });
}

VOverstepFilterView MakeLeftGapView(const VOverstepFilterView::Queue& queue)
{
    return VOverstepFilterView(queue, [](const VBasicOverstep& o) { return !o.RestrictsSpeed() && o.IsType(21); });
}

VOverstepFilterView MakeJaggyProfileView(const VOverstepFilterView::Queue& queue)
{
    return VOverstepFilterView(queue, [](const VBasicOverstep& o) {
        if (!o.IsType(90))
            return false;
        // A fresh condition is made for each test, at degree 2, from the deviation's own permitted
        // speeds.
        const auto condition = o.GetMakers().MakeJaggyProfileCondition(2, o.GetPrkSpeeds());
        return condition->Check(o.GetValue(), o.GetLength());
    });
}

VOverstepFilterView MakeExtraAnpView(const VOverstepFilterView::Queue& queue)
{
    return VOverstepFilterView(queue, [](const VBasicOverstep& o) { return o.IsType(10083) && !o.IsExcluded(); });
}

VOverstepFilterView MakeQualifiedPitView(const VOverstepFilterView::Queue& queue)
{
    // The flagged word is looked up in MultiplePitFlags, so a plain pit code 5 or 6 never passes.
    return VOverstepFilterView(
        queue, [](const VBasicOverstep& o) { return MultiplePitFlags.contains(o.GetFlags()) && o.GetDegree() == 2; });
}
