#include "calclib/situation/curvehelpers.h"

#include <cmath>

#include "calclib/intake/mvparameter.h"
#include "calclib/situation/pointextractors.h"

double GetCourseChange(const VPointExtractors& points, const std::deque<std::shared_ptr<VMvParameter>>& frames)
{
    if (points.UsesCourse() && !frames.empty()) {
        const VPoint first = points.MakeCoursePoint(0, *frames.front());
        const VPoint last = points.MakeCoursePoint(0, *frames.back());
        if (!first.corrupt && !last.corrupt)
            return last.value - first.value;
    }
    if (frames.size() < 2)
        return 0;
    double area = 0;
    VPoint previous = points.MakeCurvatureFromRichPoint(0, *frames.front());
    for (size_t i = 1; i < frames.size(); ++i) {
        const VPoint next = points.MakeCurvatureFromRichPoint(0, *frames[i]);
        area += (previous.value + next.value) * (next.coord - previous.coord) / 2;
        previous = next;
    }
    return area / 50000;
}

bool IsCurveRichAbove(const VPointExtractors& points, const VMvParameter& frame1, const VMvParameter& frame2,
                      double x)
{
    return std::fabs(points.MakeCurveRichPoint(0, frame1).value) > 2 * x ||
           std::fabs(points.MakeCurveRichPoint(0, frame2).value) > 2 * x;
}
