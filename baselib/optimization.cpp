/*
 * Fits a zero line to measured points: a break-point chain whose odd segments are sloped
 * transitions and whose even segments are flat circular parts. The constructor pads the
 * measurements with zeros beyond both ends, derives per-point weights from local slope, and
 * evaluates the start. The parameters are all break-point x values followed by one height per
 * inner flat segment; SetParameters rolls back infeasible moves, reuses cached values and
 * otherwise asks Evaluate for a cost: residual RMS plus penalties. Run searches by exploring each
 * parameter ±step, then jumping along the gain, until every step falls below tolerance.
 */
#include "baselib/optimization.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "baselib/exception.h"
#include "baselib/log.h"
#include "baselib/piecewise.h"
#include "baselib/statistics.h"

namespace {

// A parameter whose moves both fail has its step divided by this, fivefold each time.
constexpr double STEP_DIVISOR = 5;
constexpr double EXTENSION = 50;           // m of zeros beyond each end of the stretch
constexpr double WEIGHT_WINDOW = 50;       // m of the slope window of a point weight
constexpr double WEIGHT_SLOPE_FACTOR = 10; // weight = 10·|slope| + 1
constexpr double BREAK_EXTENSION = 1000;   // m added at each end before the residuals
// Scales the residual RMS against the penalty terms Evaluate adds to it.
constexpr double RMS_FACTOR = 0.125;
// The plan value of a 400 m radius on the measuring chord: a circular part
// that high may be half as long as the minimum.
constexpr double REFERENCE_HEIGHT = 50000.0 / 400.0 / 1.4017381553125878;
// Multiply minSlope for the end transitions and for the inner ones of a compound curve.
constexpr double OUTER_SLOPE_WEIGHT = 1;
constexpr double INNER_SLOPE_WEIGHT = 0.1;
constexpr double SMALL_CURVE_AREA = 500;
constexpr double TRANSITION_RATIO_LIMIT = 5;
constexpr double TRANSITION_RATIO_DIVISOR = 10;
constexpr double REFERENCE_DIVISOR = 300;
// Below this mean spacing a stretch has no usable extent.
constexpr double MIN_SPACING = 0.001;

// Strictly opposite signs only; 0 is on neither side, so the line may pass through 0 but not leap
// across it.
bool OppositeSides(double a, double b)
{
    return (a > 0 && b < 0) || (a < 0 && b > 0);
}

// One residual pass over the measured points; weights may be null (all 1).
double ResidualRms(const std::deque<point_t>& measured, const std::deque<point_t>& breakPoints,
                   const std::deque<double>* weights, double transitionWeight)
{
    // Copied because the extension must not reach the fit's own break points; flat ends 1000 m
    // beyond let the zero-padded measurements outside the chain find a segment.
    std::deque<point_t> extended = breakPoints;
    ExtendBreakPoints(extended, BREAK_EXTENSION);
    VPiecewiseLinear function(extended, false);
    double sum = 0;
    for (size_t i = 0; i < measured.size(); ++i) {
        const point_t& m = measured[i];
        // One lookup answers what HasSegmentAtOrAfter, GetSlope and GetValue
        // would each ask of the same x.
        const VPiecewiseSegment* segment = function.Find(m.x);
        // Points over a sloped segment weigh transitionWeight, others 1; z stays 0 when x is
        // outside the segment's range or no segment is found.
        double f = 1;
        double z = 0;
        if (segment != nullptr) {
            if (segment->line.GetSlope() != 0)
                f = transitionWeight;
            if (segment->range.Contains(m.x))
                z = segment->line.GetY(m.x);
        }
        const double w = weights ? (*weights)[i] : 1.0;
        sum += f * w * (z - m.y) * (z - m.y);
    }
    // Averaged over every measured point, the zero padding included.
    return std::sqrt(sum / static_cast<double>(measured.size()));
}

}  // namespace

// ------------------------------------------------------------------- bounds

