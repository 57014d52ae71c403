#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "baselib/point.h"
#include "grlib/dataprovider.h"

// One point of the container providers.
struct VProviderPoint {
    double x = 0;
    double y = 0;
    double sizeX = 0;
    double sizeY = 0;
    std::wstring label;
    uint64_t flags = 0;
};

// Points in the order they were added, as the kilometre sheets fill them.
// The y range covers every point added since construction (Clear keeps it):
// a y that is not a number leaves it, and an empty provider has its minimum
// above its maximum. An empty provider answers the same inverted range for
// x, so that fitting an axes to it changes nothing.
class VVectorData : public VDataProvider {
public:
    uint64_t GetCount() const override { return points_.size(); }
    double GetX(uint64_t i) const override { return points_.at(i).x; }
    double GetY(uint64_t i) const override { return points_.at(i).y; }
    uint64_t GetFlags(uint64_t i) const override { return points_.at(i).flags; }
    double GetMinY() const override { return minY_; }
    double GetMaxY() const override { return maxY_; }
    // The first and last point's x.
    double GetMinX() const override;
    double GetMaxX() const override;

    void AddPoint(double x, double y, uint64_t flags);
    // Coordinate as x, value as y, the corrupt flag (0 or 1) as flags.
    void AddPoint(const VPoint& point) { AddPoint(point.coord, point.value, point.corrupt ? 1 : 0); }
    void Reserve(uint64_t count) { points_.reserve(count); }
    // Frees the storage; the y range stays.
    void Clear() { std::vector<VProviderPoint>().swap(points_); }

private:
    std::vector<VProviderPoint> points_;
    double minY_ = std::numeric_limits<double>::max();
    double maxY_ = -std::numeric_limits<double>::max();
};

// The same in a double-ended queue, with the points' sizes and labels
// reported.
class VDequeData : public VDataProvider {
public:
    uint64_t GetCount() const override { return points_.size(); }
    double GetX(uint64_t i) const override { return points_.at(i).x; }
    double GetY(uint64_t i) const override { return points_.at(i).y; }
    double GetSizeX(uint64_t i) const override { return points_.at(i).sizeX; }
    double GetSizeY(uint64_t i) const override { return points_.at(i).sizeY; }
    uint64_t GetFlags(uint64_t i) const override { return points_.at(i).flags; }
    std::wstring GetLabel(uint64_t i) const override { return points_.at(i).label; }
    double GetMinY() const override { return minY_; }
    double GetMaxY() const override { return maxY_; }
    double GetMinX() const override;
    double GetMaxX() const override;

    void AddPoint(double x, double sizeX, double y, double sizeY, const std::wstring& label, uint64_t flags);
    void AddPoint(double x, double y, uint64_t flags) { AddPoint(x, 0, y, 0, std::wstring(), flags); }
    void AddPoint(const VPoint& point) { AddPoint(point.coord, point.value, point.corrupt ? 1 : 0); }
    void Clear() { std::deque<VProviderPoint>().swap(points_); }

private:
    std::deque<VProviderPoint> points_;
    double minY_ = std::numeric_limits<double>::max();
    double maxY_ = -std::numeric_limits<double>::max();
};
