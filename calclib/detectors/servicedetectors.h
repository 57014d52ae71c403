#pragma once

// The service checks of the measuring system itself: whether the odometer
// agrees with the markers (wheel diameter), whether each gauge channel
// agrees with the main gauge in level (zero offset) and in shape
// (correlation), and what the gauges and the level read over the control
// areas of the a-priori data. The first three report at Finish, the
// control-area detector whenever an area ends (and at Finish for one still
// open, so that no area measured to the end of the ride is lost).

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "baselib/point.h"
#include "baselib/statistics.h"
#include "calclib/detection/detectiontuning.h"
#include "calclib/detection/stagequeue.h"
#include "calclib/intake/coordcorrection.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/situation/pointextractors.h"

class VDetectOptions;
class VMvParameter;
class VTrackSituation;
struct VRideContext;

using VServiceStage = VRingQueuedProcessor<std::shared_ptr<VMvParameter>, VOverstepPtr>;

// The last frame coordinate of the wheel and gauge-zero checks: the first
// frame's as it is, then each frame's rounded towards the previous one
// (down when it grew, up otherwise).
class VLastFrameCoord {
public:
    void Update(double x);
    double Get() const { return coord_; }

private:
    double coord_ = 0;
};

// At Finish, under the coordinate correction's lock: one record of the mean
// odometer error when a marker was bound during the ride.
class VWheelDiameterDetector : public VServiceStage {
public:
    // The context's situation and coordinate correction must outlive it.
    explicit VWheelDiameterDetector(const VRideContext& context);
    void Put(const std::shared_ptr<VMvParameter>& frame) override;
    void Finish() override;

private:
    const VTrackSituation& situation_;
    VCoordCorrectionAccess correction_;
    std::shared_ptr<const VDetectOptions> options_;
    VLastFrameCoord last_;
};

// The channels compared with the main gauge, in this order: the gauge
// channel, PPR, front, rear.
inline constexpr std::size_t kWidthChannels = 4;

// The mean difference of each gauge channel from the main gauge on straight
// track: a record when more than 1000 differences differ by more than 2 mm.
class VWidthZeroDetector : public VServiceStage {
public:
    explicit VWidthZeroDetector(const VRideContext& context);
    void Put(const std::shared_ptr<VMvParameter>& frame) override;
    void Finish() override;

    const VRunningStats& GetStats(std::size_t channel) const { return stats_.at(channel); }

private:
    const VTrackSituation& situation_;
    std::shared_ptr<const VDetectOptions> options_;
    VPointExtractors points_;
    std::array<bool, kWidthChannels> used_{};
    std::array<VRunningStats, kWidthChannels> stats_;
    VLastFrameCoord last_;
};

// The correlation of each gauge channel with the main gauge: a record when
// more than 10000 pairs correlate below 0.9.
class VCorrelationVerificator : public VServiceStage {
public:
    explicit VCorrelationVerificator(const VRideContext& context);
    void Put(const std::shared_ptr<VMvParameter>& frame) override;
    void Finish() override;

private:
    const VTrackSituation& situation_;
    std::shared_ptr<const VDetectOptions> options_;
    VPointExtractors points_;
    std::array<VCorrelation, kWidthChannels> correlations_;
    double last_ = 0;
};

// The records of one control area from the points measured over it on the
// parameter: the mean record, and the deviation record when the passport
// deviation is not 0 (or forceSko). A point whose value is no finite number
// counts as corrupt; only corrupt points (a switched-off channel) give no
// record, as nothing was measured. The ride's control-area detector and the
// data set's a-posteriori calculation both assess by it.
std::vector<VOverstepPtr> AssessControlSection(std::deque<VPoint> points, const VTrackSituation& situation,
                                               int parameterCode, uint32_t meanType, uint32_t deviationType,
                                               const std::shared_ptr<const VDetectOptions>& options, bool forceSko);

// The mean and the deviation of the gauges (control areas of kind 1) and of
// the level (kind 0) over each control area, against its passport values.
class VControlSectionDetector : public VServiceStage {
public:
    // FORCE_CONTROL_SECTION_SKO of the tuning lets a deviation record with
    // a passport deviation of 0 out.
    VControlSectionDetector(const VRideContext& context, const VDetectionTuning& tuning);
    void Put(const std::shared_ptr<VMvParameter>& frame) override;
    // Closes the areas still open.
    void Finish() override;

    struct Group {
        int parameterCode;
        uint32_t meanType;
        uint32_t deviationType;
        VPointExtractors::Extractor extractor;
        std::deque<VPoint> points;
    };

private:
    void Close(Group& group);

    const VTrackSituation& situation_;
    std::shared_ptr<const VDetectOptions> options_;
    VPointExtractors points_;
    bool forceSko_;
    std::array<Group, 6> groups_;
};