bool VZeroLineFitBounds::IsFeasible(const std::deque<point_t>& points) const
{
    // Each point must lie in both bounds, x must not decrease, and neighbouring heights must not
    // have opposite signs.
    for (size_t i = 0; i < points.size(); ++i) {
        const point_t& p = points[i];
        if (!x.Contains(p.x) || !y.Contains(p.y))
            return false;
        if (i > 0 && (p.x < points[i - 1].x || OppositeSides(p.y, points[i - 1].y)))
            return false;
    }
    return true;
}

// ----------------------------------------------------------------- settings

VZeroLineFitSettings::VZeroLineFitSettings(double minTransitionLength, double minCircularLength, double minSlope,
                                           double maxSlope, double transitionWeight)
    : minTransitionLength_(minTransitionLength), minCircularLength_(minCircularLength), minSlope_(minSlope),
      maxSlope_(maxSlope), transitionWeight_(transitionWeight)
{
}

// Fixed minimum lengths and slope limits; the reference points add a penalty in Evaluate only when
// their count matches the break points'.
VZeroLineFitSettings::VZeroLineFitSettings(const std::deque<point_t>& referencePoints, double transitionWeight)
    : referencePoints_(referencePoints), minTransitionLength_(10), minCircularLength_(10), minSlope_(0.005),
      maxSlope_(50), transitionWeight_(transitionWeight)
{
}

double VZeroLineFitSettings::Evaluate(const VZeroLineFit& fit, const std::deque<point_t>& p,
                                      const std::deque<double>& weights) const
{
    // Weighted only when there is one weight per measured point; a stretch shorter than the weight
    // window has none and is fitted unweighted.
    const double rms = weights.size() == fit.GetMeasuredPoints().size()
                           ? fit.GetWeightedRms(p, weights, transitionWeight_)
                           : fit.GetRms(p, transitionWeight_);
    double value = RMS_FACTOR * rms;
    const size_t n = p.size();
    if (n > 1) {
        // Elements shorter than their minimum; odd segments are transitions,
        // even ones circular parts.
        for (size_t k = 1; k < n; ++k) {
            double limit = k % 2 == 1 ? minTransitionLength_ : minCircularLength_;
            // A circular part above or below both neighbouring heights has its limit divided by 1
            // + |mean|/REFERENCE_HEIGHT, the mean taken from the measurements within it; a mean
            // equal to REFERENCE_HEIGHT halves the limit.
            if (k >= 2 && k + 1 < n && p[k].y == p[k - 1].y) {
                const double h = p[k].y;
                const bool standsOut = (h < p[k - 2].y && h < p[k + 1].y) || (h > p[k - 2].y && h > p[k + 1].y);
                double mean = 0;
                if (standsOut && fit.GetMeanValueIn(std::min(p[k - 1].x, p[k].x), std::max(p[k - 1].x, p[k].x), mean))
                    limit = limit / (std::fabs(mean) / REFERENCE_HEIGHT + 1);
            }
            const double length = std::fabs(p[k].x - p[k - 1].x);
            // e.g. a 3.2 m element against a 10 m limit adds 10/ceil(3.2) = 2.5.
            if (length < limit)
                value += limit / std::ceil(length);
        }
        // Transition slopes out of their limits; the inner transitions of a
        // compound curve may be ten times flatter.
        for (size_t k = 1; k < n; k += 2) {
            const double s = std::fabs(p[k].y - p[k - 1].y) / std::fabs(p[k].x - p[k - 1].x);
            if (s > maxSlope_)
                value += s / maxSlope_;
            // k = 1 and k = n − 1 are the first and last transitions.
            const double a = (k == 1 || k == n - 1) ? OUTER_SLOPE_WEIGHT : INNER_SLOPE_WEIGHT;
            if (s < a * minSlope_)
                value += a * minSlope_ / s;
        }
    }
    if (n >= 3) {
        // Transitions much longer than the circular part of a small curve.
        for (size_t i = 1; i + 2 < n; i += 2) {
            // area is half the summed heights of the two adjoining transitions times the circular
            // length.
            const double circular = p[i + 1].x - p[i].x;
            const double area =
                (std::fabs(p[i + 2].y - p[i + 1].y) + std::fabs(p[i].y - p[i - 1].y)) * std::fabs(circular) * 0.5;
            if (area < SMALL_CURVE_AREA) {
                // e.g. a 60 m transition beside a 10 m circular part has ratio 6, above 5, and
                // adds 0.6.
                const double r1 = (p[i].x - p[i - 1].x) / circular;
                if (r1 > TRANSITION_RATIO_LIMIT)
                    value += r1 / TRANSITION_RATIO_DIVISOR;
                const double r2 = (p[i + 2].x - p[i + 1].x) / circular;
                if (r2 > TRANSITION_RATIO_LIMIT)
                    value += r2 / TRANSITION_RATIO_DIVISOR;
            }
        }
    }
    // Penalises the RMS shift of the break points' x values from the reference, divided by 300.
    if (!referencePoints_.empty() && referencePoints_.size() == n) {
        double sum = 0;
        for (size_t i = 0; i < n; ++i)
            sum += (referencePoints_[i].x - p[i].x) * (referencePoints_[i].x - p[i].x);
        value += std::sqrt(sum / static_cast<double>(n)) / REFERENCE_DIVISOR;
    }
    return value;
}

