// The candidate fits of one curve stretch: from the automatic marking and
// from the passport lists of the repositories.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "baselib/log.h"
#include "baselib/optimization.h"
#include "baselib/speeds.h"
#include "calclib/geometry/automaticmarking.h"
#include "calclib/geometry/zeroline.h"
#include "calclib/geometry/zerolinetraits.h"

namespace {

// These are the initial step and the stopping tolerance given to every fit run.
constexpr double INITIAL_STEP = 10;
constexpr double TOLERANCE = 1;

// The sign of the sum of the curve sides of the measurement records.
int GetSide(const VPointList& directionPairs)
{
    double sum = 0;
    for (const point_t& p : directionPairs)
        sum += p.y;
    // An empty list or a balanced sum gives 0. Side 0 leaves the marking unfiltered and selects
    // only repository lists of sign 0.
    return sum > 0 ? 1 : (sum < 0 ? -1 : 0);
}

void SortByX(VPointList& points)
{
    // A stable sort keeps points of equal x in their original order, for example when lists are
    // joined.
    std::stable_sort(points.begin(), points.end(), [](const point_t& a, const point_t& b) { return a.x < b.x; });
}

VZeroLineVariant Fit(const VPointList& measured, const VPointList& start, const VInterval& range,
                     const VZeroLineFitSettings& settings, bool final)
{
    // Break-point x is bounded by the measured range; y is unbounded.
    const VZeroLineFitBounds bounds(range, VInterval(-DBL_MAX, DBL_MAX, true, true));
    VZeroLineFit fit(measured, start, bounds, settings, final);
    fit.Run(INITIAL_STEP, TOLERANCE);
    return {fit.GetBreakPoints(), fit.GetValue()};
}

}  // namespace

// A start that lies wholly inside the marking's span is left alone. If the marking's span is
// longer, the whole start shifts so that one end meets its marking end, choosing the end that
// needs the smaller move; otherwise start is mapped linearly so that its first x lands on the
// marking's first and its last x on the marking's last. Example: marking 100..300 and start
// 250..350 need moves of 150 and 50, so start shifts by −50 to 200..300.
void AlignToStretch(VPointList& start, const VPointList& marking)
{
    if (start.empty() || marking.empty())
        return;
    const double l = marking.front().x;
    const double k = marking.back().x;
    const double a1 = std::min(l, k);
    const double a2 = std::max(l, k);
    const double p = start.front().x;
    const double o = start.back().x;
    if (a1 <= p && p <= a2 && a1 <= o && o <= a2)
        return;
    if (a2 - a1 > o - p) {
        const double shift = std::fabs(o - k) > std::fabs(p - l) ? -(p - l) : -(o - k);
        for (point_t& q : start)
            q.x += shift;
        return;
    }
    const line_t map(point_t(p, l), point_t(o, k));
    for (point_t& q : start)
        q.x = map.GetY(q.x);
}

const VZeroLineTraits& VZeroLine::Traits() const
{
    // Without traits_ a shared static root is used, which edits nothing and reads the published
    // switches.
    static const VZeroLineTraits neutral;
    return traits_ ? *traits_ : neutral;
}

void VZeroLine::SetSwitches(const VZeroLineSwitches& switches)
{
    // Replaces traits_ with rules of the same kind that hold the switches; a line with neutral
    // rules gets a root holding the switches.
    traits_ = Traits().WithSwitches(switches);
}

VInterval VZeroLine::GetFitRange(const VPointList& measured)
{
    // Only the first and last x are used, as the closed interval between the smaller and the
    // larger.
    if (measured.empty())
        return VInterval(0, 0, false, false);
    const double first = measured.front().x;
    const double last = measured.back().x;
    return VInterval(std::min(first, last), std::max(first, last), true, true);
}

VPointList VZeroLine::MarkAutomatically(const VPointList& marking, int side) const
{
    VPointList points = BuildAutomaticMarking(marking);
    // Points on the side opposite the curve are zeroed; side 0 keeps every point.
    if (side != 0) {
        for (point_t& p : points) {
            if ((side > 0 && p.y < 0) || (side < 0 && p.y > 0))
                p.y = 0;
        }
    }
    return points;
}

