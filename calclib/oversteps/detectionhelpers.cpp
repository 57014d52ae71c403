/*
 * Decision helpers for the detectors: kind-code membership, joint data in a frame, valid-point
 * counts, deviation spans, acceptance of a rail-side candidate, and merging of level deviations.
 * AcceptRichCandidate reads yes/no options by hashed name and combines the instruction, the
 * switches around the deviation and the zero-line radius. MergeLevel150Oversteps works in three
 * passes: drop short restricting deviations, merge adjacent non-restricting level deviations, then
 * drop short non-restricting ones.
 */
#include "calclib/oversteps/detectionhelpers.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "baselib/constset.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/hashname.h"
#include "calclib/oversteps/overstep_classes.h"
#include "calclib/oversteps/tracksituation.h"

bool IsKindInRestrictionSet(int code)
{
    static constexpr auto kKinds = MakeConstSet<int>(1, 3, 4, 5, 6, 7, 9, 10, 11, 12);
    return kKinds.contains(code);
}

bool HasJointData(const VMvParameter& frame)
{
    // Either butt-strap flag is enough, without looking at any gap or step slot.
    if (frame.marks[VMvParameter::kButtStrapLeftFlag] || frame.marks[VMvParameter::kButtStrapRightFlag])
        return true;
    const VFloatSlot* const gaps[] = {&frame.zazorLeft,          &frame.zazorRight,          &frame.magZazorLeft,
                                      &frame.magZazorRight,      &frame.ppr.zazorLeft,       &frame.ppr.zazorRight,
                                      &frame.ppr.stepVertLeft,   &frame.ppr.stepVertRight,   &frame.ppr.stepHorLeft,
                                      &frame.ppr.stepHorRight};
    // A slot counts as present when its value is zero or more, so one such slot among the ten
    // makes the answer true.
    return std::any_of(std::begin(gaps), std::end(gaps), [](const VFloatSlot* slot) { return slot->value >= 0; });
}

bool HasEnoughValidPoints(const std::deque<VPoint>& points)
{
    return std::count_if(points.begin(), points.end(), [](const VPoint& p) { return !p.corrupt; }) > 10;
}

VInterval GetOverstepCoordRange(const std::deque<VOverstepPtr>& oversteps)
{
    if (oversteps.empty())
        return VInterval();
    return GetOverstepCoordRange(oversteps.front().get(), oversteps.back().get());
}

VInterval GetOverstepCoordRange(const VBasicOverstep* first, const VBasicOverstep* last)
{
    // A null at either end gives the default interval.
    if (!first || !last)
        return VInterval();
    const double a = first->GetCoord();
    const double b = last->GetCoord();
    return VInterval(std::min(a, b), std::max(a, b), true, true);
}

namespace {

bool IsYes(const VDetectOptions& options, std::wstring_view name)
{
    return options.GetOptionByHash(HashName(name)).IsYes();
}

// The rule of the outer rail: kept on the curve side; elsewhere not in a
// plan curve and only when it restricts speed.
bool AcceptOnCurveSide(const VBasicOverstep& overstep, int32_t side, const VTrackSituation& situation)
{
    const double x = overstep.GetCoord();
    // On the curve side the deviation is kept regardless of speed restriction.
    if (situation.GetCurveSide(x) == side)
        return true;
    if (situation.IsInPlanCurve(x))
        return false;
    return overstep.RestrictsSpeed();
}

}  // namespace

bool AcceptRichCandidate(const VBasicOverstep& overstep, int32_t side, const VTrackSituation& situation,
                         const VDetectOptions& options)
{
    // Under CP617 switches and zero-line radius play no part.
    if (options.IsInstructionCP617())
        return AcceptOnCurveSide(overstep, side, situation);
    const VInterval range = overstep.GetRange();
    const bool bySide = situation.FindSwitchBySide(range, side, true).found;
    const bool inRange = situation.FindSwitchInRange(range, side, true).found;
    double limit = 0;
    // With sideway detection enabled the radius limit is 0. Otherwise it is 1500 in a switch zone
    // and 1000 elsewhere: a zero-line radius of 1200 passes outside a switch zone but fails inside
    // one.
    if (!IsYes(options, L"ENABLE_RST_SIDEWAY_DETECTION"))
        limit = situation.FindSwitchZone(range) ? 1500 : 1000;
    // A switch by the side needs both the radius test and ENABLE_RST_BOTH_SIDES_DETECTION.
    if (bySide)
        return limit < situation.GetZeroLineRadius(overstep.GetCoord()) &&
               IsYes(options, L"ENABLE_RST_BOTH_SIDES_DETECTION");
    if (inRange)
        return limit < situation.GetZeroLineRadius(overstep.GetCoord());
    // With no switch found by side or in range, the outer-rail rule decides.
    return AcceptOnCurveSide(overstep, side, situation);
}

void MergeLevel150Oversteps(std::deque<VOverstepPtr>& oversteps, const VTrackSituation& situation)
{
    // Builds the predicate "length under 5 with the given restriction state". Lengths are compared
    // strictly.
    auto shortOne = [](bool restricting) {
        return [restricting](const VOverstepPtr& o) { return o->RestrictsSpeed() == restricting && o->GetLength() < 5; };
    };
    // Short restricting deviations go first, so they no longer stand between two non-restricting
    // neighbours, which may then merge.
    std::erase_if(oversteps, shortOne(true));
    // The scan restarts from the front after each merge, so a chain A, B, C becomes AB and then
    // ABC.
    for (;;) {
        auto first = oversteps.end();
        for (auto it = oversteps.begin(); it != oversteps.end() && std::next(it) != oversteps.end(); ++it) {
            if (!(*it)->RestrictsSpeed() && !(*std::next(it))->RestrictsSpeed() &&
                dynamic_cast<VLevel150Overstep*>(it->get()) != nullptr &&
                dynamic_cast<VLevel150Overstep*>(std::next(it)->get()) != nullptr) {
                first = it;
                break;
            }
        }
        if (first == oversteps.end())
            break;
        // The dynamic_cast checks in the scan guarantee that both deviations are
        // VLevel150Overstep.
        auto& target = static_cast<VLevel150Overstep&>(**first);
        const auto& source = static_cast<const VLevel150Overstep&>(**std::next(first));
        target.AppendRun(source.GetRun());
        // Recalculating after the append makes the target's values cover the combined run.
        target.Calculate(situation);
        // The source is erased only after its run has been copied into the target.
        oversteps.erase(std::next(first));
    }
    // Short non-restricting pieces are removed only after merging, so pieces that merged to 5 m or
    // more survive.
    std::erase_if(oversteps, shortOne(false));
}
