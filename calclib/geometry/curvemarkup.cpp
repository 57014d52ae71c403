// The markup operations of a curve: marks rebuilt from the ride's measured
// parameters and a-priori data.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <deque>
#include <stdexcept>

#include "baselib/debugoption.h"
#include "baselib/interval.h"
#include "baselib/optimization.h"
#include "baselib/singleton.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/geometry/curve.h"
#include "calclib/geometry/datasetaccess.h"
#include "calclib/options/calcoptions.h"
#include "vztlib/parameters.h"
#include "vztlib/paramtypes.h"

namespace {

// Zero counts as positive, so a zero level value agrees only with a non-negative plan value.
int MarkupSign(double v)
{
    return v >= 0 ? 1 : -1;
}

// Marks become points with the ride coordinate of their frame as x and their value as y;
// PointsAsMarks maps them back through FindIndex.
std::deque<point_t> MarksAsPoints(const VCurveMarks& marks, const VAbsCoordData& abs)
{
    std::deque<point_t> points;
    for (const VCurveMark& m : marks)
        points.emplace_back(abs.GetItem(m.index), m.value);
    return points;
}

VCurveMarks PointsAsMarks(const std::deque<point_t>& points, const VAbsCoordData& abs)
{
    VCurveMarks marks;
    for (const point_t& p : points)
        marks.push_back(VCurveMark{abs.FindIndex(p.x, true), p.y});
    return marks;
}

// The value of a loaded parameter at a frame, else 0.
double LoadedValueAt(const VParameter& parameter, uint64_t index)
{
    return parameter.IsLoaded() && index < parameter.GetCount() ? parameter.GetItem(index) : 0.0;
}

// Bounds of a fit: x over the measured stretch, y anywhere.
VZeroLineFitBounds FitBounds(const std::deque<point_t>& measured)
{
    // An empty measured stretch gives the single-point interval [0,0].
    double lo = 0, hi = 0;
    if (!measured.empty()) {
        lo = std::min(measured.front().x, measured.back().x);
        hi = std::max(measured.front().x, measured.back().x);
    }
    return VZeroLineFitBounds(VInterval(lo, hi, true, true), VInterval(-DBL_MAX, DBL_MAX, true, true));
}

std::deque<point_t> FitMarks(const std::deque<point_t>& measured, const std::deque<point_t>& start,
                        const VZeroLineFitSettings& settings)
{
    // The fit starts from the given break points, and its resulting break points become the new
    // marks.
    VZeroLineFit fit(measured, start, FitBounds(measured), settings, false);
    fit.Run(10, 1);
    return fit.GetBreakPoints();
}

}  // namespace

// Works only when level and plan have the same number of marks, and pairs them by position. A
// level value whose sign differs from its plan partner's is zeroed; if every level value ends at
// zero, the level marks are moved onto the plan frames. Example: plan 0, 5, 5, 0 with level 0, -2,
// -2, 0 zeroes both middle level values, so all are zero and AlignLevelToPlan runs.
void VCurve::ReconcileLevelSigns(VDataSetAccess& dataSet)
{
    if (planMarks_.size() != levelMarks_.size())
        return;
    bool allZero = true;
    for (size_t i = 0; i < levelMarks_.size(); ++i) {
        if (MarkupSign(levelMarks_[i].value) != MarkupSign(planMarks_[i].value))
            levelMarks_[i].value = 0;
        if (levelMarks_[i].value != 0)
            allZero = false;
    }
    if (allZero)
        AlignLevelToPlan(dataSet);
}

// Each level mark moves to its plan partner's frame where a level mark may stand there; otherwise
// it stays where it is.
void VCurve::AlignLevelToPlan(VDataSetAccess& dataSet)
{
    if (planMarks_.size() != levelMarks_.size())
        return;
    // The rollback gives back exactly the marks of the call: a snapshot
    // SaveHistory skips (marks not well formed, or equal to the newest one)
    // must not let an older snapshot take their place.
    const VCurveMarks planBefore = planMarks_;
    const VCurveMarks levelBefore = levelMarks_;
    const size_t planDepth = planHistory_.size();
    const size_t levelDepth = levelHistory_.size();
    SaveHistory();
    for (size_t i = 0; i < levelMarks_.size(); ++i) {
        if (dataSet.CanPlaceLevelMark(planMarks_[i].index, GetListCode()))
            levelMarks_[i].index = planMarks_[i].index;
    }
    // The same rule as IsLevelConsistent with signs.
    if (!IsLevelConsistent(true)) {
        planMarks_ = planBefore;
        levelMarks_ = levelBefore;
        planHistory_.resize(planDepth);
        levelHistory_.resize(levelDepth);
    }
}

