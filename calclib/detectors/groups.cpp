/*
 * Makes the group records of pits, alignment and distortion deviations, and runs the dedicated pit
 * and distortion detectors. Each maker builds the common data through VGroupRecordBuilder and
 * narrows the restriction. Under ЦП-617 that is a speed search over the members; otherwise it is a
 * fixed cap or a count rule. The maker then adds the range comment and moves the data into the
 * record. The conditions choose what the templated detector collects. The pit and distortion
 * detectors keep their own windows and close them when a deviation lies too far away or the car
 * passes the newest member.
 */
#include "calclib/detectors/groups.h"

#include "calclib/detectors/grouprecord.h"

#include <cmath>

#include "baselib/mathlib.h"
#include "calclib/detection/speedstepdown.h"
#include "calclib/detectors/distortion.h"
#include "calclib/detectors/pit.h"
#include "calclib/detectors/rich.h"
#include "calclib/oversteps/overstep_types.h"
#include "calclib/oversteps/tracksituation.h"

namespace {

// The search of each member in turn on its value and extent, floor 15,
// while the condition of degree 3 or 4 holds at the restriction.
template <class Condition>
void SearchOverMembers(VSpeeds& restriction, const std::deque<VOverstepPtr>& members, const VWaveContext& context)
{
    // Each member's search starts from the speeds the previous member's search returned, so
    // members narrow one shared restriction in turn.
    for (const VOverstepPtr& m : members) {
        const double v = m->GetValue();
        const double l = m->GetLength();
        restriction = SearchRestrictionSpeeds(restriction, 15, context.IsCp617(), [&](const VSpeeds& s) {
            return Condition(context, 3, s).Check(v, l) || Condition(context, 4, s).Check(v, l);
        });
    }
}

// Three or more members above the value: every speed capped at 60; else the
// empty-train speed lowered to 60 with the mark "прж".
void LimitByCount(VGroupRecordBuilder& r, const std::deque<VOverstepPtr>& members, double above)
{
    // Only members strictly above the threshold count. For example, values 20, 15 and 30 against
    // 15 count 2, so the else branch runs.
    int count = 0;
    for (const VOverstepPtr& m : members)
        count += m->GetValue() > above ? 1 : 0;
    if (count >= 3) {
        r.Restriction().LimitTo(VSpeed(60));
    } else {
        r.Restriction().LowerSpeed(2, VSpeed(60));
        r.AddComment(L"прж");
    }
}

template <class Overstep>
std::shared_ptr<Overstep> Finish(VGroupRecordBuilder& r, const std::deque<VOverstepPtr>& members,
                                 const VWaveContext& context)
{
    // The comment is added while the builder still holds the data. After TakeData in the next
    // line, the builder's data has been moved from.
    r.AddComment(RangeComment(*members.front(), *members.back(), context));
    return std::make_shared<Overstep>(r.TakeData(), members);
}

}  // namespace

std::shared_ptr<VPitGroupOverstep> MakePitGroupOverstep(const std::deque<VOverstepPtr>& members,
                                                        const VWaveContext& context)
{
    VGroupRecordBuilder r(members, 74, context);
    // Under ЦП-617 each member's value and extent drive the search. Otherwise the count of members
    // above 15 chooses between the cap and the empty-train lowering.
    if (context.IsCp617())
        SearchOverMembers<VPitCondition>(r.Restriction(), members, context);
    else
        LimitByCount(r, members, 15);
    return Finish<VPitGroupOverstep>(r, members, context);
}

std::shared_ptr<VPitGroupOverstep> MakePitGroupOverstep(const std::deque<VOverstepPtr>& left,
                                                        const std::deque<VOverstepPtr>& right,
                                                        const VWaveContext& context)
{
    std::deque<VOverstepPtr> merged;
    auto l = left.begin();
    auto r = right.begin();
    // Each input must already be ordered by coordinate. A right member is taken only when its
    // coordinate is strictly smaller than the left head's, which keeps the merged deque ordered.
    while (l != left.end() || r != right.end()) {
        if (r != right.end() && (l == left.end() || (*r)->GetCoord() < (*l)->GetCoord()))
            merged.push_back(*r++);
        else
            merged.push_back(*l++);
    }
    return MakePitGroupOverstep(merged, context);
}

