#pragma once

#include <memory>

#include <cairo.h>

#include "grlib/activeobject.h"
#include "grlib/drawingdevice.h"

// A rectangle of the page, in device pixels, that elements and axes draw
// into. It is active while the mouse is inside it.
class VArea : public VEventHandler, public VActiveObject {
public:
    // Clip flags: which sides of the area bound the clip.
    enum ClipFlags : int { ClipTop = 1, ClipHeight = 2, ClipLeft = 4, ClipWidth = 8, ClipAll = 15 };

    VArea() : VActiveObject(false) {}

    void SetPosition(double left, double top)
    {
        left_ = left;
        top_ = top;
    }
    // Each rounded to a whole pixel, halves upward.
    void SetSize(double width, double height);
    double GetLeft() const { return left_; }
    double GetTop() const { return top_; }
    double GetWidth() const { return width_; }
    double GetHeight() const { return height_; }

    // A mouse movement makes the area active when strictly inside it and
    // inactive otherwise; every event answers true.
    bool ProcessEvent(VDrawingEvent& event) override;
    // Saves the cairo state (the element restores it), clips to the sides the
    // flags name, keeping the current clip on the others, and moves the
    // origin to the area's top left corner. A context in error afterwards
    // raises cairo's status text.
    void Clip(cairo_t* context, int flags) const;

private:
    double left_ = 0;
    double top_ = 0;
    double width_ = 0;
    double height_ = 0;
};

// Places one area inside the page margins by percentages of the space
// between them.
struct VAreaSizer {
    std::shared_ptr<VArea> area;
    double relLeft = 0;
    double relTop = 0;
    double relWidth = 0;
    double relHeight = 0;

    // Margins in centimetres, page size in pixels. The area starts at a whole
    // pixel and the fraction dropped there is carried into its size, so areas
    // stacked edge to edge tile the page without gaps or overlaps.
    void Apply(double top, double left, double bottom, double right, double width, double height,
               const VDrawingDevice& device) const;
};