// ---------------------------------------------------------------------- fit

VZeroLineFit::VZeroLineFit(const std::deque<point_t>& measured, const std::deque<point_t>& start,
                           const VZeroLineFitBounds& bounds, const VZeroLineFitSettings& settings, bool final)
    : measured_(measured), breakPoints_(start), value_(DBL_MAX), final_(final), bounds_(bounds), settings_(settings)
{
    // A stretch without extent would extend itself without end: zeros are
    // added at its mean spacing until they leave the extension interval.
    const bool finite = std::all_of(measured_.begin(), measured_.end(),
                                    [](const point_t& p) { return std::isfinite(p.x); });
    // The mean signed spacing, negative for descending x; ExtendMeasuredPoints steps by the same
    // amount.
    const double spacing = measured_.size() < 2 ? 0.0
                                                : (measured_.back().x - measured_.front().x) /
                                                      static_cast<double>(measured_.size() - 1);
    if (measured_.size() < 2 || !finite || !std::isfinite(spacing) || !(std::fabs(spacing) >= MIN_SPACING)) {
        degenerate_ = true;
        VLogStream(VLOG_WARN) << L"Подбор нулевой линии не выполнен: " << measured_.size()
                              << L" точек на участке без протяжённости";
        return;
    }
    const double first = measured_.front().x;
    const double last = measured_.back().x;
    ExtendMeasuredPoints(VInterval(std::min(first, last) - EXTENSION, std::max(first, last) + EXTENSION, true, true));
    // Lets GetMeanValueIn binary-search the points.
    ascending_ = std::is_sorted(measured_.begin(), measured_.end(),
                                [](const point_t& a, const point_t& b) { return a.x < b.x; });
    ComputePointWeights();
    // Evaluates the start; an infeasible start is rolled back, so value_ stays DBL_MAX and any
    // feasible move counts as a gain.
    SetParameters(GetParameters());
}

void VZeroLineFit::ExtendMeasuredPoints(const VInterval& extension)
{
    const double d = (measured_.back().x - measured_.front().x) / static_cast<double>(measured_.size() - 1);
    while (extension.Contains(measured_.front().x))
        measured_.emplace_front(measured_.front().x - d, 0.0);
    while (extension.Contains(measured_.back().x))
        measured_.emplace_back(measured_.back().x + d, 0.0);
}

