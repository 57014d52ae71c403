#pragma once

// Incremental statistics kept while points stream past. Plain value objects:
// none locks, none allocates beyond its own list, none is shared between
// threads.

#include <cstdint>
#include <deque>

#include "baselib/mathlib.h"

// Running count, sum, mean and population variance (Welford's update).
class VRunningStats {
public:
    // Returns the new variance, or the new mean for the first sample.
    double Add(double x);

    uint64_t GetCount() const { return count_; }
    double GetSum() const { return sum_; }
    double GetMean() const { return mean_; }
    double GetVariance() const { return variance_; }

private:
    uint64_t count_ = 0;
    double sum_ = 0;
    double mean_ = 0;
    double variance_ = 0;
};

// Running population covariance of pairs and Pearson's correlation.
class VCorrelation {
public:
    // Returns what the y statistics' Add returned.
    double Add(double x, double y);
    // covariance / (sd(y)·sd(x)); infinite or NaN while a variance is 0.
    double GetCoefficient() const;

    uint64_t GetCount() const { return count_; }
    double GetCovariance() const { return covariance_; }
    const VRunningStats& GetXStats() const { return xStats_; }
    const VRunningStats& GetYStats() const { return yStats_; }

private:
    uint64_t count_ = 0;
    double sumX_ = 0;
    double sumY_ = 0;
    double covariance_ = 0;
    VRunningStats xStats_;
    VRunningStats yStats_;
};

// The least-squares line through n points given by their sums; where all
// points share one x (or n is 0) b = 2^-52 stands in for 0.
line_t LeastSquaresLine(double n, double sumX, double sumY, double sumXX, double sumXY);

// Least-squares line over a window of points that slides along: the sums are
// updated by addition and subtraction, never recomputed.
class VLeastSquaresWindow {
public:
    // Returns the new sum of x·y.
    double Add(const point_t& p);
    // Removes the first point; the window must not be empty.
    void PopFront();
    // The fitted line; a window whose points all share one x (or an empty one)
    // gets b = 2^-52 in place of 0.
    line_t GetLine() const;
    size_t GetCount() const { return points_.size(); }
    double GetFrontX() const { return points_.front().x; }

private:
    double sumY_ = 0;
    double sumYY_ = 0;
    double sumX_ = 0;
    double sumXX_ = 0;
    double sumXY_ = 0;
    std::deque<point_t> points_;
};

// Values with their total.
class VMeanAccumulator {
public:
    // Returns the total.
    double Add(double x);
    // 0 when empty.
    double GetMean() const;
    void Clear();

private:
    std::deque<double> values_;
    double total_ = 0;
};

// A growing point list that knows its least and greatest y.
class VMinMaxWindow {
public:
    void Add(const point_t& p);
    // Greatest y - least y; 0 when empty.
    double GetRange() const { return maxY_ - minY_; }

private:
    std::deque<point_t> points_;
    double minY_ = 0;
    double maxY_ = 0;
};

// A sliding window of points whose mean y is weighted by a Gaussian centred
// on the middle of the window. The larger the spread of the values, the
// narrower the Gaussian (sigma = k / spread), so a window holding a jump is
// dominated by the points near its centre, while a flat window gives the plain
// mean.
class VGaussianPointWindow {
public:
    explicit VGaussianPointWindow(double k) : k_(k) {}

    void Add(const point_t& p) { points_.push_back(p); }
    // The window must not be empty.
    void PopFront() { points_.pop_front(); }
    size_t GetCount() const { return points_.size(); }
    bool IsEmpty() const { return points_.empty(); }
    const point_t& GetFront() const { return points_.front(); }
    // 0 for an empty window.
    double GetWeightedMean() const;

private:
    std::deque<point_t> points_;
    double k_;
};

// Resistant line through a point cloud: the points sorted by x are split into
// three groups, each group gives its median point, and the least-squares line
// goes through the three medians. Fewer than 3 points, or exactly 4, leave a
// group empty and throw std::runtime_error "Exception raised at <file>:<line>".
line_t FitMedianLine(const std::deque<point_t>& points);
// More than 8 points.
bool HasEnoughPointsForFit(const std::deque<point_t>& points);
