#pragma once

// A run of consecutive samples of one curve, as the detectors of unbalanced
// acceleration (ANP), its rate of change (PSI), the cant slope and the
// summary curve collect it, with the computations their deviations ask of
// it.

#include <deque>
#include <optional>

#include "baselib/interval.h"
#include "baselib/point.h"
#include "baselib/speeds.h"
#include "baselib/statistics.h"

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

class VCurveCalc {
public:
    std::deque<VCurveSample> samples;
    // The sign of its mean orients the ANP of the run; empty counts as positive.
    VMeanAccumulator sign;

    double GetLength() const;
    // std::out_of_range for an empty run.
    double GetFirstCoord() const;
    double GetLastCoord() const;
    double GetMiddleCoord() const;
    VSpeeds GetMaxSpeeds(const VTrackSituation& situation) const;
    VSpeeds GetMinSpeeds(const VTrackSituation& situation) const;
    // From the course when USE_COURSE is on and the run is longer than 20 m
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

    // The category's speed at x (SPEED_CHANGE_ALGORITHM 1: the situation's
    // speed set).
    VSpeed GetCategorySpeed(double x, VTrainCategory category, const VTrackSituation& situation) const;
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
    double GetMeanAnp(VTrainCategory category, VSpeed speed, const VTrackSituation& situation) const;
    double GetMedianCoord(VTrainCategory category, VSpeed speed, const VTrackSituation& situation) const;

private:
    point_t MaxAnp(VTrainCategory category, const VTrackSituation* situation, VSpeed speed,
                   const VInterval* range) const;
    point_t MaxPsi(VTrainCategory category, const VTrackSituation* situation, VSpeed speed,
                   const VInterval* range) const;

    mutable std::optional<bool> nearSwitch_;
};
