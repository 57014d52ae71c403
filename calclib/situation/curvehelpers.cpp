/*
 * Measures how far the course turns over a run of frames, either from the course of the first and
 * last frame or by integrating curvature, and tests whether either frame of a pair has a plan
 * value beyond a limit. The deque overload adapts its queue to the index-based one.
 */
#include "calclib/situation/curvehelpers.h"

#include <cmath>

#include "calclib/intake/mvparameter.h"
#include "calclib/situation/pointextractors.h"

double GetCourseChange(const VPointExtractors& points, std::size_t count,
                       const std::function<const VMvParameter&(std::size_t)>& frame)
{
    if (points.UsesCourse() && count != 0) {
        const VPoint first = points.MakeCoursePoint(0, frame(0));
        const VPoint last = points.MakeCoursePoint(0, frame(count - 1));
        // If either end's course is corrupt, the curvature integration below is used, even with
        // the course option on.
        if (!first.corrupt && !last.corrupt)
            return last.value - first.value;
    }
    if (count < 2)
        return 0;
    double area = 0;
    VPoint previous = points.MakeCurvatureFromRichPoint(0, frame(0));
    for (size_t i = 1; i < count; ++i) {
        const VPoint next = points.MakeCurvatureFromRichPoint(0, frame(i));
        // Trapezoid rule: values 10 and 20 at coordinates 0 and 5 add 75.
        area += (previous.value + next.value) * (next.coord - previous.coord) / 2;
        previous = next;
    }
    return area / 50000;
}

double GetCourseChange(const VPointExtractors& points, const std::deque<std::shared_ptr<VMvParameter>>& frames)
{
    return GetCourseChange(points, frames.size(), [&frames](std::size_t i) -> const VMvParameter& {
        // Each shared_ptr is dereferenced, so every queued frame must be non-null.
        return *frames[i];
    });
}

bool IsCurveRichAbove(const VPointExtractors& points, const VMvParameter& frame1, const VMvParameter& frame2,
                      double x)
{
    // The comparison is strict: a value of exactly 2x in magnitude does not count.
    return std::fabs(points.MakeCurveRichPoint(0, frame1).value) > 2 * x ||
           std::fabs(points.MakeCurveRichPoint(0, frame2).value) > 2 * x;
}
