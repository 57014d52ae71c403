/*
 * Derives the plan of a ride from its data set: the course corrected by meridian convergence, a
 * course integrated from one rail's alignment, the ideal course as lines over plan elements, the
 * measured plan by integrating the course, the ideal plan built element by element and smoothed at
 * the joints, and the offset between the two plans. Each Load returns at once when its result is
 * already loaded. The VDerivedParameter kinds call CreateUnloaded before writing values and
 * MarkLoaded after, so the parameter counts as loaded only once its values are complete. VPlan,
 * VIdealPlan and VPlanOffset check that the course, plan and element list they take from the data
 * set are loaded and return false when one is not.
 */
#include "calclib/geometry/plan.h"

#include <algorithm>
#include <cmath>

#include "baselib/compensatedsum.h"
#include "baselib/debugoption.h"
#include "baselib/log.h"
#include "baselib/singleton.h"
#include "calclib/geometry/curve.h"
#include "calclib/geometry/datasetaccess.h"
#include "calclib/geometry/planelements.h"
#include "calclib/options/calcoptions.h"
#include "vztlib/paramtypes.h"

namespace {

// Radians per degree: multiplying converts degrees to radians, dividing converts radians to
// degrees.
constexpr double kDegree = MATH_PI / 180.0;

// The usable range [first, last] of defined values; false when none.
bool DefinedRange(const VParameter& p, uint64_t& first, uint64_t& last)
{
    first = p.GetFirstDefinedIndex();
    last = p.GetLastDefinedIndex();
    // Both ends must be real indices inside the count, so loops over [first, last] never read past
    // the stored values.
    return first != VParameter::npos && last != VParameter::npos && first < p.GetCount() && last < p.GetCount();
}

}  // namespace

void VDerivedParameter::CreateUnloaded(uint64_t n)
{
    Create(n, 0, 0.0f);
    ResetCaches();
    // The parameter stays unloaded until MarkLoaded, whatever happens to the values in between.
    loaded_ = false;
    status_ = VDataStatusText::NotLoaded;
}

void VDerivedParameter::MarkLoaded()
{
    // ResetCaches is called again here because the values changed after the reset in
    // CreateUnloaded.
    ResetCaches();
    loaded_ = true;
    status_ = VDataStatusText::Ok;
}

bool VDerivedParameter::FailMissingInput()
{
    loaded_ = false;
    status_ = VDataStatusText::ParameterNotLoaded;
    return false;
}

double CalcMeridianConvergence(double phi, double lambdaDegrees, double lambda0Degrees)
{
    // A zero lambda0 picks the central meridian of lambda's 6-degree zone: for lambda 37.5,
    // floor(6.25) = 6 gives 6·7 − 3 = 39, so the convergence is sin(phi) times −1.5 degrees in
    // radians.
    if (lambda0Degrees == 0)
        lambda0Degrees = 6.0 * (std::floor(lambdaDegrees / 6.0) + 1.0) - 3.0;
    return std::sin(phi) * (lambdaDegrees - lambda0Degrees) * kDegree;
}

