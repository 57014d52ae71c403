/*
 * Builds the deviations derived from a ride's plan parameters. LoadJaggyPlan splits JAGGY_PLAN
 * into half-waves at sign changes and at corrupt points, keeps those whose course turns by less
 * than 20 arcminutes, and grades each with GetJaggyPlanDegree. LoadAccelerationHorizontal feeds
 * the horizontal acceleration to an excess finder only outside curve and sideway elements, and
 * keeps runs longer than ACCELERATION_LENGTH. Every accepted result is appended to oversteps_ as a
 * shared deviation. The irregularity constructors set bridge, switch and station flags from the
 * a-priori data and then add the matching comments.
 */
#include "calclib/oversteps/derivedoversteps.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "baselib/debugoption.h"
#include "baselib/mathlib.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/geometry/datasetaccess.h"
#include "calclib/geometry/excessfinder.h"
#include "calclib/geometry/planelements.h"
#include "calclib/norms/speedbases.h"
#include "calclib/oversteps/curveconditions.h"
#include "vztlib/paramtypes.h"

namespace {

constexpr uint32_t kJaggyPlanType = 10013;
constexpr uint32_t kJaggyProfileType = 10022;
constexpr uint32_t kAccelerationHorizontalType = 20100;
constexpr uint32_t kAccelerationVerticalType = 20101;

// Any of the rounded begin, coordinate and end of the record.
template <class Test>
bool AtAnyEnd(const VBasicOverstep& o, Test test)
{
    return test(o.GetBegin()) || test(o.GetCoord()) || test(o.GetEnd());
}

// The record of a half-wave of irregularity: its ends, its extreme amplitude
// as maximum, minimum and value, its unrounded length.
VOverstepData MakeJaggyData(double begin, double end, double coord, double amplitude, uint32_t type,
                            const VAprinfo& aprinfo)
{
    VOverstepData d;
    d.begin = begin;
    d.end = end;
    d.coord = coord;
    // The way coordinate is the a-priori real coordinate of the extreme, not of the begin.
    d.wayCoord = aprinfo.GetRealCoord(coord);
    // A half-wave has one extreme, so the same amplitude fills the maximum, the minimum and the
    // value.
    d.maxValue = amplitude;
    d.minValue = amplitude;
    d.value = amplitude;
    // The length is left unrounded here, unlike the acceleration records, which round it up.
    d.length = std::fabs(end - begin);
    d.type = type;
    return d;
}

// The places an irregularity touches, as comments in this order.
void AddPlaceComments(VBasicOverstep& o, bool bridge, bool atSwitch, bool station)
{
    if (bridge)
        o.AddComment(L"[мост]");
    if (atSwitch)
        o.AddComment(L"[стрелка]");
    if (station)
        o.AddComment(L"[станция]");
}

// The degree of a plan or profile irregularity as its own letter.
std::wstring JaggyDegreeText(int32_t degree)
{
    if (degree == 1)
        return L"В";
    if (degree == 2)
        return L"П";
    // Degree 0 or any value other than 1 or 2 yields an empty text.
    return std::wstring();
}

}  // namespace

VJaggyPlanOverstep::VJaggyPlanOverstep(double begin, double end, double coord, double amplitude, double slope,
                                       int32_t degree, const VAprinfo& aprinfo)
    : VBasicOverstep(MakeJaggyData(begin, end, coord, amplitude, kJaggyPlanType, aprinfo)),
      jaggyDegree_(degree),
      steepestSlope_(slope)
{
    // The three flags must be set before AddPlaceComments, which reads them to choose the
    // comments.
    onBridge_ = AtAnyEnd(*this, [&](double x) { return aprinfo.GetBridgeValue(x) != 0; });
    onSwitch_ = AtAnyEnd(*this, [&](double x) { return aprinfo.IsSwitch(x); });
    atStation_ = AtAnyEnd(*this, [&](double x) { return aprinfo.GetStationCode(x) != 0; });
    AddPlaceComments(*this, onBridge_, onSwitch_, atStation_);
}

