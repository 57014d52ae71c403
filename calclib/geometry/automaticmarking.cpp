/*
 * Builds the automatic marking in stages. The measured series is padded with zeros, smoothed by a
 * Gaussian window, turned into local least-squares slopes and cut into one-signed slope runs. The
 * ends of the strongest runs become break points at measured positions, and ShapeMarking then
 * flattens these into plateaus. SlideWindow drives both window stages with the same walk, and
 * RunHeap orders the runs by |sum of slopes| so that FindSlopeRuns can take the largest first.
 */
#include "calclib/geometry/automaticmarking.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "baselib/statistics.h"

namespace {

constexpr size_t MIN_POINTS = 10;
constexpr double PADDING = 95;             // m of zeros, split between both ends
constexpr double MIN_SPACING = 0.001;      // m; below it the padding would not end
constexpr double GAUSS_SPREAD = 500;
constexpr double SMOOTH_HALF_WINDOW = 40;  // m
constexpr double SLOPE_HALF_WINDOW = 7.5;  // m
constexpr double RANGE_HALF_WINDOW = 40;   // m of the slope range of a run point
constexpr double RUN_FRACTION = 0.3;       // of that range, the least |slope| in a run
// A run whose |sum| is at or below this never enters the heap.
constexpr double MIN_RUN_SUM = 1;
constexpr double EXTRA_RUN_SUM = 15;

// A slope run: the x of its first and last points and the sum of its slopes.
struct SlopeRun {
    double first;
    double last;
    double sum;
};

// A plain binary max-heap of runs by |sum|.
class RunHeap {
public:
    // Sifts up. An equal key never passes its parent, and a NaN key never rises.
    void Push(const SlopeRun& run)
    {
        runs_.push_back(run);
        size_t i = runs_.size() - 1;
        while (i > 0) {
            const size_t parent = (i - 1) / 2;
            if (!(Key(i) > Key(parent)))
                break;
            std::swap(runs_[i], runs_[parent]);
            i = parent;
        }
    }

    // Needs a non-empty heap. Moves the last run to the root and sifts it down towards the larger
    // child.
    SlopeRun Pop()
    {
        const SlopeRun top = runs_.front();
        runs_.front() = runs_.back();
        runs_.pop_back();
        size_t i = 0;
        for (;;) {
            const size_t left = 2 * i + 1;
            if (left >= runs_.size())
                break;
            size_t child = left;
            if (left + 1 < runs_.size() && Key(left + 1) > Key(left))
                child = left + 1;
            if (!(Key(child) > Key(i)))
                break;
            std::swap(runs_[i], runs_[child]);
            i = child;
        }
        return top;
    }

    size_t Size() const { return runs_.size(); }
    double TopKey() const { return Key(0); }

private:
    double Key(size_t i) const { return std::fabs(runs_[i].sum); }

    std::vector<SlopeRun> runs_;
};

// Zero counts as positive; NaN fails the comparison and counts as negative.
int SlopeSign(double s)
{
    return s >= 0 ? 1 : -1;
}

// Walks the points with a window that holds, for each point j, the points
// within halfWidth of it (the leading index adds, the front drops), and hands
// out the window for every point lying more than halfWidth from both ends.
template <class Window, class Emit>
void SlideWindow(const std::deque<point_t>& points, double halfWidth, Window& window, Emit emit)
{
    if (points.empty())
        return;
    const double firstX = points.front().x;
    const double lastX = points.back().x;
    size_t ahead = 0;
    // The points must run in increasing x, since the leading index only moves forward. Points up
    // to halfWidth behind stay in the window, while points ahead enter only when strictly nearer
    // than halfWidth.
    for (size_t j = 0; j < points.size(); ++j) {
        const double x = points[j].x;
        while (ahead < points.size() && std::fabs(points[ahead].x - x) < halfWidth)
            window.Add(points[ahead++]);
        while (window.GetCount() > 0 && std::fabs(window.GetFrontX() - x) > halfWidth)
            window.PopFront();
        // The output loses halfWidth at each end of the series, which is why the measured series
        // is padded first.
        if (std::fabs(x - firstX) > halfWidth && std::fabs(x - lastX) > halfWidth)
            emit(x, window);
    }
}

// The Gaussian window under the names the sliding walk uses.
class SmoothingWindow {
public:
    SmoothingWindow() : window_(GAUSS_SPREAD) {}
    void Add(const point_t& p) { window_.Add(p); }
    void PopFront() { window_.PopFront(); }
    size_t GetCount() const { return window_.GetCount(); }
    double GetFrontX() const { return window_.GetFront().x; }
    double GetValue() const { return window_.GetWeightedMean(); }

private:
    VGaussianPointWindow window_;
};

}  // namespace

