/*
 * Derives per-frame ride parameters from a data set on demand. Each Load returns at once when
 * already loaded, asks the data set to load its inputs and sizes itself to the frame count with
 * CreateUnloaded. It then fills data_ frame by frame and ends with MarkLoaded. Some stages read
 * what others produced through the data set: level weight reads curve sections, and weighted level
 * reads level weight, so their order comes through the data set's Load of those codes. The two
 * curvature stages run their processing inside RunProcessing, which logs a thrown std::exception
 * and reports a missing input.
 */
#include "calclib/geometry/curveparams.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <memory>

#include "baselib/debugoption.h"
#include "baselib/fft.h"
#include "baselib/log.h"
#include "baselib/mathlib.h"
#include "baselib/singleton.h"
#include "baselib/encoding.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/geometry/curve.h"
#include "calclib/geometry/curvefinder.h"
#include "calclib/geometry/datasetaccess.h"
#include "calclib/geometry/paramprocessing.h"
#include "calclib/geometry/planelements.h"
#include "calclib/norms/speedbases.h"
#include "calclib/options/calcoptions.h"
#include "vztlib/paramtypes.h"

namespace {

// Category 3 (kMediumWeight) has no speeds of its own and borrows those of this freight category.
constexpr VTrainCategory kFreight = 1;
constexpr VTrainCategory kMediumWeight = 3;

// The curvature and level codes of the category's group.
void AnpInputs(VTrainCategory category, int32_t& curvature, int32_t& level)
{
    // High-speed categories read AWMA_CURV and AWMA_LEVEL, all others the _LOW pair; both outputs
    // are written in every case.
    const bool high = IsHighSpeedCategory(category);
    curvature = high ? AWMA_CURV : AWMA_CURV_LOW;
    level = high ? AWMA_LEVEL : AWMA_LEVEL_LOW;
}

// Frames past the end of a shorter input read as 0 instead of being indexed.
double ValueAt(const VParameter& p, uint64_t i)
{
    return i < p.GetCount() ? static_cast<double>(p.GetItem(i)) : 0.0;
}

// True when the plan-element list has an element at coordinate x; the acceleration stages flag
// such frames corrupt instead of computing them.
bool IsSidewayAt(VDataSetAccess& dataSet, double x)
{
    return dataSet.GetPlanElemList(PLAN_ELEM_LIST).HasElementAt(x);
}

// The smallest speed of the category over [a, b].
VSpeed GetMinCategorySpeed(const VAprinfo& aprinfo, VTrainCategory category, double a, double b)
{
    // The minimum freight speed over [a, b] is scaled, e.g. a freight minimum of 80 gives 60.
    if (category == kMediumWeight)
        return MakeCategory3Speed(aprinfo.GetMinSpeed(kFreight, a, b));
    return aprinfo.GetMinSpeed(category, a, b);
}

}  // namespace

bool IsHighSpeedCategory(VTrainCategory category)
{
    return HIGH_SPEED_CATEGORIES.contains(category);
}

VSpeed MakeCategory3Speed(const VSpeed& freight)
{
    // An unset freight speed is passed through, so callers still see it as not set.
    if (!freight.IsSet())
        return freight;
    // The current rounding mode rounds halves to even.
    return VSpeed(static_cast<int32_t>(std::nearbyint(0.75 * freight.GetValue())));
}

VSpeed GetDerivedCategorySpeed(const VAprinfo& aprinfo, VTrainCategory category, double x)
{
    // A SPEED_CHANGE_ALGORITHM value of 2 selects transition speeds; any other value selects the
    // plain a-priori speed.
    const bool transition = SPEED_CHANGE_ALGORITHM::Instance().value == 2;
    // Category 3 looks up the freight speed here and is scaled only after the lookup.
    const VTrainCategory source = category == kMediumWeight ? kFreight : category;
    const VSpeed speed = transition ? aprinfo.GetTransitionSpeed(source, x) : aprinfo.GetSpeed(source, x);
    return category == kMediumWeight ? MakeCategory3Speed(speed) : speed;
}

