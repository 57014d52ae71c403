#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "baselib/interval.h"
#include "grlib/activeobject.h"

// What a graph element draws: a count of points, the x and y of point i,
// their extents, flags and labels, the extremes of the data, a selection,
// and the index range to draw for the visible part of an area. Providers are
// filled by their users between pages and read by the elements while they
// paint; nothing here is synchronised.
class VDataProvider : public VEventHandler, public VActiveObject {
public:
    // The index of no point.
    static constexpr uint64_t NoIndex = std::numeric_limits<uint64_t>::max();
    // The answer of GetYAt where there is no value.
    static constexpr double NoValue = std::numeric_limits<double>::max();

    VDataProvider() : VActiveObject(true) {}

    bool ProcessEvent(VDrawingEvent&) override { return false; }
    virtual void Reload() {}
    virtual void SetName(const std::wstring& name) { name_ = name; }
    virtual std::wstring GetName() const { return name_; }
    virtual uint64_t GetCount() const = 0;
    // The indexed operations take an index below GetCount; a provider that
    // stores its points answers another with std::out_of_range.
    virtual double GetX(uint64_t i) const = 0;
    virtual double GetY(uint64_t i) const = 0;
    virtual double GetSizeX(uint64_t i) const { return 0; }
    virtual double GetSizeY(uint64_t i) const { return 0; }
    virtual uint64_t GetFlags(uint64_t i) const { return 0; }
    virtual std::wstring GetLabel(uint64_t i) const { return {}; }
    virtual std::wstring GetShortLabel(uint64_t i) const { return {}; }
    virtual std::wstring GetLabelX(uint64_t i) const { return {}; }
    virtual std::wstring GetLabelY(uint64_t i) const { return {}; }
    virtual double GetMinY() const { return 0; }
    virtual double GetMaxY() const { return 0; }
    virtual double GetMinX() const = 0;
    virtual double GetMaxX() const = 0;
    virtual void SetSelected(uint64_t i) { selected_ = i; }
    virtual uint64_t GetSelected() const { return selected_; }
    virtual void Deselect() { selected_ = NoIndex; }
    // The range becomes from, from + 1, ..., to; empty when from > to.
    virtual void SetSelectedRange(uint64_t from, uint64_t to);
    virtual void ClearSelectedRange() { selectedRange_.clear(); }
    virtual double GetYAt(double x) const { return NoValue; }
    // The first and last index to draw for the data rectangle an axes shows;
    // all points ({0, count - 1}) here, none for an empty provider. The
    // vector's storage is reused.
    virtual void GetVisibleRange(std::vector<uint64_t>& range, double minX, double maxY, double maxX,
                                 double minY) const;
    // An object kept alive with the provider.
    virtual void SetAttachment(std::shared_ptr<void> attachment) { attachment_ = std::move(attachment); }
    virtual void SetXLimits(const VInterval& limits) { xLimits_ = limits; }
    virtual void SetYLimits(const VInterval& limits) { yLimits_ = limits; }

    const std::vector<uint64_t>& GetSelectedRange() const { return selectedRange_; }
    const VInterval& GetXLimits() const { return xLimits_; }
    const VInterval& GetYLimits() const { return yLimits_; }

private:
    uint64_t selected_ = NoIndex;
    std::vector<uint64_t> selectedRange_;
    std::shared_ptr<void> attachment_;
    std::wstring name_;
    VInterval xLimits_{-std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), true, true};
    VInterval yLimits_{-std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), true, true};
};

// Points sorted by x, found by binary search and interpolated.
class VXOrderedDataProvider : public VDataProvider {
public:
    // The last point whose x is strictly below x (0 at or before the first
    // point, count - 1 at or after the last); NoIndex when empty.
    uint64_t FindLeft(double x) const;
    // The first point whose x is strictly above x, with the same ends.
    uint64_t FindRight(double x) const;

    // 0 when empty; otherwise the smaller / larger of the first and the last
    // point's x, so data sorted either way gives its extremes.
    double GetMinX() const override;
    double GetMaxX() const override;
    // The y of the line through the neighbours of x; the left neighbour's y
    // where it has an extent (a step) and outside the data. NoValue when
    // empty.
    double GetYAt(double x) const override;
    // One point beyond each edge of the visible x range, within the x
    // limits; empty when the provider is.
    void GetVisibleRange(std::vector<uint64_t>& range, double minX, double maxY, double maxX,
                         double minY) const override;

private:
    uint64_t Find(double x, bool right) const;
};