// With five or more level marks, the first two and last two are kept. Between them, one mark goes
// at each plan frame j=2..size-3 where a level mark may stand, valued by the measured level there
// if its sign agrees with the plan mark's, else 0. The result is sorted by frame; six plan marks
// thus add marks at plans 2 and 3.
void VCurve::LevelFromPlan(VDataSetAccess& dataSet)
{
    VCurveMarks marks;
    if (levelMarks_.size() >= 5) {
        dataSet.Load(LEVEL);
        const VParameter& level = dataSet.GetParameter(LEVEL);
        marks.assign(levelMarks_.begin(), levelMarks_.begin() + 2);
        for (size_t j = 2; j + 3 <= planMarks_.size(); ++j) {
            const uint64_t p = planMarks_[j].index;
            if (!dataSet.CanPlaceLevelMark(p, GetListCode()))
                continue;
            const double w = LoadedValueAt(level, p);
            marks.push_back(VCurveMark{p, MarkupSign(w) == MarkupSign(planMarks_[j].value) ? w : 0.0});
        }
        marks.insert(marks.end(), levelMarks_.end() - 2, levelMarks_.end());
        std::stable_sort(marks.begin(), marks.end(),
                         [](const VCurveMark& a, const VCurveMark& b) { return a.index < b.index; });
    } else {
        // With fewer than five, every plan mark yields a level mark. Its frame is walked step by
        // step toward the middle of the plan span until a level mark may stand there or the middle
        // is reached, and it is valued from the weighted level by the same sign rule.
        dataSet.Load(WEIGHTED_LEVEL);
        const VParameter& weighted = dataSet.GetParameter(WEIGHTED_LEVEL);
        const uint64_t middle = planMarks_.empty() ? 0 : (planMarks_.front().index + planMarks_.back().index) / 2;
        for (const VCurveMark& plan : planMarks_) {
            uint64_t p = plan.index;
            while (p != middle && !dataSet.CanPlaceLevelMark(p, GetListCode()))
                p = p < middle ? p + 1 : p - 1;
            const double w = LoadedValueAt(weighted, p);
            marks.push_back(VCurveMark{p, MarkupSign(w) == MarkupSign(plan.value) ? w : 0.0});
        }
    }
    levelMarks_ = std::move(marks);
}

// Needs an even count of at least four with strictly rising frames, else nothing changes. The end
// values become 0, and each inner pair (1,2), (3,4), ... takes the mean of its two values, or 0
// when that mean does not exceed MIN_LEVEL in size. Example: values 10 and 20 on marks 1 and 2
// both become 15.
void VCurve::SmoothLevel()
{
    const size_t n = levelMarks_.size();
    if (n < 4 || n % 2 != 0)
        return;
    for (size_t i = 1; i < n; ++i) {
        if (levelMarks_[i - 1].index >= levelMarks_[i].index)
            return;
    }
    levelMarks_.front().value = 0;
    levelMarks_.back().value = 0;
    const double minLevel = MIN_LEVEL::Instance().value;
    for (size_t k = 2; k < n; k += 2) {
        const double m = (levelMarks_[k - 1].value + levelMarks_[k].value) / 2;
        const double v = std::fabs(m) > minLevel ? m : 0.0;
        levelMarks_[k - 1].value = v;
        levelMarks_[k].value = v;
    }
}

// Needs four or more marks and the measured level. Each pair of marks (1,2), (3,4), ... takes the
// StandardCants entry nearest the mean measured level between its two frames.
void VCurve::SetStandardCant(VDataSetAccess& dataSet)
{
    const size_t n = levelMarks_.size();
    if (n < 4)
        return;
    if (!dataSet.Load(LEVEL))
        return;
    const VParameter& level = dataSet.GetParameter(LEVEL);
    for (size_t i = 1; i + 1 < n; i += 2) {
        const double m = level.GetMean(levelMarks_[i].index, levelMarks_[i + 1].index);
        // The first of two equally near entries is the lower one.
        double best = StandardCants.front();
        for (double c : StandardCants) {
            if (std::fabs(c - m) < std::fabs(best - m))
                best = c;
        }
        levelMarks_[i].value = best;
        levelMarks_[i + 1].value = best;
    }
}

