#include "calclib/situation/curvehelpers.h"

#include <cmath>

#include "baselib/singleton.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/hashname.h"
#include "calclib/situation/pointextractors.h"

double GetCourseChange(const std::deque<std::shared_ptr<VMvParameter>>& frames)
{
    const bool useCourse =
        VSingleton<VDetectOptions>::Snapshot()->GetOptionByHash(HashName(L"USE_COURSE")).IsYes();
    if (useCourse && !frames.empty()) {
        const VPoint first = MakeCoursePoint(0, *frames.front());
        const VPoint last = MakeCoursePoint(0, *frames.back());
        if (!first.corrupt && !last.corrupt)
            return last.value - first.value;
    }
    if (frames.size() < 2)
        return 0;
    double area = 0;
    VPoint previous = MakeCurvatureFromRichPoint(0, *frames.front());
    for (size_t i = 1; i < frames.size(); ++i) {
        const VPoint next = MakeCurvatureFromRichPoint(0, *frames[i]);
        area += (previous.value + next.value) * (next.coord - previous.coord) / 2;
        previous = next;
    }
    return area / 50000;
}

bool IsCurveRichAbove(const VMvParameter& frame1, const VMvParameter& frame2, double x)
{
    return std::fabs(MakeCurveRichPoint(0, frame1).value) > 2 * x ||
           std::fabs(MakeCurveRichPoint(0, frame2).value) > 2 * x;
}
