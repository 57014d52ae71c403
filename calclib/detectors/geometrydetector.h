#pragma once

// The geometry deviation detector: the chain stage that finds the gauge,
// pit, alignment, cross-level and distortion deviations of a ride, the
// groups and combinations of those, the curve-wide assessments and the
// service marks of corrupt or switched-off parameters, and releases them in
// coordinate order along the direction of travel, each once the car is more
// than 150 m past it.
//
// Inside: a service stage and a deviation stage fed with the frames side by
// side, a group stage fed with every deviation of the deviation stage, and
// the arranger that orders the output of all three. The members are chosen
// once, when the detector is built, by the instruction ("ЦДИ-436/р", "ЦП-617"
// or another) and the use flags of the ride's decoding modes; with
// DISABLE_ALL_DETECTORS "Да" there are none.
//
// Put: the first frame gives the situation the ride's time base (its GPS
// time) and ride time; a new kilometre, or a new division within a
// kilometre, flushes the stages before the frame goes in; a frame outside
// the way's direction flushes the two frame stages instead of feeding them.
// The first frame at a coordinate other than its predecessor's fixes the
// direction of travel: the arranger of that order is made, the situation
// learns the direction of movement and the car's orientation (the sign of
// the frame's speed), and the log says so at debug level; from the next
// moving frame on, the car's coordinate and what the stages have ready move
// to the arranger, each deviation of the deviation stage first to the
// arranger, then to the group stage. A frame whose coordinate is no finite
// number is passed over after the first-frame step.
//
// Flush moves everything the stages hold into the arranger (nothing before
// the direction is known); the arranger itself keeps its deviations until
// they are 150 m behind the car or the chain drains the detector through
// Empty. Finish passes Finish to the three stages and moves nothing: at the
// end of a ride the chain calls Finish, Flush, and drains.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "baselib/processing.h"
#include "calclib/detection/dataparallel.h"
#include "calclib/detection/indexchangetracker.h"
#include "calclib/detection/oversteparranger.h"
#include "calclib/detectors/geometrycontext.h"
#include "calclib/detectors/summarycurve.h"
#include "calclib/oversteps/coordhistory.h"
#include "calclib/oversteps/overstep.h"

class VMvParameter;

using VGeometryFramePtr = std::shared_ptr<VMvParameter>;
using VGeometryFrameStage = VDataProcessor<VGeometryFramePtr, VOverstepPtr>;

// Stand-ins for the members of the gauge family: each maker builds its
// stage for the context. Without makers the detector builds the gauge
// family itself (widening, narrowing and run-off of the instruction's
// variant; transition width and width difference for the curve assessment).
struct VGeometryFamilies {
    using Maker = std::function<std::shared_ptr<VGeometryFrameStage>(const VGeometryContext&)>;
    using Named = std::pair<std::wstring, Maker>;

    // In place of widening, narrowing and run-off when the gauge is used.
    std::vector<Named> gauge;
    // In place of the per-curve gauge detectors of the summary curve
    // assessment (transition width, gauge difference) where set; its level
    // steps are the level family's own.
    VCurveDetectorMakers curve;
};

class VGeometryOverstepDetector : public VGeometryFrameStage {
public:
    // The ride's context with its writing role; none throws "Null pointer".
    explicit VGeometryOverstepDetector(const VGeometryContext& context, const VGeometryFamilies& families = {});
    VGeometryOverstepDetector(const VGeometryOverstepDetector&) = delete;
    VGeometryOverstepDetector& operator=(const VGeometryOverstepDetector&) = delete;

    void Put(const VGeometryFramePtr& frame) override;
    void Flush() override;
    void Finish() override;

    // The arranger's; before it exists never ready, always empty.
    bool Ready() const override { return arranger_ && arranger_->Ready(); }
    bool Empty() const override { return !arranger_ || arranger_->Empty(); }
    const VOverstepPtr& Front() const override;
    void Pop() override;

    // The class names of the members of each stage, in order.
    const std::vector<std::wstring>& GetServiceMembers() const { return serviceNames_; }
    const std::vector<std::wstring>& GetDeviationMembers() const { return deviationNames_; }
    const std::vector<std::wstring>& GetGroupMembers() const { return groupNames_; }
    // The arranger, null until the direction of travel is known.
    const VOverstepArranger* GetArranger() const { return arranger_.get(); }
    // What the arranger holds.
    std::size_t GetHeldCount() const;

private:
    void AddService(const wchar_t* name, std::shared_ptr<VGeometryFrameStage> stage);
    void AddDeviation(const std::wstring& name, std::shared_ptr<VGeometryFrameStage> stage);
    template <class Stage>
    void AddGroup(const wchar_t* name, std::shared_ptr<Stage> stage);
    void Assemble(const VGeometryFamilies& families);
    // Moves a deviation of the deviation stage to the arranger, then to the
    // group stage.
    void Distribute(const VOverstepPtr& overstep);

    VGeometryContext context_;
    VDataParallel<VGeometryFramePtr, VOverstepPtr> service_;
    VDataParallel<VGeometryFramePtr, VOverstepPtr> deviations_;
    VDataParallel<VOverstepPtr, VOverstepPtr> groups_;
    VCoordHistory history_;
    VIndexChangeTracker kmTracker_;
    VIndexChangeTracker divisionTracker_;
    std::shared_ptr<VOverstepArranger> arranger_;
    bool firstDone_ = false;
    // The group members that close their windows by the car's coordinate.
    std::vector<VDataIn<double>*> coordinateInputs_;
    std::vector<std::wstring> serviceNames_;
    std::vector<std::wstring> deviationNames_;
    std::vector<std::wstring> groupNames_;
};