bool VCourse::Load(VDataSetAccess& dataSet)
{
    // An already loaded course is kept as it is; Reset is needed before it can be computed again.
    if (IsLoaded())
        return true;
    const VAbsCoordData& abs = dataSet.GetAbsCoord();
    const uint64_t n = abs.GetCount();
    // One value per absolute-coordinate frame, all zero, so frames outside the defined part of
    // KURS end as 0.
    CreateUnloaded(n);
    if (!dataSet.Load(KURS))
        return FailMissingInput();
    const VParameter& kurs = dataSet.GetParameter(KURS);

    // The stored latitudes and longitudes are radians; the convergence is
    // computed with the longitudes in degrees.
    const bool gps = dataSet.Load(GPS_LATITUDE) && dataSet.Load(GPS_LONGITUDE);
    // The plain pair is tried only without GPS; since && stops early, the GPS longitude is loaded
    // only after the GPS latitude has loaded.
    const bool plain = !gps && dataSet.Load(LATITUDE) && dataSet.Load(LONGITUDE);
    if (!gps && !plain)
        VLog::Instance().Write(VLogRecord(L"Курс рассчитан без учета схождения меридианов.", VLOG_WARN));
    // Convergence applies only when the USE_CONVERGENCE option has the value "Да" and one
    // coordinate pair loaded; otherwise every frame gets 0 from the lambda below.
    const bool useConvergence =
        VSingleton<VCalcOptions>::Snapshot()->GetOption(L"USE_CONVERGENCE").IsValue(L"Да") && (gps || plain);
    // The reference longitude is divided by kDegree, so it is taken in radians and passed on in
    // degrees, like the longitudes below.
    const double reference = dataSet.GetReferenceLongitude() / kDegree;

    // Frames beyond the count of either coordinate parameter get no convergence, so their course
    // is KURS alone.
    auto convergence = [&](uint64_t i) -> double {
        if (!useConvergence)
            return 0.0;
        double phi = 0;
        double lambda = 0;
        if (gps) {
            const auto& lat = dataSet.GetDoubleParameter(GPS_LATITUDE);
            const auto& lon = dataSet.GetDoubleParameter(GPS_LONGITUDE);
            if (i >= lat.GetCount() || i >= lon.GetCount())
                return 0.0;
            phi = lat.GetItem(i);
            lambda = lon.GetItem(i);
        } else {
            const VParameter& lat = dataSet.GetParameter(LATITUDE);
            const VParameter& lon = dataSet.GetParameter(LONGITUDE);
            if (i >= lat.GetCount() || i >= lon.GetCount())
                return 0.0;
            phi = lat.GetItem(i);
            lambda = lon.GetItem(i);
        }
        // phi stays in radians for the sine; only the longitude goes to degrees.
        return CalcMeridianConvergence(phi, lambda / kDegree, reference);
    };

    uint64_t first = 0;
    uint64_t last = 0;
    if (DefinedRange(kurs, first, last)) {
        // Clamps the range to the frames of the output; with n of 0 the loop condition i < n stops
        // at once.
        last = std::min(last, n == 0 ? 0 : n - 1);
        std::vector<double> course(n, 0.0);
        for (uint64_t i = first; i <= last && i < n; ++i)
            course[i] = kurs.GetItem(i) + convergence(i);
        // A single point more than a quarter turn away from both neighbours
        // is a spike; a step of two or more points is kept.
        for (uint64_t i = first; i <= last && i < n; ++i) {
            // The first and the last frame have only one neighbour and are never treated as
            // spikes.
            if (i == 0 || i + 1 >= n)
                continue;
            // Example: 0.1, 3.5, 0.2 differ by 3.4 and 3.3, both above π/2, so the middle becomes
            // 0.15; in 0.1, 3.5, 3.6 the right difference is only 0.1 and 3.5 stays. The pass runs
            // in place, so the left neighbour is already repaired.
            if (std::fabs(course[i - 1] - course[i]) > MATH_PI / 2 && std::fabs(course[i + 1] - course[i]) > MATH_PI / 2)
                course[i] = (course[i + 1] + course[i - 1]) / 2;
        }
        // Rounded to float only after the repair pass, which works on the double values.
        for (uint64_t i = first; i <= last && i < n; ++i)
            data_[i] = static_cast<float>(course[i]);
    }
    // Marked loaded even when KURS has no defined range; the course is then all zeros.
    MarkLoaded();
    return true;
}

