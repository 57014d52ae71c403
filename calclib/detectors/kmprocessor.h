#pragma once

// The kilometre stages of a ride: VMVKmProcessor gathers the frames and the
// finished deviations of each kilometre into a kilometre record and hands
// the records on once later kilometres have gone far enough; VKmRater runs
// the kilometre-level detectors over each record and closes it.

#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <set>

#include "baselib/processing.h"
#include "calclib/detection/stagequeue.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/overstep.h"

class VDetectOptions;
class VMvParameter;
class VTrackSituation;
struct VRideContext;

using VFramePtr = std::shared_ptr<VMvParameter>;
using VKmDataPtr = std::shared_ptr<VMVKmData>;

// Holds frames back while they lie in a curve and releases them together,
// up to and including the first frame outside it. The curve of a frame is
// its measured curve side with USE_CURV, else the passport plan sign.
class VMvParameterCurveDelay : public VRingQueuedProcessor<VFramePtr, VFramePtr> {
public:
    explicit VMvParameterCurveDelay(const VRideContext& context);
    void Put(const VFramePtr& frame) override;
    void Flush() override;

private:
    const VTrackSituation& situation_;
    bool useCurv_;
    std::deque<VFramePtr> held_;
};

// Frames in, deviations in, kilometre records out (oldest first).
//
// A deviation goes to the queued record of its kilometre and division index
// once that record holds frames spanning more than 0 m; one that comes
// before its kilometre opens waits. One whose kilometre has already been
// handed on, or that lies in no kilometre (index -1), is reported at once
// ("Не обработано отступление: ...") and dropped; those still waiting when
// the stage is destroyed are reported then. A frame whose coordinate is no
// number lies in no kilometre and is not filed.
class VMVKmProcessor : public VDataIn<VFramePtr>, public VDataIn<VOverstepPtr>, public VDataOut<VKmDataPtr> {
public:
    // The context's situation must outlive the stage.
    explicit VMVKmProcessor(const VRideContext& context);
    ~VMVKmProcessor() override;

    void Put(const VFramePtr& frame) override;
    void Put(const VOverstepPtr& overstep) override;

    // More than 2 records whose first and last opened more than 2000 m apart.
    bool Ready() const override;
    bool Empty() const override { return kms_.empty(); }
    const VKmDataPtr& Front() const override { return kms_.front(); }
    void Pop() override;
    // Releases the frames the curve delay holds and files them.
    void Flush() override;

    std::size_t GetPendingCount() const { return pending_.size(); }
    // The deviations reported as unplaced so far (those still pending not
    // counted).
    std::size_t GetReportedCount() const { return reported_; }
    std::size_t GetQueuedCount() const { return kms_.size(); }

private:
    void ProcessFrame(const VFramePtr& frame);
    // The queued record that takes deviations of the index now; null when
    // none does.
    VMVKmData* FindAttachable(int64_t index) const;
    void AttachOversteps(int64_t index);
    void Report(const VOverstepPtr& overstep);

    const VTrackSituation& situation_;
    std::shared_ptr<const VDetectOptions> options_;
    int32_t instruction_;
    bool expand_;
    VMvParameterCurveDelay delay_;
    std::deque<VKmDataPtr> kms_;
    std::list<VOverstepPtr> pending_;
    std::deque<VFramePtr> history_;
    // The indices of the records handed on.
    std::set<int64_t> left_;
    std::size_t reported_ = 0;
};

// Rates each kilometre record put in and passes it on: under "ЦП-617" the
// K100, K60, W10 and D3 counts; otherwise the canting and NPK summaries and
// the kilometre's closing checks (failure, side track, no speeds).
class VKmRater : public VRingQueuedProcessor<VKmDataPtr, VKmDataPtr> {
public:
    // The context's situation must outlive the stage.
    explicit VKmRater(const VRideContext& context);
    void Put(const VKmDataPtr& km) override;

    void DetectKmDeviations(VMVKmData& km) const;
    void DetectSummaries(VMVKmData& km) const;

private:
    const VTrackSituation& situation_;
    std::shared_ptr<const VDetectOptions> options_;
    bool cp617_;
};

// ------------------------------------------------- kilometre-level detectors

// Collects the deviations its test accepts (never excluded ones) and, on
// Flush, builds its record from them when there are any.
class VKmLevelDetector : public VRingQueuedProcessor<VOverstepPtr, VOverstepPtr> {
public:
    using Test = std::function<bool(const VBasicOverstep&)>;
    using Build = std::function<VOverstepPtr(std::deque<VOverstepPtr>)>;

    VKmLevelDetector(Test test, Build build) : test_(std::move(test)), build_(std::move(build)) {}
    void Put(const VOverstepPtr& overstep) override;
    void Flush() override;

private:
    Test test_;
    Build build_;
    std::deque<VOverstepPtr> collected_;
};

// Degree 2 over 60 up to 140 km/h; more than 100 counted makes a K100.
std::unique_ptr<VKmLevelDetector> MakeK100OverstepDetector(const VTrackSituation& situation,
                                          const std::shared_ptr<const VDetectOptions>& options);
// Degree-2 pits, distortions and alignments over 60 up to 140 km/h; more
// than 60 makes a K60.
std::unique_ptr<VKmLevelDetector> MakeK60OverstepDetector(const VTrackSituation& situation,
                                         const std::shared_ptr<const VDetectOptions>& options);
// Degree-3 widenings and narrowings over 25 up to 140 km/h; more than 10
// makes a W10.
std::unique_ptr<VKmLevelDetector> MakeW10OverstepDetector(const VTrackSituation& situation,
                                         const std::shared_ptr<const VDetectOptions>& options);
// Degree-3 pits, distortions, alignments and levels; a D3 when it restricts
// speed.
std::unique_ptr<VKmLevelDetector> MakeD3OverstepDetector(const VTrackSituation& situation,
                                        const std::shared_ptr<const VDetectOptions>& options);

// The canting (10039 ... 10042) or NPK (10076 ... 10079) deviations in four
// lists by side (left, other) and value (above 5, not); one summary per
// list that is not empty, in that order.
class VSummaryOverstepDetector : public VRingQueuedProcessor<VOverstepPtr, VOverstepPtr> {
public:
    VSummaryOverstepDetector(bool canting, const VTrackSituation& situation,
                             std::shared_ptr<const VDetectOptions> options);
    void Put(const VOverstepPtr& overstep) override;
    void Flush() override;

private:
    bool canting_;
    const VTrackSituation& situation_;
    std::shared_ptr<const VDetectOptions> options_;
    std::deque<VOverstepPtr> lists_[4];
};
