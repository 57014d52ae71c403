#include "calclib/detection/worstoverstepselector.h"

#include <algorithm>
#include <compare>

#include "baselib/exception.h"
#include "calclib/detection/detectiontuning.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/oversteps/detectionhelpers.h"
#include "calclib/oversteps/stagereports.h"

namespace {

const VDetectOptions& Checked(const std::shared_ptr<const VDetectOptions>& options)
{
    if (!options)
        throw MakeNullPointerError(__FILE__, __LINE__);
    return *options;
}

}  // namespace

VWorstOverstepSelector::VWorstOverstepSelector(double groupDistance, bool enabled, const VRideContext& context,
                                               const VDetectionTuning& tuning)
    : groupDistance_(groupDistance),
      nearDistance_(tuning.waveSelectorDistance),
      enabled_(enabled),
      options_(context.detectOptions),
      less_(Checked(options_))
{
}

VWorstOverstepSelector::~VWorstOverstepSelector()
{
    ReportSelectorBuffers(!pending_.empty(), OutputSize() != 0);
}

void VWorstOverstepSelector::Put(const VOverstepPtr& overstep)
{
    if (!enabled_) {
        output_.push_back(overstep);
        return;
    }
    const bool joins = std::any_of(pending_.begin(), pending_.end(), [&](const VOverstepPtr& held) {
        return held->GetDistance(*overstep) < groupDistance_;
    });
    if (!joins)
        Resolve();
    pending_.push_back(overstep);
}

void VWorstOverstepSelector::Pop()
{
    output_[head_].reset();
    ++head_;
    // The newest selected deviation is held back, so the queue seldom runs
    // empty: the taken front is cut off once it is half of the queue, which
    // keeps the storage bounded without a new allocation.
    DropTakenFront(output_, head_, 16);
}

VInterval VWorstOverstepSelector::GetCoordRange() const
{
    if (pending_.empty())
        return GetOverstepCoordRange(nullptr, nullptr);
    return GetOverstepCoordRange(pending_.front().get(), pending_.back().get());
}

void VWorstOverstepSelector::Resolve()
{
    while (!pending_.empty()) {
        const VOverstepPtr worst = *FindWorstOverstep(pending_, less_);
        output_.push_back(worst);
        std::erase_if(pending_, [&](const VOverstepPtr& held) {
            // The selected one always leaves, also when its ends are no
            // numbers and no distance to it holds.
            return held == worst || worst->GetMinEndDistance(*held) <= nearDistance_;
        });
    }
    // Along the direction of travel: increasing coordinates for -1,
    // decreasing for +1. The order of equal keys is not kept.
    const double sign = -static_cast<double>(direction_);
    std::sort(output_.begin() + static_cast<std::ptrdiff_t>(head_), output_.end(),
              [sign](const VOverstepPtr& a, const VOverstepPtr& b) {
                  return std::is_lt(std::weak_order(a->GetCoord() * sign, b->GetCoord() * sign));
              });
}
