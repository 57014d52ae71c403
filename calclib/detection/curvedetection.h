#pragma once

// The curves of the ride and their zero lines.
//
// VCurveDetector (one per curve side, -1 and +1) follows the frames whose
// plan lies beyond the detection threshold on its side (a frame whose
// coordinate is not a number ends the run); when such a run
// ends it judges it by its angle, length and radius (or, with the passport
// check, by a passport curve there) and, for a curve, gives its frames the
// side as curveSide, marks its start and end (kinds 2 and 3, valued with
// the angle) and logs it. A curve still open at the end of the data is
// signed and logged but not marked.
//
// VZeroLineCreator gathers the frames of each signed plan curve and of each
// stretch of large cross level, and has the ride's situation fit the
// working plan and level zero lines of that curve from them; it holds the
// frames until no open stretch can still cover them. A curve cut by the
// start or the end of the ride is completed by its mirror image first.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

#include "calclib/detection/stagequeue.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/intake/recordring.h"
#include "calclib/situation/pointextractors.h"

class VDetectOptions;
class VSituationWriter;
class VTrackSituation;
struct VRideContext;

using VCurveStage = VRingQueuedProcessor<std::shared_ptr<VMvParameter>, std::shared_ptr<VMvParameter>>;

// The tuning values of the ".debug" file these stages read, resolved once.
struct VCurveTuning {
    double rangeHigh = 2.0;  // CURVE_DETECTION_RANGE_HIGH: the threshold with speeds (mm)
    double rangeLow = 2.0;   // CURVE_DETECTION_RANGE_LOW: without them
    double minLevel = 5.0;   // MIN_LEVEL: the level counted for a level curve (mm)
};
VCurveTuning ResolveCurveTuning();

// What both stages read of the ride to judge a stretch of frames.
class VCurveJudge {
public:
    // The context's situation and option sets must be set ("Null pointer"
    // otherwise).
    VCurveJudge(const VRideContext& context, const VCurveTuning& tuning);

    // The plan threshold: by whether the situation has speeds.
    double GetThreshold() const { return threshold_; }
    // MIN_CURVE_ANGLE less 10 minutes on a stretch faster than 140 km/h,
    // else plus 10, in radians.
    double GetMinAngle(bool highSpeed) const { return highSpeed ? minAngleHigh_ : minAngleLow_; }
    double GetMinLength() const { return minLength_; }
    // The largest speed over [a, b] (either order) exceeds 140 km/h.
    bool IsHighSpeedRange(double a, double b) const;

    const VTrackSituation& situation;
    VPointExtractors points;

private:
    double threshold_;
    double minAngleHigh_;
    double minAngleLow_;
    double minLength_;
};

class VCurveDetector : public VCurveStage {
public:
    // The largest radius (m) of a curve on a fast stretch, and elsewhere.
    static constexpr double kMaxRadiusHigh = 15000.0;
    static constexpr double kMaxRadiusLow = 10000.0;

    VCurveDetector(const VRideContext& context, int sign, bool passportCheck, const VCurveTuning& tuning = {});
    ~VCurveDetector() override;
    void Put(const std::shared_ptr<VMvParameter>& frame) override;
    // Judges the open candidate (signing, not marking, a curve) and releases
    // it.
    void Flush() override;

    int GetSign() const { return sign_; }
    std::size_t GetHeldCount() const { return candidate_.size(); }

private:
    bool InPlanRange(const VMvParameter& frame) const;
    void CloseCandidate(bool atEnd);

    VCurveJudge judge_;
    std::shared_ptr<const VDetectOptions> options_;
    int sign_;
    bool passportCheck_;
    VRecordRing<std::shared_ptr<VMvParameter>> candidate_;
};

class VZeroLineCreator : public VCurveStage {
public:
    // A level stretch is fitted only when more than this many of its frames
    // lie in a plan curve of its side.
    static constexpr std::size_t kMinLevelCurveFrames = 50;
    // The cross level (mm) a level stretch lies beyond on its side.
    static constexpr double kLevelThreshold = 1.0;

    // The context's situation, its writer and the option sets must be set
    // ("Null pointer" otherwise).
    explicit VZeroLineCreator(const VRideContext& context, const VCurveTuning& tuning = {});
    ~VZeroLineCreator() override;
    void Put(const std::shared_ptr<VMvParameter>& frame) override;
    // Fits the open stretches (those reaching the last frame as cut by the
    // end of the ride) and releases every held frame.
    void Flush() override;

    std::size_t GetHeldCount() const { return held_.size(); }

private:
    using Queue = VRecordRing<std::shared_ptr<VMvParameter>>;
    static std::size_t Index(int sign) { return sign < 0 ? 0 : 1; }
    void ProcessPlan(int sign);
    void ProcessLevel(int sign);
    // The queue's frames as the fit takes them, mirrored when the start or
    // the end of the ride cut it; true when it did.
    bool PrepareFit(const Queue& queue, const wchar_t* what);
    bool InAnySpan(double x) const;

    VCurveJudge judge_;
    VSituationWriter& writer_;
    bool useLevel_;
    bool usePassport_;
    double minLevel_;
    VRecordRing<std::shared_ptr<VMvParameter>> held_;
    std::array<Queue, 2> plan_;
    std::array<Queue, 2> level_;
    // What the last fit was handed.
    std::deque<std::shared_ptr<VMvParameter>> fit_;
    double firstCoord_;
    double lastCoord_;
    bool started_ = false;
};
