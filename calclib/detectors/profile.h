#pragma once

// The longitudinal profile of the rail: the stage that integrates the
// gradient of the frames into their profile slot, the detector of profile
// unevenness, its condition, and the equivalent-conicity condition and
// record.
//
// VProfileCalculator: the first frame's profile is 0; each later frame adds
// tan(mean gradient / 1000) x the distance in cm (gradients in per mille,
// the profile in centimetres) to its predecessor's profile. A gradient that
// is corrupt or makes the step no finite number adds nothing, and the frame
// carries the corrupt flag, so one bad frame cannot spoil the rest of the
// ride's profile. With PROFILE_TYPE "по нижней нити" each frame but the last
// is lowered by half its cross level (in cm) once its successor has taken
// the uncorrected value. One frame waits for its successor; Flush lets it go.
//
// VProfileOverstepDetector: the profile points (deviation from the mean
// profile, mm) are cut into half-waves by sign (0 counts as positive). Over
// each half-wave the runs of degrees 0, 1 and 2 of the profile condition at
// the speeds in force are found side by side; of those at least 5 m long
// (not rounded) without a flagged point, the one with the largest |value|
// (degree 0 first, then 1, then 2, the first of equals) makes one record. A
// run still open at the half-wave's end is discarded; Flush judges the open
// half-wave with its open runs closed. Only the open runs and the best run
// of each degree are held, never the whole half-wave.
//
// Destroyed with items in its output, a stage writes "<name>:
// Необработанные данные..." to the log.

#include <cstdint>
#include <deque>
#include <memory>

#include "baselib/speeds.h"
#include "calclib/detection/stagequeue.h"
#include "calclib/detectors/extracontext.h"
#include "calclib/detectors/wavedetector.h"
#include "calclib/geometry/excessfinder.h"
#include "calclib/oversteps/overstep_classes.h"

class VCalcOptions;

// Profile unevenness of the degree at the largest speed S of the set: with
// v = |round(value)|, degree 2 needs v > 60 for S from 61 to 100 and v > 50
// from 101 to 250, degree 1 v > 50 and v > 40, any other degree v > 40 from
// 61 to 100; never for any other S. The extent plays no part.
class VJaggyProfileCondition : public VOverstepCondition {
public:
    VJaggyProfileCondition(int64_t degree, const VSpeeds& speeds)
        : degree_(degree), top_(speeds.GetMaxSpeed())
    {
    }
    bool Check(double value, double extent) const override;

private:
    int64_t degree_;
    VSpeed top_;
};

// A profile record (type 90) whose value and length make profile
// unevenness of degree 2 at its speeds.
bool IsJaggyProfileDegree2(const VBasicOverstep& overstep);

// Equivalent conicity above EQUIVALENT_CONICITY_THRESHOLD (calculation
// options, read when the condition is made): |value| rounded to hundredths
// above the threshold (and below the largest double).
class VEquivalentConicityCondition : public VOverstepCondition {
public:
    explicit VEquivalentConicityCondition(const VCalcOptions& options);
    bool Check(double value, double extent) const override;
    double GetThreshold() const { return threshold_; }

private:
    double threshold_;
};

class VProfileCalculator : public VRingQueuedProcessor<VFramePtr, VFramePtr> {
public:
    explicit VProfileCalculator(const VExtraContext& context) : lowerRail_(context.lowerRailProfile) {}
    VProfileCalculator(const VProfileCalculator&) = delete;
    VProfileCalculator& operator=(const VProfileCalculator&) = delete;
    ~VProfileCalculator() override;

    void Put(const VFramePtr& frame) override;
    void Flush() override;

private:
    bool lowerRail_;
    bool started_ = false;
    VFramePtr held_;
};

class VProfileOverstepDetector : public VRingQueuedProcessor<VFramePtr, VOverstepPtr> {
public:
    explicit VProfileOverstepDetector(const VExtraContext& context);
    VProfileOverstepDetector(const VProfileOverstepDetector&) = delete;
    VProfileOverstepDetector& operator=(const VProfileOverstepDetector&) = delete;
    ~VProfileOverstepDetector() override;

    void Put(const VFramePtr& frame) override;
    // The same with a profile point.
    void PutPoint(const VPoint& point);
    void Flush() override;

    // The points held now (the open runs and the best runs).
    size_t GetHeldPoints() const;

private:
    void EndHalfWave(bool closeOpen);
    void Consider(int degree);

    VExtraContext context_;
    size_t count_ = 0;
    bool positive_ = true;
    VPoint first_;
    VPoint last_;
    std::deque<VPoint> open_[3];
    std::deque<VPoint> best_[3];
    double bestAbs_[3] = {0, 0, 0};
};

// The profile record of a run over the half-wave from first to last: begin
// and end at the half-wave's ends, its own point at the run's middle point,
// the larger |extreme| (the smallest value on a tie) rounded as its value,
// the half-wave's length rounded up; "П" when it is unevenness of degree 2,
// else "В" for degree 1, else close to the limit; "дз" under "ЦДИ-436/р"
// where an object is described.
std::shared_ptr<VProfileOverstep> MakeProfileOverstep(const VExcess& run, const VPoint& first, const VPoint& last,
                                                      const VExtraContext& context);
// The equivalent-conicity record of a run: at its largest value, the larger
// |extreme| to hundredths, the threshold as its norm; no facts of the
// situation.
std::shared_ptr<VEquivalentConicityOverstep> MakeEquivalentConicityOverstep(const VExcess& run,
                                                                            const VExtraContext& context);
