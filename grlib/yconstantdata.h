#pragma once

#include <memory>
#include <string>

#include "grlib/dataprovider.h"

class VAxes;

// A horizontal line across the visible width of its axes: its two points
// take their x from the axes each time they are asked, so the line follows
// scrolling without being refilled. The axes are held weakly; once they are
// gone both x are 0.
class VYConstantData : public VDataProvider {
public:
    VYConstantData(std::weak_ptr<VAxes> axes, double value, const std::wstring& label)
        : axes_(std::move(axes)), value_(value), label_(label)
    {
    }

    uint64_t GetCount() const override { return 2; }
    // 0: the axes' smallest visible x; otherwise their largest.
    double GetX(uint64_t i) const override;
    double GetY(uint64_t i) const override { return value_; }
    std::wstring GetLabel(uint64_t i) const override { return label_; }
    std::wstring GetShortLabel(uint64_t i) const override { return label_; }
    double GetMinY() const override { return value_; }
    double GetMaxY() const override { return value_; }
    double GetMinX() const override { return GetX(0); }
    double GetMaxX() const override { return GetX(1); }

private:
    std::weak_ptr<VAxes> axes_;
    double value_;
    std::wstring label_;
};
