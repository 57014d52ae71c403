#pragma once

// The fitting rules of a zero line: the fitter's element limits and weights,
// and the editing steps the construction calls between fits. The root edits
// nothing; the level and plan rules derive from it. Held through a shared
// pointer and never changed after construction, so zero lines in several
// threads may share one: the operations keep no state between calls.
//
// The decoding-mode switches the rules read are given when the rules are
// made (a ride's, resolved once); rules made without them read the published
// decoding modes at each check (a curve edited after the ride).
//
// Errors: rules without switches throw the "not initialised"
// std::runtime_error of the decoding modes before they are loaded; the line
// is then left as it was. Nothing else throws.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "baselib/mathlib.h"

class VDetectOptions;
class VSpeeds;

// The switches of the fitting rules: ZERO_LINE_CHECK_ANGLE,
// ZERO_LINE_CHECK_RADIUS_FOR_LEVEL, ZERO_LINE_CHECK_DIFF_LEVEL ("Да"), and the
// passport bonus of PASSPORT_PRIORITY: "нет" 1, "минимальный" 0.9,
// "максимальный" 0, anything else 0.7.
struct VZeroLineSwitches {
    bool checkAngle = true;
    bool checkRadiusForLevel = true;
    bool checkDiffLevel = true;
    double passportPriorityFactor = 0.7;
};
VZeroLineSwitches ResolveZeroLineSwitches(const VDetectOptions& options);

class VZeroLineTraits {
public:
    VZeroLineTraits() = default;
    explicit VZeroLineTraits(std::optional<VZeroLineSwitches> switches) : switches_(switches) {}
    VZeroLineTraits(const VZeroLineTraits&) = default;
    VZeroLineTraits& operator=(const VZeroLineTraits&) = default;
    virtual ~VZeroLineTraits() = default;

    // Edits the break points after the last simplification; true when a
    // point changed. directionPairs: (x, curve side) per measurement record;
    // repositoryVariant: 0 for the automatic marking, 1 for a repository
    // variant.
    virtual bool PostProcess(std::deque<point_t>& points, const std::deque<point_t>& directionPairs,
                             const VSpeeds& speeds, uint8_t repositoryVariant) const;
    // Removes one superfluous element; true when the line changed.
    virtual bool CheckAndEdit(std::deque<point_t>& points, const std::deque<point_t>& checkPoints,
                              const VSpeeds& speeds, const std::deque<point_t>& passportPoints,
                              bool switchFlag) const;
    // True when the measured points stray too far from the line (a warning
    // has been logged).
    virtual bool CheckDeviation(const std::deque<point_t>& points, const std::deque<point_t>& measured) const;
    virtual double GetTransitionWeight() const { return 1.0; }
    virtual double GetMinSlope() const { return 0.005; }
    virtual double GetMaxSlope() const { return 50.0; }
    virtual double GetMinTransitionLength() const { return 10.0; }
    virtual double GetMinCircularLength() const { return 10.0; }

    // The switches given, else those of the published decoding modes now.
    VZeroLineSwitches GetSwitches() const;
    // The same rules with the switches given.
    virtual std::shared_ptr<VZeroLineTraits> WithSwitches(const VZeroLineSwitches& switches) const;

private:
    std::optional<VZeroLineSwitches> switches_;
};

// Level zero lines: the transition weight is a tuning value, post-processing
// zeroes the flat elements that lie on the wrong side of the curve.
class VZeroLineTraitsLevel : public VZeroLineTraits {
public:
    explicit VZeroLineTraitsLevel(std::optional<VZeroLineSwitches> switches = std::nullopt)
        : VZeroLineTraits(switches)
    {
    }

    bool PostProcess(std::deque<point_t>& points, const std::deque<point_t>& directionPairs, const VSpeeds& speeds,
                     uint8_t repositoryVariant) const override;
    bool CheckAndEdit(std::deque<point_t>& points, const std::deque<point_t>& checkPoints, const VSpeeds& speeds,
                      const std::deque<point_t>& passportPoints, bool switchFlag) const override;
    double GetTransitionWeight() const override;
    std::shared_ptr<VZeroLineTraits> WithSwitches(const VZeroLineSwitches& switches) const override;

    // Both levels beside a transition must exceed it (mm) before the
    // small-change rule applies.
    double GetMinLevel() const { return minLevel_; }

private:
    double minLevel_ = 10.0;
};

// Plan zero lines. With the chord flag the plan values are versines of the
// 4.1 m + 17.4 m measuring chord and are turned into those of the 20 m chord
// wherever radius-based limits are compared.
class VZeroLineTraitsPlan : public VZeroLineTraits {
public:
    explicit VZeroLineTraitsPlan(bool chord, std::optional<VZeroLineSwitches> switches = std::nullopt)
        : VZeroLineTraits(switches), chord_(chord)
    {
    }

    bool PostProcess(std::deque<point_t>& points, const std::deque<point_t>& directionPairs, const VSpeeds& speeds,
                     uint8_t repositoryVariant) const override;
    bool CheckAndEdit(std::deque<point_t>& points, const std::deque<point_t>& checkPoints, const VSpeeds& speeds,
                      const std::deque<point_t>& passportPoints, bool switchFlag) const override;
    // Logs a warning and gives true when the measured curvature turns the
    // track more than 0.5 degrees away from the line's.
    bool CheckDeviation(const std::deque<point_t>& points, const std::deque<point_t>& measured) const override;
    std::shared_ptr<VZeroLineTraits> WithSwitches(const VZeroLineSwitches& switches) const override;

    bool GetChord() const { return chord_; }

private:
    bool chord_;
};

// Drops zero end elements: while more than 4 points remain and the second
// point's y is 0 the first goes, then likewise at the end. Lines of fewer than
// 5 points stay as they are.
void TrimZeroEnds(std::deque<point_t>& points);

// The largest running integral of the curvature residual (mm·m), taken where
// the residual changes sign and at the end; 0 without measured points or with
// fewer than 2 break points.
double GetCurvatureDeviation(const std::deque<point_t>& measured, const std::deque<point_t>& points);

// The largest permitted speed of the set is above 140 km/h (an unset speed
// never is).
bool IsAboveHighSpeedLimit(const VSpeeds& speeds);
