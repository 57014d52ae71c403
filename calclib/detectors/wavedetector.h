#pragma once

// The common body of the pit, alignment and distortion detectors: one value
// per frame through a private chain of point stages (the constant filter,
// the extremum finder, the wave finder, the wave filter), the family's check
// that grades each wave, and the worst-of-neighbours selector.
//
// Put: a frame whose coordinate is no finite number is skipped. When the
// car is more than 300 m from every deviation the selector
// holds, the selector is flushed into the output; the selector learns the
// direction of travel; the frame's point enters the chain and every member
// passes on what it has ready. The selector keeps its newest deviation back,
// so a deviation leaves only after a later one was selected, after the 300 m
// flush, or at Finish. Flush does nothing; Finish drains the chain member by
// member into the output.
//
// Destroyed with deviations in its output, it writes "<name>: Необработанные
// данные..." to the log.

#include <cstdint>
#include <memory>

#include "calclib/detection/stagequeue.h"
#include "calclib/detection/worstoverstepselector.h"
#include "calclib/detectors/wavecontext.h"
#include "calclib/geometry/constantfilter.h"
#include "calclib/geometry/extremumfinder.h"
#include "calclib/geometry/wavefilter.h"
#include "calclib/geometry/wavefinder.h"
#include "calclib/situation/pointextractors.h"

class VMvParameter;

using VFramePtr = std::shared_ptr<VMvParameter>;
using VWaveCheck = VDataProcessor<VWavePtr, VOverstepPtr>;

// The members' parameters of a family.
struct VWaveChainParameters {
    const wchar_t* name = L"";
    VPointExtractors::Extractor maker = nullptr;
    double constantLength = 0;
    double extremumNeighbourhood = 1;
    double extremumWindow = 0;
    double waveMaxLength = 0;
    double waveMinAmplitude = 0;
    uint32_t waveFlags = 0;
    double filterMinAmplitude = 0;
    double filterMinLength = 0;
    double selectorDistance = 0;
};

// The stage name, the point maker and the members' parameters of the
// family, the lengths of the tuning file taken from the context.
VWaveChainParameters GetWaveChainParameters(VWaveFamily family, const VWaveContext& context);

class VWaveOverstepDetector : public VRingQueuedProcessor<VFramePtr, VOverstepPtr> {
public:
    using PointMaker = VPointExtractors::Extractor;

    VWaveOverstepDetector(VWaveFamily family, int32_t side, std::unique_ptr<VWaveCheck> check,
                          const VWaveContext& context);
    VWaveOverstepDetector(const VWaveOverstepDetector&) = delete;
    VWaveOverstepDetector& operator=(const VWaveOverstepDetector&) = delete;
    ~VWaveOverstepDetector() override;

    void Put(const VFramePtr& frame) override;
    void Finish() override;

    int32_t GetSide() const { return side_; }
    const VWorstOverstepSelector& GetSelector() const { return selector_; }

private:
    VWaveOverstepDetector(const VWaveChainParameters& parameters, int32_t side, std::unique_ptr<VWaveCheck> check,
                          const VWaveContext& context);
    void MoveSelectorOut();

    const wchar_t* name_;
    VPointExtractors extractors_;
    PointMaker maker_;
    int32_t side_;
    int held_ = 0;
    double previous_ = 0;
    VConstantFilter constantFilter_;
    VFindExtremum extremumFinder_;
    VFindWave waveFinder_;
    VWaveFilter waveFilter_;
    std::unique_ptr<VWaveCheck> check_;
    VWorstOverstepSelector selector_;
};
