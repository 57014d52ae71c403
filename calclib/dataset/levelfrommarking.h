#pragma once

// The cross level as a curve marking prescribes it: the level deviation from
// the marking (DIFF_LEVEL from the curve marks, DIFF_LEVEL_MODEL from the
// model curves) and the level zero line (LEVEL_ZLINE): the marked level
// inside the curves, the norm level of the straights between them. Never
// stored; derived when asked for and, for the deviation, brought up to date
// after every change of a curve.

#include <cstdint>

#include "calclib/geometry/plan.h"

class VAprinfo;
class VCurveList;

class VDiffLevel : public VDerivedParameter {
public:
    // LEVEL minus the level model of the curve whose level marks span each
    // point (0 where none does). True at once when loaded; false with
    // "Необходимый параметр не загружен" when an input is not loaded.
    bool Calculate(const VCurveList& curves, const VParameter& level, const VAbsCoordData& abs);
    // After an edit of curve `curve`: when loaded, the points of its level
    // marks (every point for an index past the end of the list; none for a
    // curve without level marks); when not loaded but the inputs are, every
    // point. Always true; with an input missing only the status says so.
    bool Update(const VCurveList& curves, const VParameter& level, const VAbsCoordData& abs, int64_t curve);

private:
    void Fill(const VCurveList& curves, const VParameter& level, const VAbsCoordData& abs, uint64_t from,
              uint64_t to);
};

class VZLine : public VDerivedParameter {
public:
    // The level zero line over the curves with at least two level marks
    // (useLevel: their level marks are what counts) and the straights
    // between them: with loaded a-priori data (aprinfo not null) the norm
    // level on straights, else 0. True at once when loaded; false with
    // "Необходимый параметр не загружен" without the coordinates.
    bool Calculate(const VAbsCoordData& abs, const VCurveList& curves, bool useLevel, const VAprinfo* aprinfo);
};
