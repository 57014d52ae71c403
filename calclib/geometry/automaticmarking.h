#pragma once

// The automatic marking of a zero line: a first set of break points for the
// fitter, built from the measured points of a curve stretch alone. The series
// is smoothed, its slope taken, the strong one-signed slope runs (the
// transitions) found, and break points placed at their ends with plateaus
// between them and zero at both ends.

#include <deque>
#include <vector>

#include "baselib/mathlib.h"

// Break points in increasing x; empty for fewer than 10 measured points, and
// for a stretch whose mean spacing is no number or below 1 mm (but not 0).
std::deque<point_t> BuildAutomaticMarking(const std::deque<point_t>& measured);

// The shape of a marking: zero at both ends and a plateau at the mean of each
// inner pair (1, 2), (3, 4), ...; an odd point before the last keeps its y.
void ShapeMarking(std::deque<point_t>& breakPoints);

// The first and last x of every accepted slope run, ascending: the two runs
// of largest |sum of slopes| and any further run whose |sum| exceeds 15. Empty
// when fewer than two runs have |sum| > 1. Runs of equal |sum| come in any
// order.
std::vector<double> FindSlopeRuns(const std::deque<point_t>& slopes);

// Over first..last, both included: +1 when some y is above 0 and none below,
// -1 when some is below and none above, else 0.
int GetPointsSign(std::deque<point_t>::const_iterator first, std::deque<point_t>::const_iterator last);
