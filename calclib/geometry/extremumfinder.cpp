#include "calclib/geometry/extremumfinder.h"

#include <cmath>

#include "calclib/geometry/stagerecords.h"

int GetCoordinateOrder(std::span<const VPoint> p)
{
    bool rises = false;
    bool falls = false;
    for (std::size_t i = 1; i < p.size(); ++i) {
        if (p[i].coord > p[i - 1].coord)
            rises = true;
        else if (p[i].coord < p[i - 1].coord)
            falls = true;
        else if (!(p[i].coord == p[i - 1].coord))
            rises = falls = true;
    }
    return rises && falls ? 0 : (falls ? -1 : 1);
}

VExtremum::VExtremum(const VPoint& point, int32_t kind, VPointStore points)
    : point_(point), points_(std::move(points)), kind_(kind), order_(GetCoordinateOrder(*points_))
{
}

VFindExtremum::~VFindExtremum()
{
    if (!window_points_.empty())
        WriteInputNotEmpty(L"VFindExtremum");
    if (!output_.empty())
        WriteOutputNotEmpty(L"VFindExtremum");
}

void VFindExtremum::PopFront()
{
    window_points_.pop_front();
    if (untested_ > 0)
        --untested_;
}

void VFindExtremum::Put(const VPoint& point)
{
    window_points_.push_back(point);
    if (Span() > window_)
        TestNextPoint();
    while (Span() > 2 * window_)
        PopFront();
}

void VFindExtremum::Finish()
{
    while (!window_points_.empty()) {
        if (Span() > neighbourhood_)
            TestNextPoint();
        PopFront();
    }
}

void VFindExtremum::TestNextPoint()
{
    const std::size_t count = window_points_.size();
    std::size_t t = untested_;
    while (t < count && tested_ && window_points_[t].coord >= testedLow_ && window_points_[t].coord <= testedHigh_)
        ++t;
    untested_ = t;
    if (t == count)
        return;
    const VPoint& tested = window_points_[t];
    if (!tested_) {
        testedLow_ = testedHigh_ = tested.coord;
        tested_ = true;
    } else {
        testedLow_ = std::fmin(testedLow_, tested.coord);
        testedHigh_ = std::fmax(testedHigh_, tested.coord);
    }
    untested_ = t + 1;

    // Left: back over older points up to the first at least a neighbourhood
    // away, which counts only when exactly at the neighbourhood.
    left_.clear();
    for (std::size_t j = t; j-- > 0;) {
        const double d = std::fabs(window_points_[j].coord - tested.coord);
        if (d < neighbourhood_) {
            left_.push_back(window_points_[j]);
            continue;
        }
        if (d <= neighbourhood_)
            left_.push_back(window_points_[j]);
        break;
    }
    // Right: forward up to the first at least a neighbourhood away, left out.
    right_.clear();
    for (std::size_t j = t + 1; j < count; ++j) {
        if (!(std::fabs(window_points_[j].coord - tested.coord) < neighbourhood_))
            break;
        right_.push_back(window_points_[j]);
    }

    const int32_t kind = Classify(tested, left_, right_);
    if (kind != 0)
        output_.push_back(std::make_shared<VExtremum>(tested, kind, window_points_.begin(), window_points_.end()));
}

namespace {

// How a value compares with every value of one side.
struct SideOrder {
    bool notAboveAny = true;
    bool belowAll = true;
    bool notBelowAny = true;
    bool aboveAll = true;
    bool corrupt = false;
};

SideOrder CompareSide(double v, std::span<const VPoint> side)
{
    SideOrder o;
    for (const VPoint& p : side) {
        o.notAboveAny = o.notAboveAny && !(v > p.value);
        o.belowAll = o.belowAll && v < p.value;
        o.notBelowAny = o.notBelowAny && !(v < p.value);
        o.aboveAll = o.aboveAll && v > p.value;
        o.corrupt = o.corrupt || p.corrupt;
    }
    return o;
}

}  // namespace

int32_t VFindExtremum::Classify(const VPoint& point, std::span<const VPoint> left, std::span<const VPoint> right)
{
    if (left.size() < 2 || right.size() < 2)
        return 0;
    const SideOrder l = CompareSide(point.value, left);
    const SideOrder r = CompareSide(point.value, right);
    if (point.corrupt || l.corrupt || r.corrupt)
        return 0;
    if ((l.notAboveAny && r.belowAll) || (l.belowAll && r.notAboveAny))
        return -1;
    if ((l.notBelowAny && r.aboveAll) || (l.aboveAll && r.notBelowAny))
        return 1;
    return 0;
}