VJaggyPlanOverstep::~VJaggyPlanOverstep() = default;

std::wstring VJaggyPlanOverstep::GetDegreeText() const
{
    return JaggyDegreeText(jaggyDegree_);
}

std::wstring VJaggyPlanOverstep::GetDebugString() const
{
    // With an empty degree text the result starts with the blank.
    return GetDegreeText() + L" " + GetCommentText();
}

VJaggyProfileOverstep::VJaggyProfileOverstep(double begin, double end, double coord, double amplitude, double slope,
                                             int32_t degree, const VAprinfo& aprinfo)
    : VBasicOverstep(MakeJaggyData(begin, end, coord, amplitude, kJaggyProfileType, aprinfo)),
      jaggyDegree_(degree),
      steepestSlope_(slope)
{
    // Whole metres: a wave that ends where a bridge begins is on the bridge.
    const double at[] = {std::floor(begin + 0.5), std::floor(coord + 0.5), std::floor(end + 0.5)};
    // The flags OR together over the three rounded points. For example, a begin of 99.6 is tested
    // at 100.
    for (const double x : at) {
        onBridge_ = onBridge_ || aprinfo.GetBridgeValue(x) != 0;
        onSwitch_ = onSwitch_ || aprinfo.IsSwitch(x);
        atStation_ = atStation_ || aprinfo.GetStationCode(x) != 0;
    }
    AddPlaceComments(*this, onBridge_, onSwitch_, atStation_);
}

VJaggyProfileOverstep::~VJaggyProfileOverstep() = default;

std::wstring VJaggyProfileOverstep::GetDegreeText() const
{
    return JaggyDegreeText(jaggyDegree_);
}

std::wstring VJaggyProfileOverstep::GetDebugString() const
{
    return GetDegreeText() + L" " + GetCommentText();
}

namespace {

VOverstepData MakeAccelerationData(const VExcess& run, const VAprinfo& aprinfo, uint32_t type)
{
    VOverstepData d;
    d.begin = run.GetBegin();
    d.end = run.GetEnd();
    d.coord = run.GetMiddlePoint().coord;
    d.wayCoord = aprinfo.GetRealCoord(d.coord);
    d.type = type;
    d.maxValue = run.GetMaxValue();
    d.minValue = run.GetMinValue();
    d.value = PickAccelerationValue(d.maxValue, d.minValue);
    // Rounded up to whole metres: a run of 12.1 m gets length 13.
    d.length = std::ceil(std::fabs(d.end - d.begin));
    return d;
}

}  // namespace

double PickAccelerationValue(double largest, double smallest)
{
    // Picks the value of larger magnitude. For example, largest 0.25 and smallest -0.4 give -0.4.
    const double larger = std::fabs(smallest) >= std::fabs(largest) ? smallest : largest;
    // Half-up rounding to hundredths: 0.256 becomes floor(25.6 + 0.5) / 100 = 0.26.
    return std::floor(larger * 100 + 0.5) / 100;
}

VOverstepData MakeAccelerationHorizontalData(const VExcess& run, const VAprinfo& aprinfo)
{
    return MakeAccelerationData(run, aprinfo, kAccelerationHorizontalType);
}

VOverstepData MakeAccelerationVerticalData(const VExcess& run, const VAprinfo& aprinfo)
{
    return MakeAccelerationData(run, aprinfo, kAccelerationVerticalType);
}

