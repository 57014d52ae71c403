#include "calclib/dataset/curvfromkurs.h"

#include <exception>

#include "baselib/encoding.h"
#include "calclib/geometry/paramprocessing.h"

namespace {

// The window of the slope, m, and what turns radians per metre into the
// versine of the 20 m chord, mm.
constexpr double kSlopeBase = 20.0;
constexpr double kCurvatureScale = 50000.0;

}  // namespace

bool VCurvFromKurs::Compute(const VParameter& course, const VAbsCoordData& abs)
{
    if (IsLoaded())
        return true;
    if (!course.IsLoaded() || !abs.IsLoaded())
        return FailMissingInput();
    CreateUnloaded(course.GetCount());
    try {
        VParamProcessing::CalcSlope(course, *this, abs, kSlopeBase);
    } catch (const std::exception& e) {
        Unload();
        status_ = Utf8ToWString(e.what());
        return false;
    }
    for (float& value : data_)
        value = static_cast<float>(value * kCurvatureScale);
    MarkLoaded();
    return true;
}