bool VCourseRich::Load(VDataSetAccess& dataSet, int side)
{
    if (IsLoaded())
        return true;
    const VAbsCoordData& abs = dataSet.GetAbsCoord();
    // Any side that is not negative, 0 included, selects the right rail.
    const int32_t code = side < 0 ? RICH_LEFT : RICH_RIGHT;
    CreateUnloaded(abs.GetCount());
    if (!dataSet.Load(code) || !dataSet.Load(ABS_COORD))
        return FailMissingInput();
    const VParameter& rich = dataSet.GetParameter(code);
    // Frames past the alignment's count stay 0 in the output, which has one value per
    // absolute-coordinate frame.
    const uint64_t n = std::min(abs.GetCount(), rich.GetCount());
    // An empty ride has nothing to write, and this return keeps the write to data_[0] below inside
    // the values.
    if (abs.GetCount() == 0) {
        MarkLoaded();
        return true;
    }
    double start = 0;
    // The start angle is the first raw KURS value, without convergence, or 0 when KURS does not
    // load or is empty.
    if (dataSet.Load(KURS)) {
        const VParameter& kurs = dataSet.GetParameter(KURS);
        if (kurs.GetCount() > 0)
            start = kurs.GetItem(0);
    }
    data_[0] = static_cast<float>(start);
    // Trapezoid integral of the curvature: a versine f (mm) of the 20 m chord
    // is a radius of 50000 / f m.
    VCompensatedSum sum;
    // Seeding the sum with the start angle makes each output the start plus the running integral
    // up to that frame.
    sum.sum = start;
    for (uint64_t i = 1; i < n; ++i) {
        const double ds = abs.GetItem(i) - abs.GetItem(i - 1);
        // Each reading first goes through AsymmetricToSymmetricVersine. (f0 + f1)·ds/100000 is the
        // mean curvature (f0 + f1)/2/50000 times ds: with 10 mm at both ends and ds of 1 m the
        // angle grows by 0.0002 rad.
        const double g =
            (AsymmetricToSymmetricVersine(rich.GetItem(i - 1)) + AsymmetricToSymmetricVersine(rich.GetItem(i))) * ds /
            100000.0;
        data_[i] = static_cast<float>(sum.Add(g));
    }
    MarkLoaded();
    return true;
}

bool VIdealCourse::Load(VDataSetAccess& dataSet)
{
    if (IsLoaded())
        return true;
    VPlanElemList elements;
    // Model 1 builds the list from MODEL_CURVES, any other model from CURVE_MARKS.
    dataSet.BuildDetailedPlanElemList(model_ == 1 ? MODEL_CURVES : CURVE_MARKS, elements);
    const VParameter& course = dataSet.GetParameter(COURSE);
    const VAbsCoordData& abs = dataSet.GetAbsCoord();
    // All three inputs must be loaded; the values are created only after this check.
    if (!course.IsLoaded() || !abs.IsLoaded() || !elements.IsLoaded())
        return FailMissingInput();
    CreateUnloaded(abs.GetCount());
    for (const VPlanElement& e : elements.GetItems()) {
        const uint64_t f = e.beginIndex;
        const uint64_t l = e.endIndex;
        const double cf = course.GetItem(f);
        if (f == l || e.begin == e.end) {
            // An element of one point, or one whose ends share a coordinate,
            // has no slope: it keeps the course of its first point.
            for (uint64_t i = f; i <= l; ++i)
                GetItem(i) = static_cast<float>(cf);
            continue;
        }
        // A line through (begin, course at f) and (end, course at l), read at each frame's
        // coordinate: with 0.2 at 100 m and 0.6 at 300 m the frame at 150 m gets 0.3. When begin
        // and end are the coordinates of the end frames, as MakeElement sets them, two elements
        // sharing a frame give it the same value.
        const line_t line(point_t(e.begin, cf), point_t(e.end, course.GetItem(l)));
        for (uint64_t i = f; i <= l; ++i)
            GetItem(i) = static_cast<float>(line.GetY(abs.GetItem(i)));
    }
    MarkLoaded();
    return true;
}

void VPointParameter::Create(uint64_t n)
{
    // Unlike the derived parameters, the points count as loaded at once; the caller fills them.
    points_.assign(n, point_t());
    loaded_ = true;
    status_ = VDataStatusText::Ok;
}

void VPointParameter::Reset()
{
    points_.clear();
    loaded_ = false;
    status_ = VDataStatusText::NotLoaded;
}