std::shared_ptr<V8PitGroupOverstep> Make8PitGroupOverstep(const std::deque<VOverstepPtr>& members,
                                                          const VWaveContext& context)
{
    VGroupRecordBuilder r(members, 87, context);
    r.Restriction().LowerSpeed(2, VSpeed(60));
    r.AddComment(L"прж");
    return Finish<V8PitGroupOverstep>(r, members, context);
}

std::shared_ptr<VRichGroupOverstep> MakeRichGroupOverstep(const std::deque<VOverstepPtr>& members,
                                                          const VWaveContext& context)
{
    const VBasicOverstep& first = *members.front();
    // Only the first member decides the type: 37 when its side equals the curve side the situation
    // reports at its coordinate, else 38.
    const uint32_t type = context.situation->GetCurveSide(first.GetCoord()) == first.GetSide() ? 37 : 38;
    VGroupRecordBuilder r(members, type, context);
    if (context.IsCp617())
        SearchOverMembers<VRichCondition>(r.Restriction(), members, context);
    else
        r.Restriction().LimitTo(VSpeed(60));
    return Finish<VRichGroupOverstep>(r, members, context);
}

std::shared_ptr<VDistortionGroupOverstep> MakeDistortionGroupOverstep(const std::deque<VOverstepPtr>& members,
                                                                      const VWaveContext& context)
{
    VGroupRecordBuilder r(members, 12, context);
    if (context.IsCp617())
        SearchOverMembers<VDistortionCondition>(r.Restriction(), members, context);
    else
        LimitByCount(r, members, 16);
    return Finish<VDistortionGroupOverstep>(r, members, context);
}

std::shared_ptr<VRichOrDistortionGroupOverstep> MakeRichOrDistortionGroupOverstep(
    const std::deque<VOverstepPtr>& members, const VWaveContext& context)
{
    VGroupRecordBuilder r(members, 86, context);
    // The range is formatted before the data is moved out, but added only after the step-down loop
    // has finished.
    const std::wstring range = RangeComment(*members.front(), *members.back(), context);
    auto group = std::make_shared<VRichOrDistortionGroupOverstep>(r.TakeData(), members);
    // The loop steps the restriction down one level at a time. It also stops when a step leaves
    // the speeds unchanged, so it cannot repeat forever at a floor.
    while (group->GetRestrictedSpeeds().GetMaxSpeed() > 140) {
        if (group->CountHighDegrees(*context.situation) < 3)
            break;
        VSpeeds next = StepDownSpeeds(group->GetRestrictedSpeeds(), context.IsCp617());
        if (next == group->GetRestrictedSpeeds())
            break;
        group->SetRestrictedSpeeds(next);
    }
    group->AddComment(range);
    return group;
}

// ------------------------------------------------------------ conditions

bool V8PitGroupCondition::Accepts(const VBasicOverstep& o, const VWaveContext& context, int32_t) const
{
    // The side is ignored. Pits of degree 2 or more are taken only where the situation's
    // IsPrjCurve holds at the deviation's coordinate.
    return !o.IsExcluded() && IsPitOverstep(o) && o.GetDegree() >= 2 &&
           context.situation->IsPrjCurve(o.GetCoord());
}

bool VPitGroupCondition::Accepts(const VBasicOverstep& o, const VWaveContext&, int32_t side) const
{
    // Side -1 takes type 5 and side 1 takes type 6. Any other side takes either kind of pit.
    const bool kind = side == -1 ? o.IsType(5) : side == 1 ? o.IsType(6) : IsPitOverstep(o);
    return !o.IsExcluded() && kind && o.GetDegree() >= 2 && o.GetValue() > 15;
}

