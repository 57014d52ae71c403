/*
 * Routes frames through the detector's frame stages and orders what they find through an arranger
 * suited to the direction of travel. Put tracks kilometre and division changes, the way's
 * direction and the coordinate history. Once the history gives a nonzero step, the arranger is
 * created. From then on it receives the car's position and every released deviation, and the
 * follower is fed alongside it.
 */
#include "calclib/detectors/orderedflow.h"

#include <cassert>
#include <cmath>

#include "calclib/intake/mvparameter.h"
#include "calclib/oversteps/tracksituation.h"

VOrderedOverstepFlow::VOrderedOverstepFlow(const VTrackSituation& situation) : situation_(situation) {}

const VOverstepPtr& VOrderedOverstepFlow::Front() const
{
    // Front must only be asked for after Ready or Empty has shown that an arranger exists.
    assert(arranger_);
    return arranger_->Front();
}

void VOrderedOverstepFlow::Pop()
{
    if (arranger_)
        arranger_->Pop();
}

std::size_t VOrderedOverstepFlow::GetHeldCount() const
{
    // The base arranger exposes no size, so the two known kinds are asked directly; any other kind
    // counts as zero.
    if (const auto* forward = dynamic_cast<const VOverstepArrangerForward*>(arranger_.get()))
        return forward->Size();
    if (const auto* backward = dynamic_cast<const VOverstepArrangerBackward*>(arranger_.get()))
        return backward->Size();
    return 0;
}

void VOrderedOverstepFlow::Put(const std::shared_ptr<VMvParameter>& frame)
{
    if (!firstDone_) {
        firstDone_ = true;
        OnFirstFrame(*frame);
    }
    const double x = frame->correctedAbsCoord;
    // Without a place the frame can neither be judged nor tell the direction.
    if (!std::isfinite(x))
        return;

    const bool newKm = kmTracker_.Push(GetKmIndex(x));
    const bool newDivision = !newKm && divisionTracker_.Push(GetDivisionIndex(x));
    if (newKm || newDivision)
        Flush();

    if (situation_.IsInDirection(x)) {
        for (const Source& s : sources_)
            s.stage->Put(frame);
    } else {
        for (const Source& s : sources_)
            s.stage->Flush();
    }

    const double d = history_.Push(x);
    // A frame at the previous coordinate neither moves the arranger nor releases anything,
    // although the stages have already taken it.
    if (d == 0)
        return;
    if (arranger_) {
        arranger_->Put(x);
        for (const Source& s : sources_)
            Release(s, false);
        if (follower_)
            MoveReady<VOverstepPtr>(*follower_, *arranger_);
        return;
    }
    // A positive step means the coordinates are falling, which needs the backward arranger.
    if (d > 0)
        arranger_ = std::make_unique<VOverstepArrangerBackward>();
    else
        arranger_ = std::make_unique<VOverstepArrangerForward>();
    OnDirection(d, *frame);
}

void VOrderedOverstepFlow::Flush()
{
    if (!arranger_)
        return;
    for (const Source& s : sources_) {
        s.stage->Flush();
        Release(s, true);
    }
    if (follower_)
        FlushInto<VOverstepPtr>(*follower_, *arranger_);
}

void VOrderedOverstepFlow::Finish()
{
    for (const Source& s : sources_)
        s.stage->Finish();
    if (follower_)
        follower_->Finish();
}

void VOrderedOverstepFlow::MoveHeld()
{
    if (!arranger_)
        return;
    for (const Source& s : sources_)
        Release(s, true);
    if (follower_)
        while (!follower_->Empty())
            arranger_->Put(follower_->TakeFront());
}

void VOrderedOverstepFlow::Release(const Source& source, bool all)
{
    VTopMemberStage& stage = *source.stage;
    // With all set, even deviations that a stage does not yet call ready are taken; otherwise only
    // the ready ones are.
    while (all ? !stage.Empty() : stage.Ready()) {
        const VOverstepPtr overstep = stage.TakeFront();
        arranger_->Put(overstep);
        if (source.feedsFollower && follower_)
            follower_->Put(overstep);
    }
}