bool VPlan::Load(VDataSetAccess& dataSet)
{
    if (IsLoaded())
        return true;
    // The non-zero search is made stale so the first and last indices are looked up again for the
    // new points.
    searched_ = false;
    first_ = -1;
    last_ = -1;
    const VAbsCoordData& abs = dataSet.GetAbsCoord();
    const VParameter& course = dataSet.GetParameter(COURSE);
    if (!course.IsLoaded() || !abs.IsLoaded()) {
        points_.clear();
        loaded_ = false;
        status_ = VDataStatusText::ParameterNotLoaded;
        return false;
    }
    const uint64_t n = abs.GetCount();
    // Frames outside the defined course keep (0, 0); the plan starts at the origin at the first
    // defined frame.
    points_.assign(n, point_t());
    uint64_t a = 0;
    uint64_t b = 0;
    if (DefinedRange(course, a, b)) {
        for (uint64_t i = a + 1; i <= b && i < n; ++i) {
            // Each step follows the mean of the two course angles: angles 0 and π/2 with ds of 2 m
            // give the mean π/4 and move x and y by about 1.414 m each.
            const double angle = (static_cast<double>(course.GetItem(i)) + course.GetItem(i - 1)) / 2;
            const double ds = abs.GetItem(i) - abs.GetItem(i - 1);
            points_[i].x = points_[i - 1].x + std::sin(angle) * ds;
            points_[i].y = points_[i - 1].y + std::cos(angle) * ds;
        }
    }
    // Loaded even with no defined course; all points then stay at the origin.
    loaded_ = true;
    status_ = VDataStatusText::Ok;
    return true;
}

void VPlan::FindNonZero()
{
    if (searched_)
        return;
    searched_ = true;
    first_ = -1;
    last_ = -1;
    for (size_t i = 0; i < points_.size(); ++i) {
        // Both coordinates must be non-zero, so a point on either axis does not count: a ride
        // heading straight north from the origin keeps x at 0 and yields -1 for both indices.
        if (points_[i].x != 0 && points_[i].y != 0) {
            if (first_ < 0)
                first_ = static_cast<int64_t>(i);
            last_ = static_cast<int64_t>(i);
        }
    }
}

int64_t VPlan::GetFirstNonZeroIndex()
{
    FindNonZero();
    return first_;
}

int64_t VPlan::GetLastNonZeroIndex()
{
    FindNonZero();
    return last_;
}

void VIdealPlan::CorrectEnds(const VPointParameter& plan, uint64_t f, uint64_t l)
{
    // Both differences are taken before any point moves, so the end difference e is measured on
    // the unshifted element.
    const point_t s(GetItem(f).x - plan.GetItem(f).x, GetItem(f).y - plan.GetItem(f).y);
    const point_t e(GetItem(l).x - plan.GetItem(l).x, GetItem(l).y - plan.GetItem(l).y);
    for (uint64_t i = f; i < l; ++i) {
        point_t& p = GetItem(i);
        p.x -= s.x;
        p.y -= s.y;
        // Over a span of more than two frames each point is also moved by a share t of e that
        // grows from 0 at f toward 1 at l: with f 0 and l 4 the point 2 takes half of e. Shorter
        // spans take only the start shift.
        if (l - f > 2) {
            const double t = static_cast<double>(i - f) / static_cast<double>(l - f);
            p.x -= e.x * t;
            p.y -= e.y * t;
        }
    }
    // The end frames are then set to the measured plan exactly, so consecutive elements meet on
    // the measured points.
    GetItem(f) = plan.GetItem(f);
    GetItem(l) = plan.GetItem(l);
}

