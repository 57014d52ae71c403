#pragma once

// A wave: the stretch of a parameter between two extremes, with the samples
// around its two ends. The waves of the wave finder have the older extreme
// first. Waves are shared by pointer and do not change once made; the samples
// are shared with the extremum they were cut from (see VPointStore), which is
// invisible to every query.
//
// x1, y1 below are the coordinate and value of the first extreme, x2, y2 of
// the second.

#include <cmath>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "baselib/interval.h"
#include "baselib/mathlib.h"
#include "baselib/point.h"
#include "calclib/geometry/extremumfinder.h"

class VWave;
using VWavePtr = std::shared_ptr<VWave>;

// A wave of the wave finder, its memory reused from waves dropped before.
VWavePtr MakeWave(const VExtremum& first, const VExtremum& second);

class VWave {
public:
    // From the older and the newer extremum: the samples are those of the
    // newer extremum's window within 1 m beyond either end.
    VWave(const VExtremum& first, const VExtremum& second);
    // From two points and the samples of the given run within 1 m beyond
    // either end.
    VWave(const VPoint& first, const VPoint& second, std::span<const VPoint> points);
    // The same, sharing the run when the samples kept are consecutive in it.
    VWave(const VPoint& first, const VPoint& second, const VPointStore& points);
    // The same on a stretch of the store, which outlives it unchanged.
    VWave(const VPoint& first, const VPoint& second, const VPointStore& store, std::span<const VPoint> points);

    const VPoint& GetFirst() const { return first_; }
    const VPoint& GetSecond() const { return second_; }
    // The samples, oldest first.
    std::span<const VPoint> GetPoints() const;

    double GetLength() const { return std::fabs(first_.coord - second_.coord); }
    double GetAmplitude() const { return std::fabs(first_.value - second_.value); }
    double GetMiddle() const { return (first_.coord + second_.coord) / 2; }
    // Nearest to GetMiddle, the earliest of equally near; needs samples.
    const VPoint& GetMiddlePoint() const;
    // From min(x1, x2) to max(x1, x2), both ends closed.
    VInterval GetRange() const;
    // (y2 - y1) / (x2 - x1); 0 for a wave of one coordinate.
    double GetSlope() const;
    // The slope above two lines: a belongs to the second extreme, b to the
    // first; 0 for a wave of one coordinate.
    double GetRelativeSlope(const line_t& a, const line_t& b) const;
    // The amplitude above two lines: a belongs to the first extreme, b to the
    // second.
    double GetRelativeAmplitude(const line_t& a, const line_t& b) const;
    double GetRelativeAmplitude(const line_t& a) const;
    // No sample has either flag set.
    bool IsValid() const;
    // Both ends lie between the first and the last sample's coordinates.
    bool LiesWithinPoints() const;
    // The samples within length / 2 of the middle vary by less than the limit.
    bool IsFlatAtMiddle(double length, double limit) const;
    // The two ends of length x: (first extreme, sample nearest x1 + s·x) and
    // (sample nearest x2 - s·x, second extreme), s the direction from x1 to
    // x2. Needs samples.
    std::pair<VWavePtr, VWavePtr> Split(double x) const;

private:
    // The samples of the run lying within 1 m beyond the ends; the run lies
    // in the store, order is its coordinate order as VExtremum::GetOrder
    // gives it.
    void CutFrom(const VPointStore& store, std::span<const VPoint> run, int order);
    const VPoint& Nearest(double x) const;

    VPoint first_;
    VPoint second_;
    VPointStore store_;
    // The samples; while the run is ordered, the whole run, cut only when
    // asked for (most waves are dropped unasked).
    std::span<const VPoint> points_;
    int order_ = 0;
};
