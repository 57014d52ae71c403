#pragma once

// The additional-parameter, service and express top detectors of a ride.
// The first two run the ordered flow of orderedflow.h over member stages of
// their own: deviations leave in coordinate order along the direction of
// travel, each once the car is more than 150 m past it. The express
// detector passes its findings on at once, unordered.

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "calclib/detection/dataparallel.h"
#include "calclib/detection/detectiontuning.h"
#include "calclib/detection/overstepaggregator.h"
#include "calclib/detectors/orderedflow.h"
#include "calclib/oversteps/overstep.h"

class VMvParameter;
class VTrackSituation;
struct VRideContext;

// The ordered flow over member stages fed in the order they are added;
// kilometres and divisions are those of the situation's kilometre and
// division index. Finish passes the end signal to each member and moves
// what they release into the arranger (without an arranger it stays with
// them).
class VOrderedTopDetector : public VOrderedOverstepFlow {
public:
    void Finish() override;

    // The member stages in the order they are fed.
    const std::vector<std::shared_ptr<VTopMemberStage>>& GetStages() const { return stages_; }

protected:
    // The context's situation must outlive the detector.
    explicit VOrderedTopDetector(const VRideContext& context);
    // Adds an empty member stage behind those there are and returns it.
    VTopMemberStage& AddStage();

private:
    int64_t GetKmIndex(double x) override;
    int64_t GetDivisionIndex(double x) override;

    std::vector<std::shared_ptr<VTopMemberStage>> stages_;
    // The kilometre and division index of the place last asked, so that
    // both come from one query.
    double indexedAt_ = std::numeric_limits<double>::quiet_NaN();
    uint64_t index_ = 0;
};

// The deviations of the additional parameters (rail wear, gaps, canting,
// NPK, profile, accelerations) and, once per kilometre, a mark for each
// additional channel that is switched off (types 68 to 73, category 4).
class VExtraOverstepDetector : public VOrderedTopDetector {
public:
    // Nothing at all with DISABLE_ALL_DETECTORS "Да".
    explicit VExtraOverstepDetector(const VRideContext& context);

    VTopMemberStage& GetMarkStage() const { return *GetStages().at(0); }
    VTopMemberStage& GetDeviationStage() const { return *GetStages().at(1); }
};

// The service checks: wheel diameter always; gauge zero and correlation
// when the gauge is used; the control areas when the gauge or the level is.
class VServiceOverstepDetector : public VOrderedTopDetector {
public:
    // Nothing at all with DISABLE_ALL_DETECTORS "Да".
    VServiceOverstepDetector(const VRideContext& context, const VDetectionTuning& tuning);

    VTopMemberStage& GetServiceStage() const { return *GetStages().at(0); }
};

// The express assessment: each member's findings go to the collector as
// they come, member by member, in arrival order.
class VMVExpressDetector : public VDataProcessor<std::shared_ptr<VMvParameter>, VOverstepPtr> {
public:
    using Member = VDataProcessor<std::shared_ptr<VMvParameter>, VOverstepPtr>;

    // The members the options call for: gauge widening and narrowing when
    // the gauge is used, wear per rail, rail gaps per rail.
    explicit VMVExpressDetector(const VRideContext& context);
    // The members given, in order.
    explicit VMVExpressDetector(std::vector<std::shared_ptr<Member>> members);
    VMVExpressDetector(const VMVExpressDetector&) = delete;
    VMVExpressDetector& operator=(const VMVExpressDetector&) = delete;
    // With deviations still in the collector: the detector's and the
    // collector's lines, once each.
    ~VMVExpressDetector() override;

    void Put(const std::shared_ptr<VMvParameter>& frame) override;
    // Both end signals reach the members, and what they then release is
    // collected, so that nothing a member holds at the end is lost.
    void Flush() override;
    void Finish() override;

    bool Ready() const override { return collector_.Ready(); }
    bool Empty() const override { return collector_.Empty(); }
    const VOverstepPtr& Front() const override { return collector_.Front(); }
    void Pop() override { collector_.Pop(); }
    VOverstepPtr TakeFront() override { return collector_.TakeFront(); }

    std::size_t GetMemberCount() const { return express_.GetStageCount(); }

private:
    void Collect();

    VTopMemberStage express_;
    VOverstepAggregator collector_;
};
