#pragma once

// The records of the gauge family, built from a run of gauge points and the
// track situation.
//
// Widening (type 1) and narrowing (type 2): the run's ends, its middle point
// (the point nearest the run's middle) for the own coordinate, counters and
// position; the value is the largest (widening) or smallest (narrowing)
// gauge rounded by the ride's rule; the extent Round(|length|), at least 1;
// the speeds, the norm (the widening or narrowing gauge norm) and the wear
// allowance (widening: the side-wear norm in a curve of at most 1200 m,
// else 0, as the detector allowed) or the sleeper flag (narrowing) at the
// rounded coordinate. A degree-4 record searches its restriction; a widening
// above 1546 mm on a switch restricts every speed to 0 ("ШК>1546"); a
// degree-0 widening (excused by the wear allowance) is doubtful, "?", and
// excluded as close to the limit; marks "ур.пр." (expansion device), "дз"
// (object kind), "ЖБ96"/"ЖБ2005" (the sleepers), and under "ЦП-617" the
// near-limit and doubtful flags and the switch exclusion "стр.". A second
// computation (after a join) replaces every member; comments and the
// exclusion of the first stay.
//
// Run-off (type 3), transition width (93), width difference (83): see
// MakeOtvodWidthOverstep and the others below; the express records at the
// end.

#include <cstdint>
#include <deque>
#include <memory>

#include "baselib/point.h"
#include "calclib/detectors/gaugecontext.h"
#include "calclib/geometry/excessfinder.h"
#include "calclib/oversteps/overstep_classes.h"

// Computes a widening or narrowing record afresh from its run (the record's
// degree and type kept).
void CalculateWidenOverstep(VWidenOverstep& record, const VGaugeContext& context,
                            const VTrackSituation& situation);
void CalculateNarrowOverstep(VNarrowOverstep& record, const VGaugeContext& context,
                             const VTrackSituation& situation);

// A record of the degree over the run's points, computed (a run given as
// an rvalue is taken over and left empty).
std::shared_ptr<VWidenOverstep> MakeWidenOverstep(const std::deque<VPoint>& run, int64_t degree,
                                                  const VGaugeContext& context);
std::shared_ptr<VWidenOverstep> MakeWidenOverstep(std::deque<VPoint>&& run, int64_t degree,
                                                  const VGaugeContext& context);
std::shared_ptr<VNarrowOverstep> MakeNarrowOverstep(const std::deque<VPoint>& run, int64_t degree,
                                                    const VGaugeContext& context);
std::shared_ptr<VNarrowOverstep> MakeNarrowOverstep(std::deque<VPoint>&& run, int64_t degree,
                                                    const VGaugeContext& context);

// The count of the W10 kilometre rating at the speeds: 1 for degree 4;
// under "ЦП-617" the span of the run's points that are still of degree 3 or
// 4 at those speeds, in started 4 m pieces (0 when none is); else the extent
// / 4, rounded.
uint64_t GetW10Count(const VWidenOverstep& record, const VSpeeds& speeds, const VGaugeContext& context);
uint64_t GetW10Count(const VNarrowOverstep& record, const VSpeeds& speeds, const VGaugeContext& context);

// Run-off: the larger |value| to hundredths; extent floor(|end - begin|),
// 2 m more under "ЦДИ-436/р"; away from switches and expansion devices the
// restriction falls in steps of 5 km/h while the run-off still breaks the
// norm and the greatest speed is above the floor (25 km/h under "ЦП-617" and,
// under "ЦДИ-436/р", on a way of a class above 3; else 0); "стр." and
// "ур.пр." with their exclusion, "класс N" on a way of a class above 3,
// "дз" under "ЦДИ-436/р"; a record that needs no restriction and is not
// excluded is close to the limit ("?", excluded).
VOverstepPtr MakeOtvodWidthOverstep(const VExcess& run, const VGaugeContext& context);
// Transition width: the larger |value| to tenths; extent floor(|end -
// begin|); no restriction; "стр.", "ур.пр." with their exclusion, "дз" under
// "ЦДИ-436/р".
VOverstepPtr MakeTransitionWidthOverstep(const VExcess& run, const VGaugeContext& context);
// Width difference: at the point of the largest value, the larger |value|
// to whole millimetres, extent Round(|length|) at least 1; speeds, direction
// and car orientation only.
VOverstepPtr MakeDiffWidthOverstep(const VExcess& run, const VGaugeContext& context);

// Express widening (type 1, VWidenExpress) and narrowing (type 2,
// VNarrowExpress), degree 0: the run's ends, corrected by the ride's
// coordinate correction under its lock when it holds bindings, else kept
// with the comment "неточная координата"; the middle point's coordinate; the
// largest (smallest) gauge rounded plainly; the extent from the ends as
// given, Round(|length|) at least 1; the speeds and temporary speeds at the
// rounded coordinate; the restriction 0/0/0 whatever the value; direction
// and car orientation (no other facts of the situation).
VOverstepPtr MakeWidenExpress(const VExcess& run, const VGaugeContext& context);
VOverstepPtr MakeNarrowExpress(const VExcess& run, const VGaugeContext& context);