bool VIdealPlan::Load(VDataSetAccess& dataSet)
{
    if (IsLoaded())
        return true;
    const VParameter& course = dataSet.GetParameter(COURSE);
    const VAbsCoordData& abs = dataSet.GetAbsCoord();
    VPlan& plan = dataSet.GetPlan();
    // Model 1 reads MODEL_PLAN_ELEM_LIST and MODEL_CURVES, any other model PLAN_ELEM_LIST and
    // CURVE_MARKS.
    const VPlanElemList& elements = dataSet.GetPlanElemList(model_ == 1 ? MODEL_PLAN_ELEM_LIST : PLAN_ELEM_LIST);
    if (!course.IsLoaded() || !plan.IsLoaded() || !abs.IsLoaded() || !elements.IsLoaded()) {
        loaded_ = false;
        status_ = VDataStatusText::ParameterNotLoaded;
        return false;
    }
    const VCurveList& curves = dataSet.GetCurveList(model_ == 1 ? MODEL_CURVES : CURVE_MARKS);
    const uint64_t n = abs.GetCount();
    points_.assign(n, point_t());
    // Frame 0 starts on the measured plan; frames not covered by any element keep (0, 0).
    if (n > 0)
        points_[0] = plan.GetItem(0);

    for (const VPlanElement& e : elements.GetItems()) {
        const uint64_t f = e.beginIndex;
        const uint64_t l = e.endIndex;
        switch (e.kind) {
        case PLAN_ELEM_STRAIGHT:
        case PLAN_ELEM_INCOMPLETE_STRAIGHT:
        case PLAN_ELEM_COMPLEX_STRAIGHT: {
            const point_t pf = plan.GetItem(f);
            const point_t pl = plan.GetItem(l);
            // The chord is laid in equal steps of frame index, not of coordinate: with f 10 and l
            // 20 the frame 15 lies halfway. When the end points share x, the points keep their
            // earlier values before CorrectEnds.
            if (f < l && pf.x != pl.x) {
                for (uint64_t i = f; i <= l; ++i) {
                    const double t = static_cast<double>(i - f) / static_cast<double>(l - f);
                    GetItem(i) = point_t(pf.x + (pl.x - pf.x) * t, pf.y + (pl.y - pf.y) * t);
                }
            }
            CorrectEnds(plan, f, l);
            break;
        }
        case PLAN_ELEM_CURVE: {
            // A curve number outside the list, a curve without plan marks or one that
            // IsPlanWellFormed rejects leaves the points as they are before CorrectEnds.
            const bool known = e.curveNumber >= 0 && static_cast<uint64_t>(e.curveNumber) < curves.GetCount();
            if (known) {
                const VCurve& curve = curves.GetItem(static_cast<uint64_t>(e.curveNumber));
                if (!curve.GetPlanMarks().empty() && curve.IsPlanWellFormed(true)) {
                    const uint64_t m0 = curve.GetPlanMarks().front().index;
                    const uint64_t m1 = curve.GetPlanMarks().back().index;
                    // The course starts at the measured value at the first mark; the point at m0
                    // is not rewritten and serves as the starting point.
                    double angle = course.GetItem(m0);
                    double k0 = curve.GetPlanValue(m0, abs);
                    for (uint64_t i = m0 + 1; i <= m1; ++i) {
                        const double k1 = curve.GetPlanValue(i, abs);
                        const double ds = abs.GetItem(i) - abs.GetItem(i - 1);
                        // The angle advances by the same trapezoid with the /100000 scaling as the
                        // alignment integral in VCourseRich::Load, and each step moves along the
                        // mean of the old and new angle, as in VPlan::Load.
                        const double next = angle + (k0 + k1) * ds / 100000.0;
                        const double mean = (next + angle) / 2;
                        const point_t prev = GetItem(i - 1);
                        GetItem(i) = point_t(prev.x + std::sin(mean) * ds, prev.y + std::cos(mean) * ds);
                        angle = next;
                        k0 = k1;
                    }
                }
            }
            CorrectEnds(plan, f, l);
            break;
        }
        // Every other kind, circular and transition parts included, copies the measured plan.
        default:
            for (uint64_t i = f; i <= l; ++i)
                GetItem(i) = plan.GetItem(i);
            break;
        }
    }

    // Joints between elements become quadratic Bezier curves through the
    // ideal points before, at and after the joint.
    const auto& items = elements.GetItems();
    if (items.size() >= 2) {
        const int64_t d = BEZIER_POINTS_DISTANCE::Instance().value;
        for (size_t k = 0; k + 1 < items.size(); ++k) {
            const int64_t firstA = items[k].beginIndex;
            const int64_t lastA = items[k].endIndex;
            const int64_t firstB = items[k + 1].beginIndex;
            const int64_t lastB = items[k + 1].endIndex;
            // The smoothed span runs from the later of d frames before A's end and A's middle to
            // the earlier of B's middle and d frames after B's start: for A 0..100, B 100..300 and
            // d 20 it is 80..120. Staying within the halves keeps spans of neighbouring joints
            // from overlapping beyond a shared middle frame.
            const int64_t start = std::max(lastA - d, (firstA + lastA) / 2);
            const int64_t end = std::min((firstB + lastB) / 2, firstB + d);
            // A span of one point has nothing to smooth and keeps its point.
            if (end <= start || start < 0)
                continue;
            const point_t p0 = GetItem(static_cast<uint64_t>(start));
            const point_t p1 = GetItem(static_cast<uint64_t>(lastA));
            // p0 and p2 are the ends of the smoothed span; the joint point p1 pulls the curve
            // toward it.
            const point_t p2 = GetItem(static_cast<uint64_t>(end));
            for (int64_t i = start; i <= end; ++i) {
                const double t = static_cast<double>(i - start) / static_cast<double>(end - start);
                // At the middle of the span t is 0.5 and the weights are 0.25, 0.5 and 0.25.
                const double a = (1 - t) * (1 - t);
                const double b = 2 * t * (1 - t);
                const double c = t * t;
                GetItem(static_cast<uint64_t>(i)) = point_t(a * p0.x + b * p1.x + c * p2.x, a * p0.y + b * p1.y + c * p2.y);
            }
        }
    }
    loaded_ = true;
    status_ = VDataStatusText::Ok;
    return true;
}

