#pragma once

// The detectors and kilometre stages of a route section, made when the
// section starts, and the express detector of the ride, which lives as long
// as the ride processor.
//
// The section's stages: the geometry, extra and service detectors (each
// always made: the options choose their members, and with
// DISABLE_ALL_DETECTORS "Да" they find nothing, while the geometry detector
// still tells the situation the ride's time base and direction of travel),
// the rail-gap extractor, the kilometre aggregator, the kilometre processor
// and its rater, and the XLSX deviation report. The chains, the writer and
// the kilometre sheets are the chain builder's.

#include <memory>
#include <string>

#include "calclib/ride/rideprocessor.h"

class VMVKmProcessor;
struct VGeometryContext;
struct VRideContext;

// The kilometre processor in the ride processor's slot.
class VRideKmProcessorStage final : public VRideKmProcessor {
public:
    // The context's situation must outlive the stage.
    explicit VRideKmProcessorStage(const VRideContext& context);
    ~VRideKmProcessorStage() override;

    void Put(const VRideFramePtr& frame) override;
    void Put(const VOverstepPtr& overstep) override;
    bool Ready() const override;
    bool Empty() const override;
    const VRideKmPtr& Front() const override;
    void Pop() override;
    VRideKmPtr TakeFront() override;
    void Flush() override;
    void Finish() override;

private:
    std::unique_ptr<VMVKmProcessor> km_;
};

// The section's stages for the ride of the context, whose situation is the
// section's own VSituation (another kind throws std::invalid_argument); the
// detectors read it through their situation roles, which live as long as
// the geometry detector. The report writes "<rideFileName>_oversteps.xlsx",
// "_control.xlsx" and "_km.xlsx" into the ride folder when its last
// reference goes.
VRideSectionStages MakeSectionStages(const VRideContext& context, const std::wstring& rideFolder,
                                     const std::wstring& rideFileName);

// The same with the geometry detector's context given: its situation roles
// (which must outlive the stages) and tuning values, the ride context being
// the one it holds.
VRideSectionStages MakeSectionStages(const VGeometryContext& context, const std::wstring& rideFolder,
                                     const std::wstring& rideFileName);

// The section stage maker the ride processor uses when given none: the
// stages MakeSectionStages makes for the start's context, folder and file
// name put into their slots (the writer, the sheets and the chains are left
// as they are).
void FillSectionStages(const VSectionStageStart& start, VRideSectionStages& stages);

// The ride's express detector, for the ride processor's constructor: the
// members the ride's options call for.
std::shared_ptr<VRideDetector> MakeExpressDetector(const VRideContext& context);