bool VAnpReal::Load(VDataSetAccess& dataSet)
{
    if (IsLoaded())
        return true;
    int32_t curvatureCode = 0;
    int32_t levelCode = 0;
    AnpInputs(category_, curvatureCode, levelCode);
    // Both inputs must load; otherwise FailMissingInput gives the false result and nothing is
    // filled.
    if (!dataSet.Load(curvatureCode) || !dataSet.Load(levelCode))
        return FailMissingInput();
    const VParameter& curvature = dataSet.GetParameter(curvatureCode);
    const VParameter& level = dataSet.GetParameter(levelCode);
    const VAbsCoordData& abs = dataSet.GetAbsCoord();
    const VAprinfo& aprinfo = dataSet.GetAprinfo();
    const uint64_t n = abs.GetCount();
    // Frames skipped below are left as CreateUnloaded made them.
    CreateUnloaded(n);
    for (uint64_t i = 1; i < n; ++i) {
        const double x = abs.GetItem(i);
        const VSpeed v = GetDerivedCategorySpeed(aprinfo, category_, x);
        // Frames where the category has no speed are skipped, not flagged corrupt.
        if (!v.IsSet())
            continue;
        if (IsSidewayAt(dataSet, x)) {
            SetCorrupt(i, true);
            continue;
        }
        // Speed, curvature and level all come from the same frame i.
        data_[i] = static_cast<float>(CalcAnp(v.GetValue(), ValueAt(curvature, i), ValueAt(level, i)));
    }
    MarkLoaded();
    return true;
}

bool VAnpModel::Load(VDataSetAccess& dataSet)
{
    if (IsLoaded())
        return true;
    const VAbsCoordData& abs = dataSet.GetAbsCoord();
    const VCurveList& curves = dataSet.GetCurveList(MODEL_CURVES);
    // This stage does not ask the data set to load anything; coordinate and model curves must
    // already be loaded, and it sets its own status rather than calling FailMissingInput.
    if (!abs.IsLoaded() || !curves.IsLoaded()) {
        loaded_ = false;
        status_ = VDataStatusText::ParameterNotLoaded;
        return false;
    }
    // points_ holds only the points of this load, concatenated curve by curve in curve-list order.
    points_.clear();
    for (uint64_t c = 0; c < curves.GetCount(); ++c) {
        // Each curve gives its points sorted by frame.
        for (const auto& [index, value] : curves.GetItem(c).GetAnpPoints(abs, category_))
            points_.push_back(VAnp{index, value});
    }
    loaded_ = true;
    status_ = VDataStatusText::Ok;
    return true;
}

bool VPsiReal::Load(VDataSetAccess& dataSet)
{
    if (IsLoaded())
        return true;
    int32_t curvatureCode = 0;
    int32_t levelCode = 0;
    AnpInputs(category_, curvatureCode, levelCode);
    if (!dataSet.Load(curvatureCode) || !dataSet.Load(levelCode))
        return FailMissingInput();
    const VParameter& curvature = dataSet.GetParameter(curvatureCode);
    const VParameter& level = dataSet.GetParameter(levelCode);
    const VAbsCoordData& abs = dataSet.GetAbsCoord();
    const VAprinfo& aprinfo = dataSet.GetAprinfo();
    const uint64_t n = abs.GetCount();
    CreateUnloaded(n);
    // Read once before the loop; it chooses between the speed at x and the minimum speed over the
    // window.
    const bool transition = SPEED_CHANGE_ALGORITHM::Instance().value == 2;
    // Each frame's window is x ± half, e.g. a base of 35 m gives 17.5 m on each side.
    const double half = PSI_BASE().GetFixedValue() / 2;
    for (uint64_t i = 1; n >= 2 && i < n; ++i) {
        const double x = abs.GetItem(i);
        // Windows whose ends fall off the coordinate (npos or index past n) are skipped, so frames
        // near the ends of the ride stay unfilled.
        const uint64_t a = abs.FindIndex(x - half, false);
        const uint64_t b = abs.FindIndex(x + half, false);
        if (a == VAbsCoordData::npos || b == VAbsCoordData::npos || a >= n || b >= n)
            continue;
        if (IsSidewayAt(dataSet, x)) {
            SetCorrupt(i, true);
            continue;
        }
        const double xa = abs.GetItem(a);
        const double xb = abs.GetItem(b);
        // Outside transition mode the minimum is taken over the actual frame coordinates xa and
        // xb, not x ± half.
        const VSpeed v = transition ? GetDerivedCategorySpeed(aprinfo, category_, x)
                                    : GetMinCategorySpeed(aprinfo, category_, xa, xb);
        // Without a speed there is no acceleration to change.
        if (!v.IsSet())
            continue;
        const double speed = v.GetValue();
        // Both ends use the same speed, so the change between anpA and anpB comes only from
        // curvature and level.
        const double anpA = CalcAnp(speed, ValueAt(curvature, a), ValueAt(level, a));
        const double anpB = CalcAnp(speed, ValueAt(curvature, b), ValueAt(level, b));
        data_[i] = static_cast<float>(CalcPsi(speed, anpA, anpB, xa, xb));
    }
    MarkLoaded();
    return true;
}

