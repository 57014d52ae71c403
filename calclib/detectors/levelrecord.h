#pragma once

// The cross-level records: how each field is computed from its run of level
// points and the track situation.
//
// Every record takes its place from the run: begin and end at the first and
// last point, the frame counters of the middle, first and last point, the
// PPR codes and the GNSS data of the middle point (the point nearest the
// middle of the two ends, the earliest of equals) and the GNSS data of both
// ends, its own coordinate at the middle point and the railway coordinate
// of that rounded to whole metres; the largest and smallest point value; the
// permitted speeds at the rounded coordinate (the restriction a copy) and
// the facts of the situation.
//
// The graded level deviation (type 9) takes the larger magnitude rounded by
// the ride's rule and the extent rounded (at least 1 m), then its
// restriction, near-limit flag and marks by the instruction in force: under
// "ЦП-617" the degree-4 search, the test-run lowering of the temporary speeds
// ("о"), the bridge rule ("м") and the near-limit tests by degree; under any
// other the zero-line check ("!"), the degree-4 search, the test-run lowering
// on the coded sections ("о"), the bridge table ("м"), the speed-band
// near-limit test and "дз" on a described object.
//
// The zero-line check looks at the run's point of the largest magnitude with
// that point's sign: there the level measured from the working zero line's
// own value is v' = |sign v + zero level - zero-line value|; when v' makes a
// degree-4 level at 15/15 km/h the value becomes v' with the mark "!".
//
// The level records without a degree: level 150 (type 84) and 75 (85) stop
// traffic, level 150 up to 150 mm is only doubtful; level on straight (10082)
// and passport level (76) are doubtful marks; reverse level (77) stops or
// limits to 15 km/h when longer than 5 m, else gets "?". Under "ЦДИ-436/р"
// levels 150, 75 and reverse get "дз" on a described object.

#include <cstdint>
#include <deque>
#include <memory>

#include "baselib/point.h"
#include "calclib/detectors/levelcontext.h"
#include "calclib/geometry/excessfinder.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/overstep_classes.h"

// The graded level record of the run's points; fields as above.
std::shared_ptr<VLevelOverstep> MakeLevelOverstep(const VExcess& run, int64_t degree, const VLevelContext& context);
// Computes the record afresh from its run (after a join): the restriction
// starts again from the speeds; the comments it had stay.
void CalculateLevelOverstep(VLevelOverstep& record, const VLevelContext& context);

// Every member of the level-150 record of the run on the situation, under the
// modes and rounding of the context.
VOverstepData CalculateLevel150Data(const std::deque<VPoint>& run, const VTrackSituation& situation,
                                    const VWaveContext& context);
std::shared_ptr<VLevel150Overstep> MakeLevel150Overstep(const VExcess& run, const VWaveContext& context);
std::shared_ptr<VLevel75Overstep> MakeLevel75Overstep(const VExcess& run, const VWaveContext& context);
std::shared_ptr<VLevelOnStraightOverstep> MakeLevelOnStraightOverstep(const VExcess& run,
                                                                      const VWaveContext& context);
std::shared_ptr<VPassportLevelOverstep> MakePassportLevelOverstep(const VExcess& run, const VLevelContext& context);
std::shared_ptr<VReverseLevelOverstep> MakeReverseLevelOverstep(const VExcess& run, const VWaveContext& context);
