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
// The flow is the ordered flow of orderedflow.h: the service and deviation
// stages are its frame stages, the group stage the follower of the
// deviation stage, each deviation reaching the arranger first, then the
// group stage. The first frame gives the situation the ride's time base
// (its GPS time) and ride time; when the direction of travel is fixed the
// situation learns the direction of movement and the car's orientation (the
// sign of the frame's speed), and the log says so at debug level. The
// kilometre and division changes are those of the geometry role. At the end
// of a ride the chain calls Finish, Flush, and drains.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "baselib/processing.h"
#include "calclib/detectors/geometrycontext.h"
#include "calclib/detectors/orderedflow.h"
#include "calclib/detectors/summarycurve.h"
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

class VGeometryOverstepDetector : public VOrderedOverstepFlow {
public:
    // The ride's context with its writing role; none throws "Null pointer".
    explicit VGeometryOverstepDetector(const VGeometryContext& context, const VGeometryFamilies& families = {});

    // The class names of the members of each stage, in order.
    const std::vector<std::wstring>& GetServiceMembers() const { return serviceNames_; }
    const std::vector<std::wstring>& GetDeviationMembers() const { return deviationNames_; }
    const std::vector<std::wstring>& GetGroupMembers() const { return groupNames_; }

private:
    int64_t GetKmIndex(double x) override;
    int64_t GetDivisionIndex(double x) override;
    // The ride's time base and ride time.
    void OnFirstFrame(const VMvParameter& frame) override;
    // The direction of movement and the car's orientation, logged.
    void OnDirection(double d, const VMvParameter& frame) override;

    void AddService(const wchar_t* name, std::shared_ptr<VGeometryFrameStage> stage);
    void AddDeviation(const std::wstring& name, std::shared_ptr<VGeometryFrameStage> stage);
    template <class Stage>
    void AddGroup(const wchar_t* name, std::shared_ptr<Stage> stage);
    void Assemble(const VGeometryFamilies& families);

    VGeometryContext context_;
    VTopMemberStage service_;
    VTopMemberStage deviations_;
    VOverstepStage groups_;
    std::vector<std::wstring> serviceNames_;
    std::vector<std::wstring> deviationNames_;
    std::vector<std::wstring> groupNames_;
};