bool VClimbingSpeed::Load(VDataSetAccess& dataSet)
{
    if (IsLoaded())
        return true;
    if (!dataSet.Load(LEVEL))
        return FailMissingInput();
    const VParameter& level = dataSet.GetParameter(LEVEL);
    const VAbsCoordData& abs = dataSet.GetAbsCoord();
    const VAprinfo& aprinfo = dataSet.GetAprinfo();
    const uint64_t n = abs.GetCount();
    CreateUnloaded(n);
    // Starts at frame 0, unlike the acceleration stages.
    for (uint64_t i = 0; i < n; ++i) {
        // The largest of the a-priori speeds at the frame's coordinate.
        const VSpeed v = aprinfo.GetSpeeds(abs.GetItem(i)).GetMaxSpeed();
        if (!v.IsSet())
            continue;  // no speed, no climbing
        // Speed in km/h divided by 3.6 gives m/s; e.g. a slope of 0.5 at 72 km/h gives 0.5 × 20 =
        // 10.
        data_[i] = static_cast<float>(CalcSlope(level, i, 20.0, abs) * v.GetValue() / 3.6);
    }
    MarkLoaded();
    return true;
}

bool VCurveSections::Load(VDataSetAccess& dataSet)
{
    if (IsLoaded())
        return true;
    // The results of these loads are ignored; the IsLoaded checks below decide.
    dataSet.Load(APRINFO);
    dataSet.Load(COURSE);
    dataSet.Load(AWMA_CURV);
    dataSet.Load(ABS_COORD);
    const VAbsCoordData& abs = dataSet.GetAbsCoord();
    const VParameter& curvature = dataSet.GetParameter(AWMA_CURV);
    const VParameter& course = dataSet.GetParameter(COURSE);
    if (!abs.IsLoaded() || !curvature.IsLoaded() || !course.IsLoaded())
        return FailMissingInput();
    CreateUnloaded(abs.GetCount());
    // The finder's threshold; its absolute value is also the level that end trimming compares
    // curvature against.
    const double threshold = CURVE_DETECTION_RANGE::Instance().value;
    const uint64_t first = curvature.GetFirstDefinedIndex();
    uint64_t f = first;
    uint64_t l = curvature.GetLastDefinedIndex();
    // A curvature with no defined frame gives an empty, loaded result rather than a failure.
    if (f == VParameter::npos || l == VParameter::npos) {
        MarkLoaded();
        return true;
    }
    // Curves cut by the ends of the ride are left out.
    while (f < l && std::fabs(curvature.GetItem(f)) > std::fabs(threshold))
        ++f;
    // Trims the tail the same way, never below the first defined frame; with the last three frames
    // above the threshold, l moves back three.
    while (l > first && std::fabs(curvature.GetItem(l)) > std::fabs(threshold))
        --l;

    VFindCurve finder(threshold);
    // Frames f up to l - 1 are fed, also bounded by the coordinate's count.
    for (uint64_t k = f; k < l && k < abs.GetCount(); ++k)
        finder.Put(VPoint(abs.GetItem(k), curvature.GetItem(k)));

    const auto options = VSingleton<VCalcOptions>::Snapshot();
    const double minLength = options->GetOption(L"MIN_CURVE_LENGTH").GetDouble();
    const VAprinfo& aprinfo = dataSet.GetAprinfo();
    // Front is copied before Pop, so found stays valid after its queue entry is gone.
    while (finder.Ready()) {
        const VProtoCurve found = finder.Front();
        finder.Pop();
        if (found.points.empty())
            continue;
        const double begin = found.points.front().coord;
        const double end = found.points.back().coord;
        // The curve's ends are snapped to frames, and the course difference between those frames
        // is the turn compared with the minimum angle.
        const uint64_t k1 = abs.FindIndex(begin, true);
        const uint64_t k2 = abs.FindIndex(end, true);
        const double change = std::fabs(ValueAt(course, k2) - ValueAt(course, k1));
        // The minimum angle depends on whether the range has speeds; minutes become radians, e.g.
        // 30' gives 0.5° or about 0.00873 rad.
        const double minutes = options->GetMinCurveAngle(aprinfo.HasSpeedsInRange(std::min(begin, end), std::max(begin, end)));
        const double minAngle = minutes / 60.0 * MATH_PI / 180.0;
        double sum = 0;
        for (const VPoint& p : found.points)
            sum += p.value;
        // The sign of the mean curvature picks the mark: positive gives +1, zero or negative -1.
        const double mean = sum / static_cast<double>(found.points.size());
        // Both tests are strict: a curve exactly at the minimum angle or length is not marked.
        if (change > minAngle && std::fabs(end - begin) > minLength) {
            // Frames k1 to k2 inclusive are marked; a later curve overwrites overlapping frames.
            for (uint64_t k = k1; k <= k2 && k < GetCount(); ++k)
                data_[k] = mean > 0 ? 1.0f : -1.0f;
        }
    }
    MarkLoaded();
    return true;
}

