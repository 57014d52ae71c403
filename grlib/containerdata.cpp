/*
 * Appends points to the vector and deque providers and keeps their y range. Their x extremes come
 * from the first and last stored point, so they are the true extremes only when points arrive in
 * ascending x.
 */
#include "grlib/containerdata.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kContainerLargest = std::numeric_limits<double>::max();

void Widen(double y, double& minY, double& maxY)
{
    if (std::isnan(y))
        return;
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
}

}  // namespace

double VVectorData::GetMinX() const
{
    // An empty provider answers +max here and -max for the maximum, the same inverted range as its
    // empty y range.
    return points_.empty() ? kContainerLargest : points_.front().x;
}

double VVectorData::GetMaxX() const
{
    return points_.empty() ? -kContainerLargest : points_.back().x;
}

void VVectorData::AddPoint(double x, double y, uint64_t flags)
{
    points_.push_back(VProviderPoint{x, y, 0, 0, std::wstring(), flags});
    Widen(y, minY_, maxY_);
}

double VDequeData::GetMinX() const
{
    return points_.empty() ? kContainerLargest : points_.front().x;
}

double VDequeData::GetMaxX() const
{
    return points_.empty() ? -kContainerLargest : points_.back().x;
}

void VDequeData::AddPoint(double x, double sizeX, double y, double sizeY, const std::wstring& label, uint64_t flags)
{
    points_.push_back(VProviderPoint{x, y, sizeX, sizeY, label, flags});
    Widen(y, minY_, maxY_);
}
