#include "calclib/detection/fallbackdetector.h"

#include "baselib/exception.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/oversteps/overstep_classes.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/oversteps/tracksituation.h"

namespace {

const VSituationTexts& SituationTexts(const VRideContext& context)
{
    if (!context.situation || !context.detectOptions)
        throw MakeNullPointerError(__FILE__, __LINE__);
    return *context.situation;
}

}  // namespace

VFallbackOverstepDetector::VFallbackOverstepDetector(int category, uint32_t typeCode, const VRideContext& context)
    : category_(category), typeCode_(typeCode), situation_(SituationTexts(context)), options_(context.detectOptions)
{
}

void VFallbackOverstepDetector::Put(const std::shared_ptr<VMvParameter>& frame)
{
    if (!frame)
        throw MakeNullPointerError(__FILE__, __LINE__);
    const double x = frame->correctedAbsCoord;
    // The kilometre index is the low half of the packed index.
    const uint64_t index = situation_.GetKmDivisionIndex(x);
    const auto km = static_cast<uint32_t>(index & 0xFFFFFFFFu);
    if (!kmTracker_.Push(km))
        return;
    VOverstepData data;
    data.begin = x;
    data.end = x;
    data.coord = x;
    data.wayCoord = situation_.GetRealCoord(x);
    data.type = typeCode_;
    data.options = options_;
    // The mark takes no situation texts, but it is filed with the kilometre
    // it opens, like any deviation.
    data.kmDivisionIndex = static_cast<int64_t>(index);
    output_.push_back(std::make_shared<VFallbackOverstep>(std::move(data), category_));
}