void VZeroLineFit::ComputePointWeights()
{
    const double n = static_cast<double>(measured_.size());
    // Window length in points: 50 m over span/n, e.g. 1001 points over 1000 m give a limit of
    // about 50.05, so weights begin once the window holds 51 points.
    const double limit = WEIGHT_WINDOW / (std::fabs(measured_.front().x - measured_.back().x) / n);
    VLeastSquaresWindow window;
    for (const point_t& p : measured_) {
        window.Add(p);
        if (static_cast<double>(window.GetCount()) > limit) {
            // e.g. a fitted slope of 0.2 gives the weight 10·0.2 + 1 = 3.
            weights_.push_back(WEIGHT_SLOPE_FACTOR * std::fabs(window.GetLine().GetSlope()) + 1);
            window.PopFront();
        }
    }
    // Centre the weights on their points. A stretch shorter than the window
    // has none and is fitted unweighted.
    if (weights_.empty())
        return;
    // Copies alternate front then back, so 50 missing weights add 25 at each end and an odd
    // shortfall puts the extra one in front.
    while (weights_.size() < measured_.size()) {
        weights_.push_front(weights_.front());
        if (weights_.size() < measured_.size())
            weights_.push_back(weights_.back());
    }
}

std::vector<double> VZeroLineFit::GetParameters() const
{
    const size_t n = breakPoints_.size();
    std::vector<double> parameters;
    parameters.reserve(n + n / 2);
    for (const point_t& p : breakPoints_)
        parameters.push_back(p.x);
    // Each inner flat segment gives one height, read from its first point; SetParameters writes it
    // to both of its points.
    for (size_t j = 1; j + 2 < n; j += 2)
        parameters.push_back(breakPoints_[j].y);
    return parameters;
}

void VZeroLineFit::SetParameters(const std::vector<double>& parameters)
{
    if (degenerate_)
        return;
    // Kept so an infeasible or forbidden move can be undone whole.
    const std::deque<point_t> previous = breakPoints_;
    const size_t n = breakPoints_.size();
    for (size_t i = 0; i < n; ++i)
        breakPoints_[i].x = parameters.at(i);
    for (size_t i = 2; i + 1 < n; i += 2) {
        const double y = parameters.at(n + (i - 2) / 2);
        breakPoints_[i - 1].y = y;
        breakPoints_[i].y = y;
    }
    if (!bounds_.IsFeasible(breakPoints_)) {
        breakPoints_ = previous;
        return;
    }
    // In a final fit, any inner break point at 0 that would move off 0 makes the whole move
    // rejected.
    if (final_ && n > 2) {
        for (size_t i = 1; i + 1 < n; ++i) {
            if (previous[i].y == 0 && breakPoints_[i].y != 0) {
                breakPoints_ = previous;
                return;
            }
        }
    }
    // Keyed by the full parameter vector; restoring a base, as ExploreParameter does, costs no new
    // evaluation.
    const auto cached = cache_.find(parameters);
    if (cached != cache_.end()) {
        value_ = cached->second;
        return;
    }
    ++evaluations_;
    value_ = settings_.Evaluate(*this, breakPoints_, weights_);
    cache_.emplace(parameters, value_);
}

bool VZeroLineFit::ExploreParameter(size_t i, const std::vector<double>& steps)
{
    const std::vector<double> base = GetParameters();
    const double v = value_;
    std::vector<double> moved = base;
    moved.at(i) = base.at(i) + steps.at(i);
    SetParameters(moved);
    // A rejected move leaves value_ at v and so counts as no gain; + step is tried before − step,
    // then the base is restored.
    if (value_ < v)
        return true;
    moved[i] = base[i] - steps[i];
    SetParameters(moved);
    if (value_ < v)
        return true;
    SetParameters(base);
    return false;
}

void VZeroLineFit::Explore(std::vector<double>& steps, const std::vector<double>& tolerances)
{
    const size_t count = GetParameters().size();
    if (count != steps.size())
        throw MakeOutOfBoundsError(__FILE__, __LINE__);
    for (size_t i = 0; i < count; ++i) {
        // A step stops shrinking once below its tolerance: 1 with tolerance 0.01 goes 0.2, 0.04,
        // 0.008 and stays.
        if (!ExploreParameter(i, steps) && steps[i] >= tolerances.at(i))
            steps[i] /= STEP_DIVISOR;
    }
}