// The fit runs only with four or more marks that are not all zero. Its measured stretch reaches 50
// past the outer marks' coordinates, clipped below by the earliest frame reachable backwards
// through frames where a level mark may stand, and above by the upper limit for the last mark.
// Standard cants and sign reconciling follow in every case except a failed load of the weighted
// level.
void VCurve::FitLevel(VDataSetAccess& dataSet)
{
    const VAbsCoordData& abs = dataSet.GetAbsCoord();
    const std::deque<point_t> level = MarksAsPoints(levelMarks_, abs);
    const std::deque<point_t> plan = MarksAsPoints(planMarks_, abs);
    const bool allZero = std::all_of(levelMarks_.begin(), levelMarks_.end(),
                                     [](const VCurveMark& m) { return m.value == 0; });
    if (level.size() >= 4 && !allZero) {
        if (!dataSet.Load(WEIGHTED_LEVEL))
            return;
        const VParameter& weighted = dataSet.GetParameter(WEIGHTED_LEVEL);
        uint64_t reachable = levelMarks_.front().index;
        while (reachable > 0 && dataSet.CanPlaceLevelMark(reachable - 1, GetListCode()))
            --reachable;
        const uint64_t lo = std::max(abs.FindIndex(level.front().x - 50, true), reachable);
        const uint64_t hi =
            std::min(abs.FindIndex(level.back().x + 50, true), GetLevelMarkUpperLimit(dataSet, levelMarks_.size() - 1));
        std::deque<point_t> measured;
        for (uint64_t j = lo; j <= hi && j < abs.GetCount(); ++j)
            measured.emplace_back(abs.GetItem(j), LoadedValueAt(weighted, j));
        const VZeroLineFitSettings settings(plan, levelTraits_.GetTransitionWeight());
        levelMarks_ = PointsAsMarks(FitMarks(measured, level, settings), abs);
    }
    SetStandardCant(dataSet);
    ReconcileLevelSigns(dataSet);
}

// Needs the curvature parameter and at least four plan marks. Measured curvature is taken over the
// outer marks' coordinates widened by 50 on each side, within the plan mark limits; directions
// carry the curve's plan sign at each of those frames.
void VCurve::FitPlan(VDataSetAccess& dataSet, bool edit)
{
    if (!dataSet.Load(CURV_FROM_KURS) || planMarks_.size() < 4)
        return;
    const VParameter& curvature = dataSet.GetParameter(CURV_FROM_KURS);
    const VAbsCoordData& abs = dataSet.GetAbsCoord();
    std::deque<point_t> plan = MarksAsPoints(planMarks_, abs);
    const uint64_t lo = std::max(abs.FindIndex(plan.front().x - 50, true), GetPlanMarkLowerLimit(dataSet, 0));
    const uint64_t hi =
        std::min(abs.FindIndex(plan.back().x + 50, true), GetPlanMarkUpperLimit(dataSet, planMarks_.size() - 1));
    std::deque<point_t> measured;
    std::deque<point_t> directions;
    const double sign = GetPlanSign();
    for (uint64_t j = lo; j <= hi && j < abs.GetCount(); ++j) {
        measured.emplace_back(abs.GetItem(j), LoadedValueAt(curvature, j));
        directions.emplace_back(abs.GetItem(j), sign);
    }
    const VZeroLineFitSettings settings(planTraits_.GetMinTransitionLength(), planTraits_.GetMinCircularLength(),
                                        planTraits_.GetMinSlope(), planTraits_.GetMaxSlope(),
                                        planTraits_.GetTransitionWeight());
    plan = FitMarks(measured, plan, settings);
    // Editing alternates CheckAndEdit and a refit, with speeds taken from the a-priori data over
    // the plan's current span, until CheckAndEdit returns false. A PostProcess that reports a
    // change is followed by trimming zero ends and one last refit.
    if (edit) {
        const VAprinfo& aprinfo = dataSet.GetAprinfo();
        // Each edit removes an element, so the points bound the rounds.
        for (size_t round = plan.size(); round > 0 && !plan.empty(); --round) {
            const VSpeeds speeds = aprinfo.GetMaxSpeeds(plan.front().x, plan.back().x);
            if (!planTraits_.CheckAndEdit(plan, measured, speeds, std::deque<point_t>(), false))
                break;
            plan = FitMarks(measured, plan, settings);
        }
        if (!plan.empty()) {
            const VSpeeds speeds = aprinfo.GetMaxSpeeds(plan.front().x, plan.back().x);
            if (planTraits_.PostProcess(plan, directions, speeds, 0)) {
                TrimZeroEnds(plan);
                plan = FitMarks(measured, plan, settings);
            }
        }
    }
    planMarks_ = PointsAsMarks(plan, abs);
    ScaleToCourse(dataSet);
}

