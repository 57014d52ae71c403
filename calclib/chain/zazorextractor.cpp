/*
 * Turns each frame's left and right rail-gap values into VZazorRecord entries and queues them
 * until TakeRecords hands them over. The situation reference and the counter choice are fixed at
 * construction from the ride context, so a later change of options does not reach a running
 * extractor.
 */
#include "calclib/chain/zazorextractor.h"

#include "baselib/exception.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/oversteps/tracksituation.h"

namespace {

// Throws instead of returning, so the reference member can never be bound to a null situation.
const VTrackSituation& Required(const VTrackSituation* situation)
{
    if (situation == nullptr)
        throw MakeNullPointerError(__FILE__, __LINE__);
    return *situation;
}

}  // namespace

VMvZazorExtractor::VMvZazorExtractor(const VRideContext& context)
    : situation_(Required(context.situation)), useDppPpr_(context.settings.useDppPpr)
{
}

void VMvZazorExtractor::Put(const std::shared_ptr<VMvParameter>& frame)
{
    const VMvParameter& f = *frame;
    // Written so that a NaN fails both.
    const bool left = f.zazorLeft.value >= 0.0f;
    const bool right = f.zazorRight.value >= 0.0f;
    if (!left && !right)
        return;

    const VTrackSituation& situation = situation_;
    const bool useDppPpr = useDppPpr_;
    // The lambda fills the fields both sides share from the same frame. Left is added before
    // right, which gives the left-first order within a frame.
    auto add = [&](int32_t side, float gap) {
        VZazorRecord r;
        r.side = side;
        r.gap = gap;
        r.coordinate = f.correctedAbsCoord;
        // With the option on, pprDpp's value is cast to uint32_t; otherwise the frame's dpp is
        // used.
        r.counter = useDppPpr ? static_cast<uint32_t>(f.pprDpp.value) : f.dpp;
        r.wayCoord = situation.GetRealCoord(f.correctedAbsCoord);
        r.direction = situation.GetMoveDirection();
        r.orientation = situation.GetCarOrientation();
        records_.push_back(r);
    };
    if (left)
        add(-1, f.zazorLeft.value);
    if (right)
        add(1, f.zazorRight.value);
}

std::deque<VZazorRecord> VMvZazorExtractor::TakeRecords()
{
    std::deque<VZazorRecord> taken;
    // The swap hands the whole queue out without copying each record and leaves records_ empty for
    // the next batch.
    taken.swap(records_);
    return taken;
}