bool VPlanOffset::Load(VDataSetAccess& dataSet)
{
    if (IsLoaded())
        return true;
    VPlan& plan = dataSet.GetPlan();
    // Model 1 compares against MODEL_IDEAL_PLAN, any other model against IDEAL_PLAN.
    const VIdealPlan& ideal = dataSet.GetIdealPlan(model_ == 1 ? MODEL_IDEAL_PLAN : IDEAL_PLAN);
    if (!plan.IsLoaded() || !ideal.IsLoaded())
        return FailMissingInput();
    CreateUnloaded(plan.GetCount());
    const int64_t b = plan.GetFirstNonZeroIndex();
    const int64_t e = plan.GetLastNonZeroIndex();
    // Runs over the non-zero part of the measured plan, skipping its last point and frame 0 so
    // both neighbours i − 1 and i + 1 exist; a plan with no non-zero point (b of −1) writes
    // nothing and stays all zero.
    for (int64_t i = std::max<int64_t>(b, 1); b >= 0 && i < e; ++i) {
        const point_t p1 = ideal.GetItem(static_cast<uint64_t>(i - 1));
        const point_t p2 = ideal.GetItem(static_cast<uint64_t>(i + 1));
        const line_t line(p1, p2);
        // A·x + B·y + C over the length of (A, B) is the signed distance of the measured point
        // from the line through the two ideal neighbours; the factor 100 turns metres into
        // centimetres, so 0.03 m becomes 3.
        const double norm = std::hypot(line.GetA(), line.GetB());
        if (norm == 0)
            continue;  // two equal ideal points give no direction
        const point_t p = plan.GetItem(static_cast<uint64_t>(i));
        data_[static_cast<uint64_t>(i)] =
            static_cast<float>(100.0 * (line.GetA() * p.x + line.GetB() * p.y + line.GetC()) / norm);
    }
    MarkLoaded();
    return true;
}
