/*
 * Maps data values to area pixels and back for one area, using an origin value, the origin's
 * percentage position in the area, a scale taken from a VScaleSet and a direction sign. The
 * forward maps round to whole pixels and the inverse maps do not, so a round trip can move a value
 * by up to half a pixel's worth. The fitting methods centre a range and then walk the scale set
 * until both ends land inside the area. Providers feed that range through Extremes.
 */
#include "grlib/axes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "baselib/exception.h"
#include "grlib/dataprovider.h"

namespace {

// Sentinel bounds: lowest starts at +max and highest at -max, so an empty set leaves lowest >
// highest. This is why HasRangeY is false until SetRangeY is called.
constexpr double kLargest = std::numeric_limits<double>::max();

double Nearest(double v)
{
    return std::floor(v + 0.5);
}

}  // namespace

VAxes::VAxes(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device)
    : VActiveObject(true), area_(std::move(area)), device_(std::move(device)), yLowest_(kLargest), yHighest_(-kLargest)
{
    if (!area_ || !device_)
        throw MakeNullPointerError(__FILE__, __LINE__);
}

void VAxes::AddProvider(std::shared_ptr<VDataProvider> provider)
{
    if (!provider)
        throw MakeNullPointerError(__FILE__, __LINE__);
    providers_.push_back(std::move(provider));
}

double VAxes::ValueToX(double value) const
{
    const double w = area_->GetWidth();
    // Example: origin 100, scale 10 units/cm, origin at 50% of a 400 px area. Value 120 is 2 cm to
    // the right, so the result is the device's pixels for 2 cm plus 200.
    if (xDirection_ > 0)
        return Nearest(device_->ToPixelsX((value - xOrigin_) / GetScaleX()) + w * xOriginPos_ / 100);
    // Reversed: the origin's percentage is counted from the right edge, and larger values move
    // left.
    return Nearest(device_->ToPixelsX((xOrigin_ - value) / GetScaleX()) + w * (100 - xOriginPos_) / 100);
}

double VAxes::ValueToY(double value) const
{
    const double h = area_->GetHeight();
    // Pixel y grows downwards, so for the normal direction a value above the origin is subtracted
    // from the origin's pixel row.
    if (yDirection_ > 0)
        return Nearest(h * yOriginPos_ / 100 - device_->ToPixelsY((value - yOrigin_) / GetScaleY()));
    return Nearest(h * yOriginPos_ / 100 + device_->ToPixelsY((value - yOrigin_) / GetScaleY()));
}

double VAxes::XToValue(double px) const
{
    const double w = area_->GetWidth();
    if (xDirection_ > 0)
        return xOrigin_ + GetScaleX() * device_->ToCmX(px - w * xOriginPos_ / 100);
    return xOrigin_ + GetScaleX() * device_->ToCmX(w * (100 - xOriginPos_) / 100 - px);
}

double VAxes::YToValue(double py) const
{
    const double h = area_->GetHeight();
    if (yDirection_ > 0)
        return yOrigin_ + GetScaleY() * device_->ToCmY(h * yOriginPos_ / 100 - py);
    // The inverse of ValueToY: the same pixel offset is added to the origin value, or subtracted
    // from it when the direction is reversed.
    return yOrigin_ - GetScaleY() * device_->ToCmY(h * yOriginPos_ / 100 - py);
}

double VAxes::GetMinX() const
{
    // When x is reversed the right edge holds the smallest value, so the edges swap.
    return IsReversedX() ? XToValue(area_->GetWidth()) : XToValue(0);
}

double VAxes::GetMaxX() const
{
    return IsReversedX() ? XToValue(0) : XToValue(area_->GetWidth());
}

double VAxes::GetMinY() const
{
    // Unreversed y has its smallest value at the bottom edge, which is height pixels down.
    return IsReversedY() ? YToValue(0) : YToValue(area_->GetHeight());
}

double VAxes::GetMaxY() const
{
    return IsReversedY() ? YToValue(area_->GetHeight()) : YToValue(0);
}

void VAxes::FitScaleX(double lowest, double highest)
{
    xOriginPos_ = 50;
    xOrigin_ = (lowest + highest) / 2;
    const double w = area_->GetWidth();
    // Tries the scales in the set's order and keeps the first under which both ends fall within
    // 0..w. The range is centred, so this is the first scale wide enough.
    for (size_t i = 0; i < xScales_.GetCount(); ++i) {
        xScales_.SelectIndex(i);
        if (ValueToX(lowest) >= 0 && ValueToX(highest) <= w)
            return;
    }
    // No scale fitted: the last one in the set stays selected. A NaN bound fails every comparison
    // and also ends here.
    if (xScales_.GetCount() > 0)
        xScales_.SelectIndex(xScales_.GetCount() - 1);
}

void VAxes::FitScaleY(double lowest, double highest)
{
    yOriginPos_ = 50;
    yOrigin_ = (lowest + highest) / 2;
    const double h = area_->GetHeight();
    for (size_t i = 0; i < yScales_.GetCount(); ++i) {
        yScales_.SelectIndex(i);
        // The highest value maps to the upper pixel when y is not reversed; both ends are checked
        // either way, so reversal does not matter.
        const double top = ValueToY(highest), bottom = ValueToY(lowest);
        if (0 <= top && top <= h && 0 <= bottom && bottom <= h)
            return;
    }
    if (yScales_.GetCount() > 0)
        yScales_.SelectIndex(yScales_.GetCount() - 1);
}

void VAxes::FitScaleXToProviders()
{
    const auto [lowest, highest] = Extremes(&VDataProvider::GetMinX, &VDataProvider::GetMaxX);
    // Skipped when no provider contributes, since lowest then stays above highest, and also when a
    // bound is NaN.
    if (lowest <= highest)
        FitScaleX(lowest, highest);
}

void VAxes::FitScaleYToProviders()
{
    const auto [lowest, highest] = Extremes(&VDataProvider::GetMinY, &VDataProvider::GetMaxY);
    if (lowest <= highest)
        FitScaleY(lowest, highest);
}

std::pair<double, double> VAxes::Extremes(double (VDataProvider::*min)() const,
                                          double (VDataProvider::*max)() const) const
{
    double lowest = kLargest, highest = -kLargest;
    for (const auto& p : providers_) {
        lowest = std::min(lowest, ((*p).*min)());
        highest = std::max(highest, ((*p).*max)());
    }
    return {lowest, highest};
}
