#pragma once

// A run of consecutive samples of one curve, as the detectors of unbalanced
// acceleration (ANP), its rate of change (PSI), the cant slope and the
// summary curve collect it, with the computations their deviations ask of
// it.

#include <cstdint>
#include <deque>
#include <optional>

#include "baselib/interval.h"
#include "baselib/point.h"
#include "baselib/speeds.h"
#include "baselib/statistics.h"
#include "calclib/geometry/excessfinder.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/ridecontext.h"

class VConditionMakers;
class VTrackSituation;

// One sample of a curve: the measured points the run uses.
struct VCurveSample {
    VPoint course;       // course at the sample (radians)
    VPoint curvatureA;   // curvature 50000 / R of the high-speed categories
    VPoint levelA;       // cant (mm) of the high-speed categories
    VPoint curvatureB;   // curvature of every other category
    VPoint levelB;       // cant of every other category
    VPoint sideWear;     // side wear of the rail, mm
    VPoint summaryWear;  // summary wear of the rail, mm
    VPoint position;     // its coordinate is the sample's; valid when neither flag is set
    VPoint check;        // its first corrupt flag counts against the sample

    double GetCoord() const { return position.coord; }
};

// The high-speed categories (4, 5, 6, 7, 8, 9, 10, 13) use the A pair.
bool UsesAnpPairA(VTrainCategory category);
// Unbalanced acceleration of the sample for the category at speed V.
double GetSampleAnp(const VCurveSample& sample, VTrainCategory category, double speed);
// The curvature or level point of the category's pair is corrupt.
bool IsAnpSampleCorrupt(const VCurveSample& sample, VTrainCategory category);

// The speed of a category at x as the tuning value SPEED_CHANGE_ALGORITHM
// chooses it: 1 the category's speed of the situation's speed set at x, 2 the
// situation's speed of the category at x (an override speed where one is
// held), any other value the category's smallest speed over the working plan
// zero line's element holding x.
VSpeed GetCategorySpeedBy(int algorithm, double x, VTrainCategory category, const VTrackSituation& situation);
// The whole speed set chosen the same way: the speed set at x for 1 and 2,
// the smallest speeds over the plan element otherwise.
VSpeeds GetTapSpeedsBy(int algorithm, double x, const VTrackSituation& situation);

// What a run reads of its ride (the decoding modes, the settings and the
// condition makers) it takes when it is made: a context without decoding
// modes throws "Null pointer"; one without condition makers, the makers'
// not-initialised error where the run needs them.
class VCurveCalc {
public:
    explicit VCurveCalc(const VRideContext& ride);

    std::deque<VCurveSample> samples;
    // The sign of its mean orients the ANP of the run; empty counts as positive.
    VMeanAccumulator sign;

    // Appends a sample; the value of its position point (the curvature of
    // the frame) joins the orienting mean, and the switch answer is asked
    // afresh.
    void Add(const VCurveSample& sample);
    // Empties the samples, the orienting mean and the switch answer.
    void Clear();

    double GetLength() const;
    // std::out_of_range for an empty run.
    double GetFirstCoord() const;
    double GetLastCoord() const;
    double GetMiddleCoord() const;
    VSpeeds GetMaxSpeeds(const VTrackSituation& situation) const;
    VSpeeds GetMinSpeeds(const VTrackSituation& situation) const;
    // From the course when the ride's USE_COURSE is on and the run is longer than 20 m
    // (the zero line's radius when the course does not change), else the
    // zero line's radius at the middle.
    double GetRadius(const VTrackSituation& situation) const;
    uint64_t CountValid() const;
    // At least p per cent of the samples are valid; false for an empty run.
    bool HasValidShare(double p) const;
    // floor(mean + 1.5 sigma + 0.5) of the valid side-wear values; 0 for none.
    double GetCurveInfoValue() const;
    // A switch within 10 m of the run and the run shorter than 30 m; the
    // first answer is kept.
    bool IsNearSwitch(const VTrackSituation& situation) const;

    // The cant of the curve: the working level zero line's rounded larger
    // |value| at the middle of the first and last coordinates; 0 for an empty
    // run.
    double GetLevel(const VTrackSituation& situation) const;