bool VRichGroupCondition::Accepts(const VBasicOverstep& o, const VWaveContext& context, int32_t side) const
{
    if (o.IsExcluded() || o.GetSide() != side)
        return false;
    if (context.IsCp617())
        return o.GetDegree() == 3;
    return o.GetDegree() >= 2 && o.GetValue() > 25 && o.GetLength() < 20;
}

bool VDistortionGroupCondition::Accepts(const VBasicOverstep& o, const VWaveContext& context, int32_t) const
{
    // Besides the value and extent limits, IsCdi436 must hold in the context, so under any other
    // setting nothing is collected.
    return !o.IsExcluded() && o.IsType(11) && o.GetDegree() >= 2 && o.GetValue() > 16 && o.GetLength() < 10 &&
           context.IsCdi436();
}

bool VRichOrDistortionGroupCondition::Accepts(const VBasicOverstep& o, const VWaveContext&, int32_t) const
{
    // Only the largest permanent speed is judged, so this condition and the maker's step-down
    // share the same bound of 140.
    return !o.IsExcluded() && o.GetDegree() >= 3 && (IsRichOverstep(o) || IsDistortionOverstep(o)) &&
           o.GetPrkSpeeds().GetMaxSpeed() > 140;
}

// ------------------------------------------------------------ detectors

VPitGroupDetector::~VPitGroupDetector()
{
    ReportUnprocessed(L"VPitGroupDetector");
}

void VPitGroupDetector::Put(const VOverstepPtr& o)
{
    // This is the same filter as VPitGroupCondition for either side.
    if (o->IsExcluded() || !IsPitOverstep(*o) || o->GetDegree() < 2 || !(o->GetValue() > 15))
        return;
    // Type 5 goes to the left window, and any other pit goes to the right window.
    std::deque<VOverstepPtr>& window = o->IsType(5) ? left_ : right_;
    // A pit more than 18 m from the newest pit of its rail closes both windows first, so it starts
    // fresh windows.
    if (!window.empty() && !(window.back()->GetMaxEndDistance(*o) <= 18))
        Flush();
    window.push_back(o);
}

void VPitGroupDetector::Put(const double& coord)
{
    // The right window is tested only when the left one is empty.
    if (!left_.empty() ? std::fabs(coord - left_.back()->GetCoord()) > 50
                       : !right_.empty() && std::fabs(coord - right_.back()->GetCoord()) > 50)
        Flush();
}

void VPitGroupDetector::Flush()
{
    // Three pits are needed on each rail. Otherwise the windows are emptied and their pits give no
    // group.
    if (left_.size() >= 3 && right_.size() >= 3) {
        auto group = MakePitGroupOverstep(left_, right_, context_);
        if (group->RestrictsSpeed())
            output_.push_back(std::move(group));
    }
    left_.clear();
    right_.clear();
}

VDistortionGroupDetector::~VDistortionGroupDetector()
{
    ReportUnprocessed(L"VDistortionGroupDetector");
}

void VDistortionGroupDetector::Put(const VOverstepPtr& o)
{
    // Collected under the instruction that built it: a test for "ЦДИ-436/р"
    // here would leave it nothing to collect under any other.
    if (o->IsExcluded() || !o->IsType(11) || o->GetDegree() < 2 || !(o->GetValue() > 16) || !(o->GetLength() < 10))
        return;
    // The bound is strict, so a distortion exactly 30 m from the newest one closes the window
    // before it joins.
    if (!window_.empty() && !(window_.back()->GetMaxEndDistance(*o) < 30))
        Flush();
    window_.push_back(o);
}

void VDistortionGroupDetector::Put(const double& coord)
{
    if (!window_.empty() && std::fabs(coord - window_.back()->GetCoord()) > 100)
        Flush();
}

void VDistortionGroupDetector::Flush()
{
    // A window below the needed count is dropped. For example, two distortions under ЦП-617 give
    // no group.
    const std::size_t needed = context_.IsCp617() ? 3 : 2;
    if (window_.size() >= needed) {
        auto group = MakeDistortionGroupOverstep(window_, context_);
        if (group->RestrictsSpeed())
            output_.push_back(std::move(group));
    }
    window_.clear();
}
