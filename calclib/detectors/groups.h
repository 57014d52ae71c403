#pragma once

// Groups of pits, alignment and distortion deviations: clusters of close
// deviations of one kind that, together, restrict speed where each alone
// would not. A group detector sees every deviation of the first stage,
// collects those its condition accepts, and outputs a group record only when
// the record restricts speed; its members keep their own way.
//
// VOverstepGroupDetector<Overstep, Condition>: a window of accepted
// deviations no longer than its length (from the oldest to the newest, the
// largest end-to-end distance); as soon as it holds the minimum count, one
// group of exactly those is made and the window emptied.
// VPitGroupDetector: three pits of degree 2 or more above 15 mm on each rail,
// each within 18 m of the previous pit of its rail. VDistortionGroupDetector:
// distortions within 30 m of each other, 3 under "ЦП-617", else 2.
//
// Destroyed with groups in the output, each writes "<its name>: Необработанные
// данные..." to the log.

#include <cstdint>
#include <deque>
#include <memory>

#include "calclib/detection/stagequeue.h"
#include "calclib/detectors/wavecontext.h"
#include "calclib/oversteps/overstep_classes.h"

// ------------------------------------------------------------ records
// Each record: begin at the first member's rounded coordinate, end at the
// last one's, extent rounded up, the speeds of the place halfway, the
// restriction by the family's rule and the comment "[m1-m2]" of the two
// members' metres.
std::shared_ptr<VPitGroupOverstep> MakePitGroupOverstep(const std::deque<VOverstepPtr>& members,
                                                        const VWaveContext& context);
// The left and right pits merged by rounded coordinate, the left first on
// equal coordinates.
std::shared_ptr<VPitGroupOverstep> MakePitGroupOverstep(const std::deque<VOverstepPtr>& left,
                                                        const std::deque<VOverstepPtr>& right,
                                                        const VWaveContext& context);
std::shared_ptr<V8PitGroupOverstep> Make8PitGroupOverstep(const std::deque<VOverstepPtr>& members,
                                                          const VWaveContext& context);
std::shared_ptr<VRichGroupOverstep> MakeRichGroupOverstep(const std::deque<VOverstepPtr>& members,
                                                          const VWaveContext& context);
std::shared_ptr<VDistortionGroupOverstep> MakeDistortionGroupOverstep(const std::deque<VOverstepPtr>& members,
                                                                      const VWaveContext& context);
// The restriction steps down while 3 or more members still reach degree 3
// or 4 (CountHighDegrees, through the process-wide condition makers) and
// the largest speed is above 140.
std::shared_ptr<VRichOrDistortionGroupOverstep> MakeRichOrDistortionGroupOverstep(
    const std::deque<VOverstepPtr>& members, const VWaveContext& context);

// ------------------------------------------------------------ conditions
// Each first requires a deviation not excluded from the assessment.
struct V8PitGroupCondition {
    bool Accepts(const VBasicOverstep& o, const VWaveContext& context, int32_t side) const;
};
struct VPitGroupCondition {
    bool Accepts(const VBasicOverstep& o, const VWaveContext& context, int32_t side) const;
};
// Tests no type: side and degree 3 under "ЦП-617"; else degree 2 or more,
// value above 25, extent below 20.
struct VRichGroupCondition {
    bool Accepts(const VBasicOverstep& o, const VWaveContext& context, int32_t side) const;
};
struct VDistortionGroupCondition {
    bool Accepts(const VBasicOverstep& o, const VWaveContext& context, int32_t side) const;
};
struct VRichOrDistortionGroupCondition {
    bool Accepts(const VBasicOverstep& o, const VWaveContext& context, int32_t side) const;
};

// The record maker of each group class.
template <class Overstep>
struct VGroupRecordMaker;
template <>
struct VGroupRecordMaker<VPitGroupOverstep> {
    static constexpr auto Make = static_cast<std::shared_ptr<VPitGroupOverstep> (*)(
        const std::deque<VOverstepPtr>&, const VWaveContext&)>(&MakePitGroupOverstep);
};
template <>
struct VGroupRecordMaker<V8PitGroupOverstep> {
    static constexpr auto Make = &Make8PitGroupOverstep;
};
template <>
struct VGroupRecordMaker<VRichGroupOverstep> {
    static constexpr auto Make = &MakeRichGroupOverstep;
};
template <>
struct VGroupRecordMaker<VDistortionGroupOverstep> {
    static constexpr auto Make = &MakeDistortionGroupOverstep;
};
template <>
struct VGroupRecordMaker<VRichOrDistortionGroupOverstep> {
    static constexpr auto Make = &MakeRichOrDistortionGroupOverstep;
};

