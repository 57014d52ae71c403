#pragma once

// Marks, once per kilometre, that a parameter is not assessed: the stage a
// top detector puts in place of a switched-off channel's detector. At the
// first frame of every new kilometre (never at the first frame of the ride)
// it makes a VFallbackOverstep at the frame's corrected coordinate with its
// category and type code, carrying that kilometre's index so the kilometre
// stage files it there; the sheets show it only when the ride's option
// SHOW_FALLBACK_OVERSTEPS is "Да".

#include <cstdint>
#include <memory>

#include "calclib/detection/indexchangetracker.h"
#include "calclib/detection/stagequeue.h"
#include "calclib/oversteps/overstep.h"

class VDetectOptions;
class VMvParameter;
class VSituationTexts;
struct VRideContext;

class VFallbackOverstepDetector
    : public VRingQueuedProcessor<std::shared_ptr<VMvParameter>, VOverstepPtr> {
public:
    // Reads the kilometres of the ride's situation and gives the records the
    // ride's decoding modes; the situation must outlive the stage. A context
    // without a situation or options throws "Null pointer".
    VFallbackOverstepDetector(int category, uint32_t typeCode, const VRideContext& context);

    void Put(const std::shared_ptr<VMvParameter>& frame) override;

private:
    int category_;
    VIndexChangeTracker kmTracker_;
    uint32_t typeCode_;
    const VSituationTexts& situation_;
    std::shared_ptr<const VDetectOptions> options_;
};
