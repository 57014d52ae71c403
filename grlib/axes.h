#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "grlib/activeobject.h"
#include "grlib/area.h"
#include "grlib/drawingdevice.h"
#include "grlib/scaleset.h"

class VDataProvider;

// Ties an area to data values: which value sits at which pixel of the area
// along x and y, at which scale (value units per centimetre) and in which
// direction. Elements map their providers' points through it. Positions are
// area-relative pixels; ValueToX and ValueToY round to whole pixels.
class VAxes : public VActiveObject {
public:
    // Both required: "Null pointer" otherwise.
    VAxes(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device);

    void SetOriginX(double value) { xOrigin_ = value; }
    void SetOriginY(double value) { yOrigin_ = value; }
    // Percent of the area height, from the top.
    void SetOriginPosY(double percent) { yOriginPos_ = percent; }
    void SetScaleX(double scale) { xScales_.Select(scale); }
    void SetScaleY(double scale) { yScales_.Select(scale); }
    // x values grow leftwards / y values grow downwards.
    void SetReversedX(bool reversed) { xDirection_ = reversed ? -1.0 : 1.0; }
    void SetReversedY(bool reversed) { yDirection_ = reversed ? -1.0 : 1.0; }
    void AddProvider(std::shared_ptr<VDataProvider> provider);
    void SetCaption(const std::wstring& caption) { caption_ = caption; }
    // The values FitScaleYToRange fits to.
    void SetRangeY(double lowest, double highest)
    {
        yLowest_ = lowest;
        yHighest_ = highest;
    }

    const std::shared_ptr<VArea>& GetArea() const { return area_; }
    const std::shared_ptr<VDrawingDevice>& GetDevice() const { return device_; }
    double GetAreaHeight() const { return area_->GetHeight(); }
    double GetOriginX() const { return xOrigin_; }
    double GetOriginY() const { return yOrigin_; }
    double GetOriginPosX() const { return xOriginPos_; }
    double GetOriginPosY() const { return yOriginPos_; }
    double GetScaleX() const { return xScales_.GetCurrent(); }
    double GetScaleY() const { return yScales_.GetCurrent(); }
    const VScaleSet& GetScalesX() const { return xScales_; }
    const VScaleSet& GetScalesY() const { return yScales_; }
    std::wstring GetCaption() const { return caption_; }
    bool IsReversedX() const { return xDirection_ < 0; }
    bool IsReversedY() const { return yDirection_ < 0; }
    // Whether the mouse is over the area: the area's state, not the axes'.
    bool IsActive() const override { return area_->IsActive(); }

    double ToPixelsX(double cm) const { return device_->ToPixelsX(cm); }
    double ToPixelsY(double cm) const { return device_->ToPixelsY(cm); }
    double GetBaseFontSize() const { return device_->GetBaseFontSize(); }

    double ValueToX(double value) const;
    double ValueToY(double value) const;
    double XToValue(double px) const;
    double YToValue(double py) const;
    // The values at the area's edges, the smaller as the minimum.
    double GetMinX() const;
    double GetMaxX() const;
    double GetMinY() const;
    double GetMaxY() const;
    // A span of values in centimetres of page.
    double SpanToCmX(double span) const { return span / GetScaleX(); }
    double SpanToCmY(double span) const { return span / GetScaleY(); }

    // Centre the range and take the smallest scale that shows it whole; the
    // largest scale when none does (or a bound is not a number).
    void FitScaleX(double lowest, double highest);
    void FitScaleY(double lowest, double highest);
    // The same over the attached providers' extremes. Providers without
    // points answer an inverted range and do not count; when no provider
    // has points the axes stay as they are.
    void FitScaleXToProviders();
    void FitScaleYToProviders();
    bool HasRangeY() const { return yHighest_ > yLowest_; }
    void FitScaleYToRange() { FitScaleY(yLowest_, yHighest_); }

private:
    // The smallest minimum and the largest maximum of the providers.
    std::pair<double, double> Extremes(double (VDataProvider::*min)() const,
                                       double (VDataProvider::*max)() const) const;

    std::shared_ptr<VArea> area_;
    std::shared_ptr<VDrawingDevice> device_;
    double xOrigin_ = 0;
    double yOrigin_ = 0;
    double xOriginPos_ = 0;
    double yOriginPos_ = 50;
    VScaleSet xScales_;
    VScaleSet yScales_;
    std::wstring caption_;
    double yLowest_;
    double yHighest_;
    std::vector<std::shared_ptr<VDataProvider>> providers_;
    double xDirection_ = 1;
    double yDirection_ = 1;
};