VPointList VZeroLine::SelectRepositoryPoints(const VPointList& marking, int side, bool additional) const
{
    const VInterval range = marking.empty() ? VInterval(0, 0, false, false) : GetFitRange(marking);
    const auto candidates = [&](const std::deque<VPointList>& repository) {
        std::vector<const VPointList*> chosen;
        for (const VPointList& list : repository) {
            if (list.empty())
                continue;
            const double middle = (list.front().x + list.back().x) / 2;
            // A list is chosen when its sign, taken over all but its last point, equals the side
            // and the midpoint of its first and last x lies within the marking's range.
            if (GetPointsSign(list.begin(), list.end() - 1) == side && range.Contains(middle))
                chosen.push_back(&list);
        }
        return chosen;
    };
    const std::vector<const VPointList*> main = candidates(mainRepository_);
    const std::vector<const VPointList*> extra = candidates(additionalRepository_);
    // The additional repository is used only when both it and the main one yield candidates.
    const std::vector<const VPointList*>& used = additional && !extra.empty() && !main.empty() ? extra : main;
    VPointList joined;
    for (const VPointList* list : used)
        joined.insert(joined.end(), list->begin(), list->end());
    SortByX(joined);
    // A usable selection needs at least 4 points and must start and end at zero level.
    if (joined.size() >= 4 && joined.front().y == 0 && joined.back().y == 0)
        return joined;
    // The wording depends on whether the additional repository is empty, not on which repository
    // was actually used.
    const wchar_t* which = additional && !additionalRepository_.empty() ? L"дополнительном" : L"основном";
    VLogStream(VLOG_DEBUG) << L"Точки в " << which << L" репозитории не удовлетворяют необходимым условиям.";
    return {};
}

VZeroLineVariant VZeroLine::FitAutomaticMarking(const VPointList& marking, const VPointList& measured,
                                                const VPointList& directionPairs, const VPointList& checkPoints,
                                                const std::pair<double, double>& lengths, const VSpeeds& speeds,
                                                bool switchFlag) const
{
    // Empty input gives no points and a value of 0.
    if (marking.empty() || measured.empty())
        return {VPointList(), 0};
    const VZeroLineTraits& traits = Traits();
    const int side = GetSide(directionPairs);
    const VInterval range = GetFitRange(measured);
    VPointList start = MarkAutomatically(marking, side);
    if (start.empty())
        return {VPointList(), 0};
    SortByX(start);
    // The lengths come from the caller, but the slope limits 0.005 and 50 are fixed here rather
    // than taken from the rules.
    const VZeroLineFitSettings settings(lengths.first, lengths.second, 0.005, 50, traits.GetTransitionWeight());
    bool edited = false;
    // Each pass refits and lets the rules remove one element, until no edit is made or the fit
    // comes back empty. Post-processing with variant 0 and a final fit follow.
    do {
        start = Fit(measured, start, range, settings, false).first;
        edited = !start.empty() && traits.CheckAndEdit(start, checkPoints, speeds, VPointList(), switchFlag);
    } while (edited);
    traits.PostProcess(start, directionPairs, speeds, 0);
    return Fit(measured, start, range, settings, true);
}

VZeroLineVariant VZeroLine::FitRepository(const VPointList& marking, const VPointList& measured,
                                          const VPointList& directionPairs, const VPointList& checkPoints,
                                          const VSpeeds& speeds, bool switchFlag, bool additional) const
{
    if (marking.empty() || measured.empty())
        return {VPointList(), 0};
    const VZeroLineTraits& traits = Traits();
    const int side = GetSide(directionPairs);
    const VInterval range = GetFitRange(measured);
    const VPointList chosen = SelectRepositoryPoints(marking, side, additional);
    VPointList start = chosen;
    // An empty selection, or one that is all zero, gives no points and DBL_MAX.
    if (std::none_of(start.begin(), start.end(), [](const point_t& p) { return p.y != 0; }))
        return {VPointList(), DBL_MAX};
    SortByX(start);
    AlignToStretch(start, marking);
    const VZeroLineFitSettings settings(traits.GetMinTransitionLength(), traits.GetMinCircularLength(),
                                        traits.GetMinSlope(), traits.GetMaxSlope(), traits.GetTransitionWeight());
    for (;;) {
        start = Fit(measured, start, range, settings, false).first;
        // The unaligned selection is passed as the passport points, while the fit starts from the
        // aligned copy.
        if (start.empty() || !traits.CheckAndEdit(start, checkPoints, speeds, chosen, switchFlag))
            break;
    }
    // Variant 1 selects the repository thresholds in the plan post-processing.
    traits.PostProcess(start, directionPairs, speeds, 1);
    return Fit(measured, start, range, settings, true);
}
