/*
 * Streaming statistics over numbers and points: a running mean and variance, a running covariance
 * built on two of those, sliding sums for a least-squares line, a plain total, a min/max tracker,
 * a Gaussian-weighted window mean and a three-median resistant line. Both line fits end in
 * LeastSquaresLine, which the sliding window calls with its live sums and FitMedianLine with the
 * sums of its three median points. Each accumulator keeps its own state and is fed by repeated Add
 * calls, and the two sliding windows drop their oldest point with PopFront.
 */
#include "baselib/statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "baselib/exception.h"

namespace {

// Stands in for b = 0 so that a degenerate fit still yields a usable line.
constexpr double DEGENERATE_B = 2.220446049250313e-16;

}  // namespace

line_t LeastSquaresLine(double n, double sumX, double sumY, double sumXX, double sumXY)
{
    // a/−b is the slope and c/−b the intercept: for (0,1) and (1,3), n=2, Σx=1, Σy=4, Σxx=1 and
    // Σxy=3 give a=2, b=−1, c=1, so the slope is 2 and the intercept 1.
    const double a = n * sumXY - sumX * sumY;
    double b = -(n * sumXX - sumX * sumX);
    if (b == 0)
        b = DEGENERATE_B;
    const double c = sumXX * sumY - sumXY * sumX;
    return line_t(a, b, c);
}

double VRunningStats::Add(double x)
{
    // n0 is the count before this sample, and the old mean is reweighted from it; for samples 1
    // then 3 the mean goes 1, then 2.
    const double n0 = static_cast<double>(count_);
    ++count_;
    const double n = static_cast<double>(count_);
    sum_ += x;
    mean_ = (n0 * mean_ + x) / n;
    if (count_ == 1)
        return mean_;
    // This uses the new mean: for 1 then 3 it gives 1·0/2 + (3−2)²/1 = 1, the population variance
    // of {1, 3}.
    variance_ = n0 * variance_ / n + (x - mean_) * (x - mean_) / n0;
    return variance_;
}

double VCorrelation::Add(double x, double y)
{
    ++count_;
    sumX_ += x;
    sumY_ += y;
    if (count_ > 1) {
        const double n = static_cast<double>(count_);
        // The sums already include this pair, so the deviations are taken from the new means: for
        // (1,1) then (3,3) this gives (2−3)(2−3)/1 + 1·0/2 = 1.
        covariance_ = (sumY_ / n - y) * (sumX_ / n - x) / (n - 1) + (n - 1) * covariance_ / n;
    }
    xStats_.Add(x);
    return yStats_.Add(y);
}

double VCorrelation::GetCoefficient() const
{
    return covariance_ / (std::sqrt(yStats_.GetVariance()) * std::sqrt(xStats_.GetVariance()));
}

double VLeastSquaresWindow::Add(const point_t& p)
{
    points_.push_back(p);
    sumY_ += p.y;
    sumYY_ += p.y * p.y;
    sumX_ += p.x;
    sumXX_ += p.x * p.x;
    sumXY_ += p.x * p.y;
    return sumXY_;
}

void VLeastSquaresWindow::PopFront()
{
    const point_t p = points_.front();
    points_.pop_front();
    sumY_ -= p.y;
    sumYY_ -= p.y * p.y;
    sumX_ -= p.x;
    sumXX_ -= p.x * p.x;
    sumXY_ -= p.x * p.y;
}

line_t VLeastSquaresWindow::GetLine() const
{
    return LeastSquaresLine(static_cast<double>(points_.size()), sumX_, sumY_, sumXX_, sumXY_);
}

double VMeanAccumulator::Add(double x)
{
    values_.push_back(x);
    total_ += x;
    return total_;
}

double VMeanAccumulator::GetMean() const
{
    return values_.empty() ? 0.0 : total_ / static_cast<double>(values_.size());
}

void VMeanAccumulator::Clear()
{
    total_ = 0;
    values_.clear();
}

