#include "calclib/detection/fallbackdetector.h"

#include "baselib/exception.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/oversteps/overstep_classes.h"
#include "calclib/oversteps/tracksituation.h"

VFallbackOverstepDetector::VFallbackOverstepDetector(int category, uint32_t typeCode,
                                                     const VTrackSituation& situation,
                                                     std::shared_ptr<const VDetectOptions> options)
    : category_(category), typeCode_(typeCode), situation_(situation), options_(std::move(options))
{
    if (!options_)
        throw MakeNullPointerError(__FILE__, __LINE__);
}

void VFallbackOverstepDetector::Put(const std::shared_ptr<VMvParameter>& frame)
{
    if (!frame)
        throw MakeNullPointerError(__FILE__, __LINE__);
    const double x = frame->absCoord;
    // The kilometre index is the low half of the packed index.
    const auto km = static_cast<uint32_t>(situation_.GetKmDivisionIndex(x) & 0xFFFFFFFFu);
    if (!kmTracker_.Push(km))
        return;
    VOverstepData data;
    data.begin = x;
    data.end = x;
    data.coord = x;
    data.wayCoord = situation_.GetRealCoord(x);
    data.type = typeCode_;
    data.options = options_;
    output_.push_back(std::make_shared<VFallbackOverstep>(std::move(data), category_));
}