// ------------------------------------------------------------ detectors

template <class Overstep, class Condition>
class VOverstepGroupDetector : public VRingQueuedProcessor<VOverstepPtr, VOverstepPtr> {
public:
    VOverstepGroupDetector(double windowLength, int32_t minCount, int32_t side, const VWaveContext& context)
        : windowLength_(windowLength), minCount_(minCount), side_(side), context_(context)
    {
    }
    VOverstepGroupDetector(const VOverstepGroupDetector&) = delete;
    VOverstepGroupDetector& operator=(const VOverstepGroupDetector&) = delete;
    ~VOverstepGroupDetector() override { ReportUnprocessed(L"VGroupDetector"); }

    void Put(const VOverstepPtr& overstep) override
    {
        if (Condition().Accepts(*overstep, context_, side_))
            window_.push_back(overstep);
        while (!window_.empty() && window_.front()->GetMaxEndDistance(*window_.back()) > windowLength_)
            window_.pop_front();
        Flush();
    }
    void Flush() override
    {
        if (static_cast<int32_t>(window_.size()) < minCount_)
            return;
        std::shared_ptr<Overstep> group = VGroupRecordMaker<Overstep>::Make(window_, context_);
        if (group->RestrictsSpeed())
            output_.push_back(std::move(group));
        window_.clear();
    }
    const std::deque<VOverstepPtr>& GetWindow() const { return window_; }

private:
    double windowLength_;
    int32_t minCount_;
    int32_t side_;
    VWaveContext context_;
    std::deque<VOverstepPtr> window_;
};

class VPitGroupDetector : public VRingQueuedProcessor<VOverstepPtr, VOverstepPtr>, public VDataIn<double> {
public:
    explicit VPitGroupDetector(const VWaveContext& context) : context_(context) {}
    VPitGroupDetector(const VPitGroupDetector&) = delete;
    VPitGroupDetector& operator=(const VPitGroupDetector&) = delete;
    ~VPitGroupDetector() override;

    void Put(const VOverstepPtr& overstep) override;
    // Closes the windows when the car is more than 50 m past the newest pit
    // of the left (else the right) window.
    void Put(const double& coord) override;
    void Flush() override;

private:
    VWaveContext context_;
    std::deque<VOverstepPtr> left_;
    std::deque<VOverstepPtr> right_;
};

class VDistortionGroupDetector : public VRingQueuedProcessor<VOverstepPtr, VOverstepPtr>, public VDataIn<double> {
public:
    explicit VDistortionGroupDetector(const VWaveContext& context) : context_(context) {}
    VDistortionGroupDetector(const VDistortionGroupDetector&) = delete;
    VDistortionGroupDetector& operator=(const VDistortionGroupDetector&) = delete;
    ~VDistortionGroupDetector() override;

    void Put(const VOverstepPtr& overstep) override;
    // Closes the window when the car is more than 100 m past its newest.
    void Put(const double& coord) override;
    void Flush() override;

private:
    VWaveContext context_;
    std::deque<VOverstepPtr> window_;
};

// The five group detectors of the geometry detector's second stage.
using VPitGroupOverstepDetector = VOverstepGroupDetector<VPitGroupOverstep, VPitGroupCondition>;
using V8PitGroupOverstepDetector = VOverstepGroupDetector<V8PitGroupOverstep, V8PitGroupCondition>;
using VRichGroupOverstepDetector = VOverstepGroupDetector<VRichGroupOverstep, VRichGroupCondition>;
using VDistortionGroupOverstepDetector = VOverstepGroupDetector<VDistortionGroupOverstep, VDistortionGroupCondition>;
using VRichOrDistortionGroupOverstepDetector =
    VOverstepGroupDetector<VRichOrDistortionGroupOverstep, VRichOrDistortionGroupCondition>;