void VZeroLineFit::Run(double initialStep, double tolerance)
{
    if (degenerate_)
        return;
    const size_t count = GetParameters().size();
    std::vector<double> steps(count, initialStep);
    const std::vector<double> tolerances(count, tolerance);
    std::vector<double> base = GetParameters();
    double v = value_;
    for (;;) {
        Explore(steps, tolerances);
        if (value_ < v) {
            std::vector<double> previous = base;
            base = GetParameters();
            v = value_;
            for (;;) {
                // Jumps as far again along the last gain, e.g. previous 10, base 12 gives 14, then
                // explores around that point.
                SetParameters(PatternMove(previous, base));
                Explore(steps, tolerances);
                // No gain after the jump: back to the base and to plain exploration in the outer
                // loop.
                if (!(value_ < v)) {
                    SetParameters(base);
                    break;
                }
                previous = base;
                base = GetParameters();
                v = value_;
                if (AllStepsBelowTolerance(steps, tolerances))
                    break;
            }
        }
        if (AllStepsBelowTolerance(steps, tolerances))
            break;
    }
}

double VZeroLineFit::GetWeightedRms(const std::deque<point_t>& breakPoints, const std::deque<double>& weights,
                                    double transitionWeight) const
{
    // Empty measurements, fewer than two break points or a weight count mismatch yield an RMS of
    // 0.
    if (measured_.empty() || breakPoints.size() < 2 || weights.size() != measured_.size())
        return 0;
    return ResidualRms(measured_, breakPoints, &weights, transitionWeight);
}

double VZeroLineFit::GetRms(const std::deque<point_t>& breakPoints, double transitionWeight) const
{
    if (measured_.empty() || breakPoints.size() < 2)
        return 0;
    return ResidualRms(measured_, breakPoints, nullptr, transitionWeight);
}

bool VZeroLineFit::GetMeanValueIn(double x1, double x2, double& mean) const
{
    auto first = measured_.begin();
    auto last = measured_.end();
    // The binary search holds only for ascending x; otherwise the whole deque is scanned with the
    // same filter below.
    if (ascending_) {
        // Only the points of the range are summed, in their order, so the
        // mean is the same as a full scan gives.
        first = std::lower_bound(first, last, x1, [](const point_t& p, double x) { return p.x < x; });
        last = std::upper_bound(first, last, x2, [](double x, const point_t& p) { return x < p.x; });
    }
    double sum = 0;
    size_t count = 0;
    for (auto it = first; it != last; ++it) {
        if (it->x >= x1 && it->x <= x2) {
            sum += it->y;
            ++count;
        }
    }
    if (count == 0)
        return false;
    mean = sum / static_cast<double>(count);
    return true;
}

// ------------------------------------------------------------------ helpers

std::vector<double> PatternMove(const std::vector<double>& previous, const std::vector<double>& current)
{
    if (previous.size() != current.size())
        throw MakeOutOfBoundsError(__FILE__, __LINE__);
    std::vector<double> result(current.size());
    // 2·current − previous; e.g. previous 10, current 12 gives 14.
    for (size_t i = 0; i < current.size(); ++i)
        result[i] = 2 * current[i] - previous[i];
    return result;
}

bool AllStepsBelowTolerance(const std::vector<double>& steps, const std::vector<double>& tolerances)
{
    if (steps.size() != tolerances.size())
        throw MakeOutOfBoundsError(__FILE__, __LINE__);
    for (size_t i = 0; i < steps.size(); ++i) {
        // Written as !(<) so a NaN step never counts as below its tolerance.
        if (!(steps[i] < tolerances[i]))
            return false;
    }
    return true;
}

void ExtendBreakPoints(std::deque<point_t>& points, double distance)
{
    if (points.empty())
        return;
    // The sign follows the chain's direction; 0…200 with distance 1000 gives a back point at 1201
    // and a front point at −999, both keeping the end heights.
    double s = points.back().x >= points.front().x ? 1 : -1;
    points.emplace_back(points.back().x + distance + s, points.back().y);
    s = points.back().x >= points.front().x ? 1 : -1;
    points.emplace_front(points.front().x - distance + s, points.front().y);
}