bool VLevelWeight::Load(VDataSetAccess& dataSet)
{
    if (IsLoaded())
        return true;
    // Only coordinate and MID_CURV are required; sections or MID_LEVEL that did not load read as 0
    // through ValueAt.
    dataSet.Load(CURVE_SECTIONS);
    dataSet.Load(ABS_COORD);
    dataSet.Load(MID_CURV);
    dataSet.Load(MID_LEVEL);
    const VAbsCoordData& abs = dataSet.GetAbsCoord();
    const VParameter& midCurv = dataSet.GetParameter(MID_CURV);
    if (!abs.IsLoaded() || !midCurv.IsLoaded())
        return FailMissingInput();
    const VParameter& sections = dataSet.GetParameter(CURVE_SECTIONS);
    const VParameter& midLevel = dataSet.GetParameter(MID_LEVEL);
    const uint64_t n = abs.GetCount();
    CreateUnloaded(n);
    const double base = LEVEL_WEIGHT_BASE::Instance().value;
    const double scale = LEVEL_WEIGHT_SCALE::Instance().value;
    const bool wrongSide = ZERO_LEVEL_WEIGHT_ON_WRONG_SIDE::Instance().value;
    const double wrongThreshold = WRONG_LEVEL_SIDE_CURVE_THRESHOLD::Instance().value;

    // Sliding window over [x - base, x + base); added and removed only move forward, so one pass
    // suffices as long as coordinates increase.
    double sum = 0;
    uint64_t count = 0;
    uint64_t added = 0;    // next point to add
    uint64_t removed = 0;  // oldest point still added
    for (uint64_t i = 0; i < n; ++i) {
        const double x = abs.GetItem(i);
        while (added < n && abs.GetItem(added) < x + base) {
            sum += std::fabs(ValueAt(sections, added));
            ++count;
            ++added;
        }
        // Drops frames behind x - base but never the current frame i.
        while (removed < i && removed < added && abs.GetItem(removed) < x - base) {
            sum -= std::fabs(ValueAt(sections, removed));
            --count;
            ++removed;
        }
        // Mean |section| in the window times scale, capped at 1; e.g. 6 of 10 frames in curves
        // with scale 1.5 gives 0.6 × 1.5 = 0.9.
        double weight = count > 0 ? std::min(1.0, std::fabs(sum * scale / static_cast<double>(count))) : 0.0;
        if (wrongSide) {
            // A zero level counts as positive.
            const double s = ValueAt(midLevel, i) >= 0 ? 1.0 : -1.0;
            const double curv = ValueAt(midCurv, i);
            // Where the curvature opposes the level's sign by more than the threshold, the weight
            // is divided by |curv|; the curv != 0 test keeps the division defined.
            if (s * curv < -wrongThreshold && curv != 0)
                weight /= std::fabs(curv);
        }
        data_[i] = static_cast<float>(weight);
    }
    MarkLoaded();
    return true;
}

