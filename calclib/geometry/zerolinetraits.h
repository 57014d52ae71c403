#pragma once

// The fitting rules of a zero line: the fitter's element limits and weights,
// and the editing steps the construction calls between fits. The root edits
// nothing; the level and plan rules derive from it. Held through a shared
// pointer and never changed after construction, so zero lines in several
// threads may share one.

#include <cstdint>
#include <deque>

#include "baselib/mathlib.h"

class VSpeeds;

class VZeroLineTraits {
public:
    VZeroLineTraits() = default;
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
};