double VGaussianPointWindow::GetWeightedMean() const
{
    if (points_.empty())
        return 0;
    // The centre lies midway between the first and last x, whatever order the points in between
    // have.
    const double centre = (points_.front().x + points_.back().x) * 0.5;
    double minY = points_.front().y;
    double maxY = minY;
    for (const point_t& p : points_) {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const double spread = maxY - minY;
    double sumW = 0;
    double sumWY = 0;
    if (spread == 0) {
        for (const point_t& p : points_)
            sumWY += p.y;
        return sumWY / static_cast<double>(points_.size());
    }
    // For example, k = 2 and a spread of 4 give sigma = 0.5.
    const double sigma = k_ / spread;
    const double twoSigma2 = 2 * sigma * sigma;
    // norm scales every weight alike, so it cancels in sumWY / sumW.
    const double norm = 1 / (sigma * 2.5066282746310002);
    for (const point_t& p : points_) {
        const double d = p.x - centre;
        const double w = std::exp(-d * d / twoSigma2) * norm;
        sumW += w;
        sumWY += w * p.y;
    }
    if (sumW > 0)
        return sumWY / sumW;
    // Every weight underflowed (a narrow Gaussian and no point near the
    // centre). Scaling all weights by one factor leaves the mean unchanged, so
    // measure them from the point nearest the centre instead.
    double nearest = std::numeric_limits<double>::max();
    for (const point_t& p : points_)
        nearest = std::min(nearest, (p.x - centre) * (p.x - centre));
    sumW = 0;
    sumWY = 0;
    for (const point_t& p : points_) {
        const double d = p.x - centre;
        // The nearest point gets weight exp(0) = 1, so sumW is at least 1 and the division below
        // is defined.
        const double w = std::exp(-(d * d - nearest) / twoSigma2);
        sumW += w;
        sumWY += w * p.y;
    }
    return sumWY / sumW;
}

void VMinMaxWindow::Add(const point_t& p)
{
    const bool first = points_.empty();
    points_.push_back(p);
    // A y equal to a bound falls through but moves neither bound.
    if (!first && p.y > minY_ && p.y < maxY_)
        return;
    // The list only grows, so the new point alone can move a bound; the first
    // point sets both (they start at 0, not at a held value).
    if (first) {
        minY_ = maxY_ = p.y;
        return;
    }
    if (p.y < minY_)
        minY_ = p.y;
    if (p.y > maxY_)
        maxY_ = p.y;
}

line_t FitMedianLine(const std::deque<point_t>& points)
{
    std::vector<point_t> sorted(points.begin(), points.end());
    std::sort(sorted.begin(), sorted.end(), [](const point_t& l, const point_t& r) { return l.x < r.x; });

    // Left and right groups take ceil(n/3) points each, the middle the rest.
    std::deque<point_t> middle(sorted.begin(), sorted.end());
    std::vector<point_t> left, right;
    // Each pass takes one point from each end until left is no smaller than middle: 9 points give
    // 3/3/3, 5 points give 2/1/2, and 4 points empty the middle.
    while (left.size() < middle.size()) {
        left.push_back(middle.front());
        middle.pop_front();
        if (middle.empty())
            break;
        right.push_back(middle.back());
        middle.pop_back();
    }
    if (left.empty() || middle.empty() || right.empty())
        throw MakeExceptionRaisedError(__FILE__, __LINE__);

    // The group is taken by value, so sorting it by y leaves the caller's groups as they were; an
    // odd size keeps its one middle point, and an even size averages the two middle ones, x and y
    // alike.
    auto median = [](auto group) {
        std::sort(group.begin(), group.end(), [](const point_t& l, const point_t& r) { return l.y < r.y; });
        size_t first = 0, last = group.size() - 1;
        while (last - first + 1 > 2) {
            ++first;
            --last;
        }
        return point_t((group[first].x + group[last].x) / 2, (group[first].y + group[last].y) / 2);
    };
    const point_t m[3] = {median(left), median(std::vector<point_t>(middle.begin(), middle.end())), median(right)};

    double sumX = 0, sumY = 0, sumXX = 0, sumXY = 0;
    for (const point_t& p : m) {
        sumX += p.x;
        sumY += p.y;
        sumXX += p.x * p.x;
        sumXY += p.x * p.y;
    }
    return LeastSquaresLine(3, sumX, sumY, sumXX, sumXY);
}

// Nine points are the fewest that give each of the three groups three points.
bool HasEnoughPointsForFit(const std::deque<point_t>& points) { return points.size() > 8; }
