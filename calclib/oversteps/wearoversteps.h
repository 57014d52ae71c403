#pragma once

// The side-wear deviation of a run of wear values and the summary wear
// deviation of the restricting side-wear deviations of one kilometre of a
// curve.

#include <cstdint>
#include <deque>
#include <memory>

#include "baselib/speeds.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/overstep_classes.h"

class VExcess;
class VTrackSituation;
struct VRideContext;

// The next lower step of the wear ladder of the instruction: under
// "ЦДИ-436/р" (cdi436) the steps (passenger, freight, empty,
// high-speed) 140/90/90/250, 140/90/90/200, 140/90/90/140, 100/90/80/100,
// 80/80/60/80, 60/60/60/60 and 50/50/50/50; under any other 80/70/70,
// 70/60/60 and 40/40/40 (passenger, freight, empty only). The highest step
// below the set (lower in some category both carry) gives each category of
// the set the smaller of the two speeds; a set no step lies below comes back
// as it is.
VSpeeds NextLowerWearSpeeds(const VSpeeds& speeds, bool cdi436);

// The side-wear deviation of a run (never empty) on the rail of the side (-1
// left, 1 right, 0 none; type 33, 34 or 4): from the run's first to its last
// point, at its largest value, whose rounded value it takes; the picket
// speeds, the facts of the situation, the restriction at which the run would
// no longer be a side-wear deviation of degree 4 (none at a switch, near an
// interval object and, under "ЦДИ-436/р", for a run shorter than 5 m), and
// the mark "close to the limit" when it restricts no speed. On a straight by
// the passport the curve's radius is the working plan line's. Marks: "R=" with
// a radius that is not a straight's, "м" on a bridge or in a tunnel, "стр."
// at a switch, "дз" under "ЦДИ-436/р" where an object is described. The instruction, the tuning
// value WEAR_RESTRICTION_BY_MAX_VALUE and the wear conditions are the
// ride's, and the record takes the ride's modes and norms.
std::shared_ptr<VWearOverstep> MakeWearOverstep(const VExcess& run, int32_t side, const VTrackSituation& situation,
                                                const VRideContext& ride);

// The summary wear deviation (type 97) of the side-wear deviations (never
// empty), in their order: from the first's rounded coordinate to the last's,
// at the most severe one's place with its speeds, the most severe by the
// ride's instruction; the record takes the ride's modes and norms.
std::shared_ptr<VSummaryWearOverstep> MakeSummaryWearOverstep(std::deque<VOverstepPtr> members,
                                                              const VRideContext& ride);