int32_t GetJaggyPlanDegree(int32_t v, double length, double amplitude)
{
    const double a = std::fabs(amplitude);
    double low = 0;
    double high = 0;
    // Only speeds from 141 to 250 km/h have limits; any other speed returns degree 0 before the
    // amplitude is looked at.
    if (v >= 141 && v <= 160) {
        low = 35;
        high = 60;
    } else if (v >= 161 && v <= 200) {
        // A length of exactly 100 m already takes the longer-wave limits.
        low = length < 100 ? 25 : 30;
        high = length < 100 ? 50 : 80;
    } else if (v >= 201 && v <= 250) {
        low = length < 150 ? 30 : 45;
        high = length < 150 ? 60 : 90;
    } else {
        return 0;
    }
    // Both limits are inclusive. For example, at 180 km/h and 120 m long the limits are 30 and 80,
    // so an amplitude of -55 has magnitude 55 and gets degree 1.
    if (a >= high)
        return 2;
    if (a >= low)
        return 1;
    return 0;
}

void VDerivedOverstepList::AddJaggyPlanOversteps(const VAprinfo& aprinfo, double begin, double end, double coord,
                                                 double amplitude, double slope)
{
    const double length = std::fabs(end - begin);
    // The speed is read at the midpoint of the half-wave. An unset speed yields no deviation.
    const VSpeed speed = aprinfo.GetSpeeds((begin + end) / 2).GetMaxSpeed();
    if (!speed.IsSet())
        return;
    const int32_t degree = GetJaggyPlanDegree(speed.GetValue(), length, amplitude);
    if (degree == 0)
        return;
    oversteps_.push_back(std::make_shared<VJaggyPlanOverstep>(begin, end, coord, amplitude, slope, degree, aprinfo));
}

bool VDerivedOverstepList::LoadJaggyPlan(VDataSetAccess& dataSet)
{
    // loaded_ is one flag shared by both loaders, so once either has run on this list, both return
    // true at once.
    if (loaded_)
        return true;
    const VParameter& jaggy = dataSet.GetParameter(JAGGY_PLAN);
    const VAbsCoordData& abs = dataSet.GetAbsCoord();
    // Returns false without touching loaded_, so a later call can try again once the data is
    // loaded.
    if (!jaggy.IsLoaded() || !abs.IsLoaded())
        return false;
    dataSet.Load(COURSE);
    const VParameter& course = dataSet.GetParameter(COURSE);
    const VAprinfo& aprinfo = dataSet.GetAprinfo();
    const uint64_t n = std::min(abs.GetCount(), jaggy.GetCount());
    // 20 arcminutes in radians, the limit on the course turn across one half-wave.
    const double maxTurn = 20.0 / 60.0 * MATH_PI / 180.0;
    const JAGGY_OTVOD_BASE slopeBase;

    bool started = false;  // the half-wave holds points
    double start = n > 0 ? abs.GetItem(0) : 0;
    double minValue = 0;
    double maxValue = 0;
    double minCoord = 0;
    double maxCoord = 0;
    double steepest = 0;
    int prevSign = 0;  // 0: no point of this stretch yet

    // Maps both ends to indices in the coordinates and compares the course at them. If either
    // index is beyond the course data, turn stays 0 and the half-wave passes the turn test. On
    // equal magnitudes the maximum is used: with min -40 and max 30 the amplitude is -40 at
    // minCoord.
    auto finish = [&](double endCoord) {
        const uint64_t a = abs.FindIndex(start, false);
        const uint64_t b = abs.FindIndex(endCoord, false);
        double turn = 0;
        if (a < course.GetCount() && b < course.GetCount())
            turn = std::fabs(static_cast<double>(course.GetItem(b)) - course.GetItem(a));
        if (turn < maxTurn) {
            const bool useMin = std::fabs(minValue) > std::fabs(maxValue);
            AddJaggyPlanOversteps(aprinfo, start, endCoord, useMin ? minCoord : maxCoord, useMin ? minValue : maxValue,
                                  steepest);
        }
        // Clearing started makes the next point seed fresh extremes and a fresh steepest slope.
        started = false;
    };

    for (uint64_t i = 0; i < n; ++i) {
        const double x = abs.GetItem(i);
        if (jaggy.GetCorrupt(i)) {
            // An excluded point ends the half-wave at the point before it.
            if (started && i > 0)
                finish(abs.GetItem(i - 1));
            started = false;
            prevSign = 0;
            continue;
        }
        // Only at the very first point or after a corrupt stretch; after a sign change, start was
        // already set to the crossing point.
        if (prevSign == 0 && !started)
            start = x;  // the first point after an excluded stretch
        const double j = jaggy.GetItem(i);
        // The first point of a half-wave seeds both extremes.
        if (!started) {
            minValue = maxValue = j;
            minCoord = maxCoord = x;
        } else {
            if (j < minValue) {
                minValue = j;
                minCoord = x;
            }
            if (j > maxValue) {
                maxValue = j;
                maxCoord = x;
            }
        }
        // The slope base depends on the largest speed at this point, so the base can change within
        // one half-wave.
        const double s =
            std::fabs(CalcSlope(jaggy, i, slopeBase.GetValue(aprinfo.GetSpeeds(x).GetMaxSpeed()), abs));
        steepest = started ? std::max(steepest, s) : s;
        started = true;

        // Zero counts as positive, so 0 following a negative value is a sign change.
        const int sign = j >= 0 ? 1 : -1;
        if (prevSign != 0 && sign != prevSign) {
            // The crossing point has already joined the old half-wave's extremes and also ends it.
            // For values 3, 5, -2, -4 the first wave keeps max 5 and ends at the coordinate of -2;
            // the next begins there but takes its extremes from -4 onwards.
            finish(x);
            start = x;  // the next half-wave starts with the next point
        }
        prevSign = sign;
    }
    loaded_ = true;
    return true;
}