std::deque<point_t> BuildAutomaticMarking(const std::deque<point_t>& measured)
{
    const size_t n = measured.size();
    if (n < MIN_POINTS)
        return {};

    // Padding with about 47.5 m of zeros on each side.
    std::deque<point_t> padded = measured;
    // Mean spacing is taken over n, not n - 1. Worked: 100 points over 99 m give 0.99 m, so k =
    // floor(95 / 1.98) = 47 zeros go on each side, about 46.5 m.
    const double d = (measured.back().x - measured.front().x) / static_cast<double>(n);
    if (!IsNearlyEqual(d, 0)) {
        // At a spacing that is no number, or below 1 mm, the padding would
        // not end or would run to millions of points.
        if (!std::isfinite(d) || std::fabs(d) < MIN_SPACING)
            return {};
        const auto k = static_cast<size_t>(PADDING / (2 * std::fabs(d)));
        for (size_t i = 0; i < k; ++i) {
            padded.emplace_back(padded.back().x + d, 0.0);
            padded.emplace_front(padded.front().x - d, 0.0);
        }
    }

    std::deque<point_t> smoothed;
    SmoothingWindow gauss;
    // Smoothing drops 40 m at each end of the padded series, leaving at most about 7.5 m of
    // padding, which the 7.5 m slope window then drops.
    SlideWindow(padded, SMOOTH_HALF_WINDOW, gauss,
                [&smoothed](double x, const SmoothingWindow& w) { smoothed.emplace_back(x, w.GetValue()); });

    std::deque<point_t> slopes;
    VLeastSquaresWindow leastSquares;
    SlideWindow(smoothed, SLOPE_HALF_WINDOW, leastSquares, [&slopes](double x, const VLeastSquaresWindow& w) {
        slopes.emplace_back(x, w.GetLine().GetSlope());
    });

    std::deque<point_t> result;
    for (double b : FindSlopeRuns(slopes)) {
        // Positions that came from the padding have no measured point.
        const auto found = std::find_if(measured.begin(), measured.end(),
                                        [b](const point_t& p) { return IsNearlyEqual(p.x, b); });
        // The result can hold an odd count of points; ShapeMarking handles that case.
        if (found != measured.end())
            result.emplace_back(b, found->y);
    }

    ShapeMarking(result);
    return result;
}

void ShapeMarking(std::deque<point_t>& breakPoints)
{
    if (breakPoints.empty())
        return;
    // A single point is both front and back, so it becomes 0.
    breakPoints.front().y = 0;
    breakPoints.back().y = 0;
    // Pairs (l - 1, l) for even l below the last index. Worked: with 6 points the pairs are (1, 2)
    // and (3, 4), and y values of 10 and 14 both become 12.
    for (size_t l = 2; l + 1 < breakPoints.size(); l += 2) {
        const double mean = (breakPoints[l - 1].y + breakPoints[l].y) / 2;
        breakPoints[l - 1].y = mean;
        breakPoints[l].y = mean;
    }
}

std::vector<double> FindSlopeRuns(const std::deque<point_t>& slopes)
{
    RunHeap heap;
    std::deque<point_t> run;
    double runSum = 0;
    const auto closeRun = [&]() {
        if (run.empty())
            return;
        if (std::fabs(runSum) > MIN_RUN_SUM)
            heap.Push(SlopeRun{run.front().x, run.back().x, runSum});
        run.clear();
        runSum = 0;
    };
    for (size_t i = 0; i < slopes.size(); ++i) {
        const point_t& p = slopes[i];
        // The bounds assume slopes in increasing x. Together they span the slopes within 40 m on
        // each side, the point itself included.
        const auto from = std::lower_bound(slopes.begin(), slopes.end(), p.x - RANGE_HALF_WINDOW,
                                           [](const point_t& q, double x) { return q.x < x; });
        const auto to = std::upper_bound(from, slopes.end(), p.x + RANGE_HALF_WINDOW,
                                         [](double x, const point_t& q) { return x < q.x; });
        double minS = p.y;
        double maxS = p.y;
        for (auto it = from; it != to; ++it) {
            minS = std::min(minS, it->y);
            maxS = std::max(maxS, it->y);
        }
        const double range = maxS - minS;
        // A point continues the run only if it has the sign of the run's last point and |slope| is
        // at least 0.3 of the local range. Worked: slopes from -0.5 to 2.0 around it give range
        // 2.5, so it needs |slope| >= 0.75. A point that fails starts the next run.
        if (!run.empty() &&
            !(SlopeSign(p.y) == SlopeSign(run.back().y) && std::fabs(p.y) >= RUN_FRACTION * range))
            closeRun();
        run.push_back(p);
        runSum += p.y;
    }
    closeRun();

    std::vector<double> positions;
    if (heap.Size() < 2)
        return positions;
    // The first two runs are always taken. Worked: sums 40, -35, 20 and 12 take 40, -35 and 20,
    // stop at 12, and give six positions.
    for (int taken = 0; heap.Size() > 0; ++taken) {
        if (taken >= 2 && !(heap.TopKey() > EXTRA_RUN_SUM))
            break;
        const SlopeRun r = heap.Pop();
        positions.push_back(r.first);
        positions.push_back(r.last);
    }
    std::sort(positions.begin(), positions.end());
    return positions;
}

int GetPointsSign(std::deque<point_t>::const_iterator first, std::deque<point_t>::const_iterator last)
{
    bool positive = false;
    bool negative = false;
    // The loop needs last to be reachable from first. A y of exactly 0 counts for neither side, so
    // all zeros give 0.
    for (auto it = first;; ++it) {
        positive = positive || it->y > 0;
        negative = negative || it->y < 0;
        if (it == last)
            break;
    }
    if (positive && !negative)
        return 1;
    if (negative && !positive)
        return -1;
    return 0;
}