    // The category's speed at x and the speed set of the cant slope, by the
    // ride's tuning value SPEED_CHANGE_ALGORITHM.
    VSpeed GetCategorySpeed(double x, VTrainCategory category, const VTrackSituation& situation) const;
    VSpeeds GetTapSpeeds(double x, const VTrackSituation& situation) const;
    // ANP times the orientation of the run, rounded to 0.01.
    double GetOrientedAnp(const VCurveSample& sample, VTrainCategory category, double speed) const;

    // The greatest oriented ANP (coordinate, value), starting from (0, 0).
    point_t GetMaxAnpPoint(VTrainCategory category, const VTrackSituation& situation) const;
    point_t GetMaxAnpPointAtSpeed(VTrainCategory category, VSpeed speed) const;
    point_t GetMaxAnpPointInRange(VTrainCategory category, VSpeed speed, const VInterval& range) const;
    // The greatest |PSI| over a sliding window as long as the speed's base.
    point_t GetMaxPsiPoint(VTrainCategory category, const VTrackSituation& situation) const;
    point_t GetMaxPsiPointAtSpeed(VTrainCategory category, VSpeed speed) const;
    point_t GetMaxPsiPointInRange(VTrainCategory category, VSpeed speed, const VInterval& range) const;
    // The greatest cant slope over min(length, 30 m).
    point_t GetMaxTapPoint(VTrainCategory category) const;
    // The spread of |ANP| from the working zero lines over the samples not
    // corrupt for the category, at the category's smallest speed over the
    // run: max - min rounded to 0.01; 0 without such a sample or without
    // that speed.
    double GetAnpRange(VTrainCategory category, const VTrackSituation& situation) const;
    double GetMeanAnp(VTrainCategory category, VSpeed speed, const VTrackSituation& situation) const;
    double GetMedianCoord(VTrainCategory category, VSpeed speed, const VTrackSituation& situation) const;

    // Runs of ANP beyond the horizontal limit at the radius of the working
    // plan zero line, over the samples with a speed for the category, at
    // least 10 m long; a run still open after the last sample is not one.
    // Samples corrupt for the category are passed over.
    std::deque<VExcessPtr> FindAnpExcesses(VTrainCategory category, const VTrackSituation& situation) const;
    // Runs of PSI beyond the category's limit, at least 10 m long, the last
    // run closed at the end. The PSI of a sample is taken between the first
    // samples at or beyond x - b/2 and beyond x + b/2 along the run, b the
    // PSI base of the sample's speed; a sample without a speed, or without
    // both neighbours, gives no point.
    std::deque<VExcessPtr> FindPsiExcesses(VTrainCategory category, const VTrackSituation& situation) const;

    // Runs of side wear (rounded to whole mm) that are side-wear deviations
    // of the degree under the picket speeds, the passport radius and the
    // rail type at each sample; a corrupt sample closes the run, the last run
    // is closed at the end.
    std::deque<VExcessPtr> FindWearExcesses(const VTrackSituation& situation, int64_t degree) const;
    // The same on the summary wear.
    std::deque<VExcessPtr> FindSummaryWearExcesses(const VTrackSituation& situation, int64_t degree) const;
    // Runs of side wear above 15 mm (15 itself excluded).
    std::deque<VExcessPtr> FindWearOver15() const;
    // The side-wear deviations of the curve: the candidates of degree 4 and
    // 0 (of the summary wear too with the ride's FORCE_SUMMARY_WEAR, and the
    // runs above 15 mm with SHOW_WEAR_OVER_15MM, longer than 5 m under "ЦДИ-436/р",
    // than 0 otherwise), chosen greedily from the most severe so that no two
    // overlap; then, per kilometre whose chosen deviations restrict speed,
    // their summary wear deviation.
    std::deque<VOverstepPtr> GetWearOversteps(const VTrackSituation& situation) const;

private:
    point_t MaxAnp(VTrainCategory category, const VTrackSituation* situation, VSpeed speed,
                   const VInterval* range) const;
    // Runs of one wear point of the samples, each valid point put with the
    // condition made for it; a corrupt point closes the run.
    template <class Point, class MakeCondition>
    std::deque<VExcessPtr> FindRuns(Point point, MakeCondition make) const;

    point_t MaxPsi(VTrainCategory category, const VTrackSituation* situation, VSpeed speed,
                   const VInterval* range) const;

    const VConditionMakers& Makers() const;

    VRideContext ride_;
    mutable std::optional<bool> nearSwitch_;
};
