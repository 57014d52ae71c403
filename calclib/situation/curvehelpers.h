#pragma once

// Two answers of the curve detection from chain frames, through the point
// extractors: how far the course turns over a queue of frames, and whether
// the plan of a pair of frames is beyond a limit.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

class VMvParameter;
class VPointExtractors;

// Through the ride's point extractors. With the option USE_COURSE "Да" and the course of neither the first nor
// the last frame corrupt: the last course less the first (radians).
// Otherwise the turn from the curvature of the alignments: the trapezoid
// area under the curvature points of consecutive frames, divided by 50000;
// 0 for fewer than two frames.
double GetCourseChange(const VPointExtractors& points, const std::deque<std::shared_ptr<VMvParameter>>& frames);
// The same over the count frames that frame(i) gives, for a queue of another
// kind.
double GetCourseChange(const VPointExtractors& points, std::size_t count,
                       const std::function<const VMvParameter&(std::size_t)>& frame);

// The plan value (curvature, else the alignments' mean) of either frame is
// above 2 x in magnitude.
bool IsCurveRichAbove(const VPointExtractors& points, const VMvParameter& frame1, const VMvParameter& frame2,
                      double x);
