#pragma once

// Operations on the record lists of the a-priori data that need no whole
// VAprinfo: the zone partition of bridges and tunnels, and the step lines that
// turn per-stretch norms into the passport lines.

#include <vector>

#include "baselib/mathlib.h"
#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/aprinfo/aprinfoparameter.h"

// The two approach zones of one structure from begin to end: none for a
// structure shorter than 25 m, else 200 m (structure under 100 m) or 500 m
// on either side, value 2.
std::vector<VAprinfoIndexRecord> MakeApproachZones(double begin, double end);

// Replaces the records of a bridge or tunnel list by a partition of
// [begin, end] into stretches of structure (1), approach (2) and open line
// (0); a structure wins over an overlapping approach zone, neighbours always
// differ. isDefault is left as it was. An empty section leaves the list empty.
void RebuildZones(VAprinfoParameter<VAprinfoIndexRecord>& list, double begin, double end);

// Circular parts that a plan curve's marks call for: one per inner pair of
// marks, and at least one as soon as the curve has an element. A curve with
// fewer is incomplete: its missing parts count as absent.
size_t GetRequiredCircularParts(const VAprinfoPlanCurve& curve);

// A copy in which runs of neighbours with equal value are one record.
std::vector<VAprinfoIndexRecord> MergeEqualSteps(const std::vector<VAprinfoIndexRecord>& steps);

// The steps as a line of points: each change of value becomes a straight ramp
// 10 m long per unit of difference, centred on the boundary and shortened to
// the steps' own lengths; inner steps too short for their two ramps are dropped.
std::vector<point_t> MakeStepLine(const std::vector<VAprinfoIndexRecord>& steps);

// One zero-line record per step, with the step's value at both ends.
std::vector<VAprinfoZLRecord> StepsToZLRecords(const std::vector<VAprinfoIndexRecord>& steps, int32_t zlType);

// One width record per segment of MakeStepLine of the steps.
std::vector<VAprinfoWidthRecord> StepsToWidthRecords(const std::vector<VAprinfoIndexRecord>& steps, int32_t zlType);