bool VWeightedLevel::Load(VDataSetAccess& dataSet)
{
    if (IsLoaded())
        return true;
    if (!dataSet.Load(LEVEL) || !dataSet.Load(LEVEL_WEIGHT))
        return FailMissingInput();
    const VParameter& level = dataSet.GetParameter(LEVEL);
    const VParameter& weight = dataSet.GetParameter(LEVEL_WEIGHT);
    const uint64_t n = dataSet.GetAbsCoord().GetCount();
    CreateUnloaded(n);
    // Runs over the coordinate's count, so frames beyond a shorter level or weight get 0.
    for (uint64_t i = 0; i < n; ++i) {
        data_[i] = static_cast<float>(ValueAt(weight, i) * ValueAt(level, i));
        // Corrupt flags come from the level only; the weight's flags are not consulted.
        SetCorrupt(i, i < level.GetCount() && level.GetCorrupt(i));
    }
    MarkLoaded();
    return true;
}

namespace {

// Runs step and turns a thrown std::exception into an error-level log line prefixed with what,
// returning false; other exception types propagate.
bool RunProcessing(const char* what, const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        VLog::Instance().Write(VLogRecord(Utf8ToWString(what) + L": " + Utf8ToWString(e.what()), VLOG_ERROR));
        return false;
    }
}

}  // namespace

bool VKrivSDMI::Load(VDataSetAccess& dataSet, int side)
{
    if (IsLoaded())
        return true;
    // A negative side selects RICH_LEFT; zero or positive selects RICH_RIGHT.
    const int32_t code = side < 0 ? RICH_LEFT : RICH_RIGHT;
    if (!dataSet.Load(code))
        return FailMissingInput();
    const VParameter& rich = dataSet.GetParameter(code);
    // Sized to the frame count before processing writes into *this.
    CreateUnloaded(dataSet.GetAbsCoord().GetCount());
    if (!RunProcessing("KRIV_SDMI", [&] { VParamProcessing::CalcCurvatureFromVersine(rich, *this); }))
        return FailMissingInput();
    MarkLoaded();
    return true;
}

bool VKrivFSDMI::Load(VDataSetAccess& dataSet, int side)
{
    if (IsLoaded())
        return true;
    // A negative side selects the left curvature; zero or positive selects the right one.
    const int32_t code = side < 0 ? KRIV_L_SDMI : KRIV_R_SDMI;
    if (!dataSet.Load(code))
        return FailMissingInput();
    const VParameter& curvature = dataSet.GetParameter(code);
    const VAbsCoordData& abs = dataSet.GetAbsCoord();
    const uint64_t n = abs.GetCount();
    CreateUnloaded(n);
    // Fewer than two frames give an empty, loaded result and keep the spacing below from dividing
    // by zero.
    if (n < 2) {
        MarkLoaded();
        return true;
    }
    // Mean frame spacing over n - 1 gaps, e.g. 1000 m over 4001 frames gives 0.25 m.
    const double d = (abs.GetItem(n - 1) - abs.GetItem(0)) / static_cast<double>(n - 1);
    const bool done = RunProcessing("KRIV_F_SDMI", [&] {
        // Both band edges scale with the spacing, e.g. d = 0.25 gives about 0.0278 and 0.0417.
        const auto filter = std::make_shared<VBandPassSinc>(d / 9, d / 6);
        VParamProcessing::RunFilter(curvature, *this, abs, filter);
    });
    if (!done)
        return FailMissingInput();
    MarkLoaded();
    return true;
}