// Inner plan values are scaled so that the trapezoid integral of plan value over coordinate,
// divided by 50000, equals the change of course between the end marks; end values keep theirs.
// Example: a course change of 2 against an integral of 4 halves every inner value. Nothing changes
// when the course is missing, the change or the integral is zero, or there are only two marks.
void VCurve::ScaleToCourse(VDataSetAccess& dataSet)
{
    if (planMarks_.empty())
        throw std::out_of_range("VCurve::ScaleToCourse: no plan marks");
    // Without the course there is nothing to scale to.
    if (!dataSet.Load(COURSE))
        return;
    const VParameter& course = dataSet.GetParameter(COURSE);
    const VAbsCoordData& abs = dataSet.GetAbsCoord();
    const double turn = LoadedValueAt(course, planMarks_.back().index) - LoadedValueAt(course, planMarks_.front().index);
    const size_t n = planMarks_.size();
    double integral = 0;
    for (size_t i = 1; i < n; ++i) {
        integral += (planMarks_[i].value + planMarks_[i - 1].value) / 2 *
                    (abs.GetItem(planMarks_[i].index) - abs.GetItem(planMarks_[i - 1].index));
    }
    if (turn == 0)
        return;
    integral /= 50000;
    if (integral == 0 || n <= 2)
        return;
    const auto factor = static_cast<float>(turn / integral);
    for (size_t i = 1; i + 1 < n; ++i)
        planMarks_[i].value *= factor;
}

// Speeds are looked up between the coordinates of the second and the second-to-last plan marks,
// and the INITIAL_SPEEDS option picks either the maximum or the minimum there.
void VCurve::SetInitialSpeeds(VDataSetAccess& dataSet)
{
    if (!dataSet.GetAbsCoord().IsLoaded())
        dataSet.Load(ABS_COORD);
    const size_t n = planMarks_.size();
    if (n < 2)
        throw std::out_of_range("VCurve::SetInitialSpeeds: fewer than 2 plan marks");
    const VAbsCoordData& abs = dataSet.GetAbsCoord();
    const double a = abs.GetItem(planMarks_[1].index);
    const double b = abs.GetItem(planMarks_[n - 2].index);
    const bool maximum =
        VSingleton<VCalcOptions>::Snapshot()->GetOption(L"INITIAL_SPEEDS").IsValue(L"максимальная на кривой");
    const VAprinfo& aprinfo = dataSet.GetAprinfo();
    for (VTrainCategory k : ALL_TRAIN_CATEGORIES) {
        VSpeed v;
        // Category 3 instead takes the most extreme freight speed, by the same max or min choice,
        // at three quarters, rounded half up to a multiple of 5: 90 gives 67.5, which becomes 70.
        // It stays unset when no freight speed is set.
        if (k != 3) {
            v = maximum ? aprinfo.GetMaxSpeed(k, a, b) : aprinfo.GetMinSpeed(k, a, b);
        } else {
            VSpeed d;
            for (VTrainCategory f : FREIGHT_CATEGORIES) {
                const VSpeed s = maximum ? aprinfo.GetMaxSpeed(f, a, b) : aprinfo.GetMinSpeed(f, a, b);
                if (s.IsSet() && (!d.IsSet() || (maximum ? s.GetValue() > d.GetValue() : s.GetValue() < d.GetValue())))
                    d = s;
            }
            if (d.IsSet()) {
                const double rounded = std::floor(0.75 * d.GetValue() / 5 + 0.5) * 5;
                v = rounded < 0 ? VSpeed() : VSpeed(static_cast<int32_t>(rounded));
            }
        }
        speeds_.SetSpeed(k, v);
    }
}