bool VDerivedOverstepList::LoadAccelerationHorizontal(VDataSetAccess& dataSet)
{
    if (loaded_)
        return true;
    const VParameter& acceleration = dataSet.GetParameter(JAGGY_ACCELERATION_HORIZONTAL);
    const VAbsCoordData& abs = dataSet.GetAbsCoord();
    if (!acceleration.IsLoaded() || !abs.IsLoaded())
        return false;
    // The model plan elements are used when they load; otherwise the measured plan element list is
    // loaded and used.
    const bool model = dataSet.Load(MODEL_PLAN_ELEM_LIST) && dataSet.GetPlanElemList(MODEL_PLAN_ELEM_LIST).IsLoaded();
    if (!model)
        dataSet.Load(PLAN_ELEM_LIST);
    const VPlanElemList& elements = dataSet.GetPlanElemList(model ? MODEL_PLAN_ELEM_LIST : PLAN_ELEM_LIST);
    const VAprinfo& aprinfo = dataSet.GetAprinfo();
    const double minLength = ACCELERATION_LENGTH::Instance().value;

    VFindExcess finder;
    const uint64_t n = std::min(abs.GetCount(), acceleration.GetCount());
    for (uint64_t i = 0; i < n; ++i) {
        const double x = abs.GetItem(i);
        const VPlanElement* element = elements.FindElementAt(x);
        // Inside a curve or sideway element, Flush ends any open run, so runs never cross those
        // elements.
        if (element != nullptr && (IsCurvePlanElementKind(element->kind) || IsSidewayPlanElementKind(element->kind)))
            finder.Flush();
        else
            finder.Put(VPoint(x, acceleration.GetItem(i)), VAccelerationHorizontalCondition(aprinfo.GetSpeeds(x)));
        // Every run completed by this point is drained before the next point is put.
        while (finder.Ready()) {
            const VExcessPtr run = finder.Front();
            finder.Pop();
            // Strictly longer: a run exactly minLength long is dropped.
            if (run->GetLength() > minLength)
                oversteps_.push_back(
                    std::make_shared<VAccelerationHorizontalOverstep>(MakeAccelerationHorizontalData(*run, aprinfo)));
        }
    }
    loaded_ = true;
    return true;
}
