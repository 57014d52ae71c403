#pragma once

#include <cstdint>
#include <deque>

#include "baselib/interval.h"
#include "baselib/point.h"
#include "calclib/oversteps/overstep.h"

class VDetectOptions;
class VMvParameter;
class VTrackSituation;

// Small decisions that the detectors delegate to the deviation model.

// The kind codes that the pit, alignment and distortion constructors and the
// level core single out: 1, 3, 4, 5, 6, 7, 9, 10, 11, 12.
bool IsKindInRestrictionSet(int code);

// A control buffer holds enough valid points: more than 10 without the
// corrupt flag.
bool HasEnoughValidPoints(const std::deque<VPoint>& points);

// Whether a frame carries rail-joint data: a PPR butt-strap mark of either
// rail, or a reading (a value not negative) in one of its ten gap channels,
// left and right of the main and the magnetic gap sensors, the PPR gap and
// the PPR rail-end steps, vertical and horizontal. The joint stages skip
// frames without.
bool HasJointData(const VMvParameter& frame);

// The place of the deviations a worst-deviation selector holds: from the
// smaller to the larger rounded coordinate of the first and the last, both
// ends closed; all zero with open ends when it holds none.
VInterval GetOverstepCoordRange(const std::deque<VOverstepPtr>& oversteps);
// The same from the first and the last held deviation; all zero with open
// ends when first is null.
VInterval GetOverstepCoordRange(const VBasicOverstep* first, const VBasicOverstep* last);

// Whether the alignment checker of one side keeps an alignment deviation it
// found. Under "ЦП-617": kept on the outer rail of the curve (the curve side
// equals the checker's side); otherwise dropped in a plan curve, else kept
// exactly when it restricts speed. Under any other instruction the switches
// at the deviation's range decide first: a switch on the checker's side
// keeps it only when ENABLE_RST_BOTH_SIDES_DETECTION is "Да" and the
// zero-line radius is above the limit; a switch of that side in the range
// keeps it only above the limit; else the rule of "ЦП-617". The limit is 0
// with ENABLE_RST_SIDEWAY_DETECTION "Да", else 1500 m where a switch zone
// meets the range and 1000 m elsewhere.
bool AcceptRichCandidate(const VBasicOverstep& overstep, int32_t side, const VTrackSituation& situation,
                         const VDetectOptions& options);

// Joins neighbouring level deviations of the 150 m base (VLevel150Overstep):
// drops those that restrict speed and are shorter than 5 m; then, from the
// front, joins the first two neighbours of which neither restricts speed
// (the second's points go to the first, which is computed afresh on the
// situation) until no such pair is left; then drops those that restrict no
// speed and are shorter than 5 m. Deviations of another class are kept as
// they are and joined with none.
void MergeLevel150Oversteps(std::deque<VOverstepPtr>& oversteps, const VTrackSituation& situation);
