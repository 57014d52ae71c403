#pragma once

// What the cross-level detectors and records ask of the track situation
// beyond the reading roles every deviation record uses: the working level
// zero line's own value, the kinds and lengths of the elements of the
// working and passport level lines and of the working plan line, the plan
// line's sign, and the switch at a coordinate with whether its place was
// measured. A detector takes this role in its context; the ride hands it the
// adapter over its situation, a test a fake.
//
// Coordinates are absolute, in metres. Element kinds: 1 straight, 2 and 4
// transitions, 3 circular part, 0 outside the line.

#include "calclib/oversteps/tracksituation.h"

class VSituation;

class VLevelSituation {
public:
    virtual ~VLevelSituation() = default;

    // The switch whose range holds x; foundUncorrected when its place has no
    // measured correction.
    virtual VSwitchFound HasSwitchAt(double x) const = 0;
    // The working level zero line's value at x (mm).
    virtual double GetLevelZeroLine(double x) const = 0;
    // Element kinds at x of the working and the passport level line and of
    // the working plan line.
    virtual int GetLevelElementKind(double x) const = 0;
    virtual int GetPassportLevelElementKind(double x) const = 0;
    virtual int GetPlanElementKind(double x) const = 0;
    // The length (m) of the element holding x, between its two break points.
    virtual double GetLevelSegmentLength(double x) const = 0;
    virtual double GetPassportLevelSegmentLength(double x) const = 0;
    // The working plan line's sign at x: +1, -1 or 0.
    virtual int GetPlanSign(double x) const = 0;
};

// The role answered by a situation, which must outlive the adapter.
class VSituationLevelQueries final : public VLevelSituation {
public:
    explicit VSituationLevelQueries(const VSituation& situation) : situation_(situation) {}

    VSwitchFound HasSwitchAt(double x) const override;
    double GetLevelZeroLine(double x) const override;
    int GetLevelElementKind(double x) const override;
    int GetPassportLevelElementKind(double x) const override;
    int GetPlanElementKind(double x) const override;
    double GetLevelSegmentLength(double x) const override;
    double GetPassportLevelSegmentLength(double x) const override;
    int GetPlanSign(double x) const override;

private:
    const VSituation& situation_;
};
