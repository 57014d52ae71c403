#pragma once

// The records that no wave or run of one parameter makes: the kilometre
// counts (K100, K60, W10, D3) and summaries (canting, NPK) that the
// kilometre rater builds from a kilometre's deviations, and the service
// records of the measuring system (wheel diameter, gauge zero, gauge
// correlation, control areas).
//
// Each maker takes the ride's decoding modes (the records keep them; the
// built-in defaults when empty) and the track situation.

#include <cstdint>
#include <deque>
#include <memory>

#include "calclib/oversteps/overstep.h"

class VDetectOptions;
class VExcess;
class VTrackSituation;

using VDetectOptionsPtr = std::shared_ptr<const VDetectOptions>;

// The kilometre counts, from the deviations their detector collected (never
// empty), in order: begin and end at the first and the last member's rounded
// coordinate, the coordinate 1 m before the larger of them, the length their
// distance rounded down, the speeds the largest over [begin, end]. The
// restriction starts as the speeds and steps down: K100 and K60 while their
// largest speed is above 60 km/h; W10 while it is above 25 km/h and more
// than 10 high-degree gauge units remain; D3 while it is above 0 and at
// least 6 high-degree members remain above 60 km/h, at least 3 at or below.
VOverstepPtr MakeK100Overstep(std::deque<VOverstepPtr> members, const VTrackSituation& situation,
                              const VDetectOptionsPtr& options);
VOverstepPtr MakeK60Overstep(std::deque<VOverstepPtr> members, const VTrackSituation& situation,
                             const VDetectOptionsPtr& options);
VOverstepPtr MakeW10Overstep(std::deque<VOverstepPtr> members, const VTrackSituation& situation,
                             const VDetectOptionsPtr& options);
VOverstepPtr MakeD3Overstep(std::deque<VOverstepPtr> members, const VTrackSituation& situation,
                            const VDetectOptionsPtr& options);

// The summary of one list (never empty) of canting or NPK deviations of one
// side: the value is the largest of the list when the first value is above
// 5, else the smallest; the length the sum of the lengths. The type is
// 79/80 (canting) or 106/107 (NPK) by the first member's side, with 1000
// added when the list holds an over-limit deviation of that side (canting
// 10041/10042, NPK 10078/10079); such a canting summary says ">85 мм".
VOverstepPtr MakeSummaryCantingOverstep(const std::deque<VOverstepPtr>& list, const VTrackSituation& situation,
                                        const VDetectOptionsPtr& options);
VOverstepPtr MakeSummaryNPKOverstep(const std::deque<VOverstepPtr>& list, const VTrackSituation& situation,
                                    const VDetectOptionsPtr& options);

// The three service records of the ride's end take no situation texts but
// the kilometre and division index of their rounded coordinate, so the
// kilometre stage files them with the kilometre they lie on.
//
// The odometer's mean error v (m per km) at x: 10038, v to 0.1, "в норме"
// below 5 in magnitude, else "не в норме".
VOverstepPtr MakeWheelDiameterOverstep(double x, double v, const VTrackSituation& situation,
                                       const VDetectOptionsPtr& options);
// A gauge channel's mean difference v (mm) from the main gauge at x, of the
// type given (10027 ... 10030): the value v to 0.1, the comment v with two
// decimals.
VOverstepPtr MakeWidthZeroOverstep(double x, double v, uint32_t type, const VTrackSituation& situation,
                                   const VDetectOptionsPtr& options);
// A gauge channel's correlation with the main gauge over [begin, end], of
// the type given (10031 ... 10034).
VOverstepPtr MakeWidthCorrelationOverstep(double begin, double end, double value, uint32_t type,
                                          const VTrackSituation& situation, const VDetectOptionsPtr& options);

// The parameter index of the control areas for a measured parameter's
// code; VSimpleException "имя типа контрольной секции" for a code without
// one.
int GetControlSectionParameterIndex(int parameterCode);
// The control-area types that carry a mean (the others a deviation).
bool IsControlSectionMeanType(uint32_t type);
// The record of one control area of the type, measured on the parameter:
// its mean or standard deviation over the run's sound points against the
// passport value of the area (the record's norm).
VOverstepPtr MakeControlSectionOverstep(const VExcess& run, const VTrackSituation& situation, uint32_t type,
                                        int parameterCode, const VDetectOptionsPtr& options);
