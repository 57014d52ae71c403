/*
 * Lays out and clips the page rectangles that elements and axes draw into. VAreaSizer turns
 * margin-relative percentages into pixel positions and sizes, which it hands to VArea. VArea
 * answers mouse movements by switching its active state, and it sets up a clipped, translated
 * cairo context for drawing.
 */
#include "grlib/area.h"

#include <cmath>

#include "baselib/exception.h"
#include "grlib/cairocontext.h"

void VArea::SetSize(double width, double height)
{
    // floor(v + 0.5) rounds halves upward, also for negatives: 10.5 becomes 11 and -2.5 becomes
    // -2.
    width_ = std::floor(width + 0.5);
    height_ = std::floor(height + 0.5);
}

bool VArea::ProcessEvent(VDrawingEvent& event)
{
    if (event.GetKind() == VDrawingEvent::MouseMove) {
        const double x = event.GetX(), y = event.GetY();
        // The comparisons are strict, so a pointer lying exactly on an edge leaves the area
        // inactive.
        SetActive(left_ < x && x < left_ + width_ && top_ < y && y < top_ + height_);
    }
    return true;
}

void VArea::Clip(cairo_t* context, int flags) const
{
    cairo_save(context);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(context, &x1, &y1, &x2, &y2);
    const double left = (flags & ClipLeft) ? left_ : x1;
    const double top = (flags & ClipTop) ? top_ : y1;
    const double width = (flags & ClipWidth) ? width_ : x2 - x1;
    const double height = (flags & ClipHeight) ? height_ : y2 - y1;
    cairo_rectangle(context, left, top, width, height);
    cairo_clip(context);
    // The translation comes after the clip, so the clip rectangle above stays in page coordinates.
    cairo_translate(context, left_, top_);
    if (const cairo_status_t status = cairo_status(context); status != CAIRO_STATUS_SUCCESS)
        ThrowCairoError(status, __FILE__, __LINE__);
}

void VAreaSizer::Apply(double top, double left, double bottom, double right, double width, double height,
                       const VDrawingDevice& device) const
{
    if (!area)
        throw MakeNullPointerError(__FILE__, __LINE__);
    const double availableHeight = height / device.yResolution - top - bottom;
    const double availableWidth = width / device.xResolution - left - right;

    // With 10 cm available, relTop 25, top margin 1 cm and 37.8 px/cm, topPx is 132.3 and the area
    // starts at 132. relHeight 50 gives floor(189 + 0.3) = 189 px, which ends at 321, exactly
    // where an area at relTop 75 starts (321.3 floored).
    const double topPx = (availableHeight * relTop / 100 + top) * device.yResolution;
    const double fractionY = std::fmod(topPx, 1.0);
    const double areaHeight = std::floor(availableHeight * relHeight / 100 * device.yResolution + fractionY);

    const double leftPx = (availableWidth * relLeft / 100 + left) * device.xResolution;
    const double fractionX = std::fmod(leftPx, 1.0);
    const double areaWidth = std::floor(availableWidth * relWidth / 100 * device.xResolution + fractionX);

    area->SetPosition(leftPx - fractionX, topPx - fractionY);
    area->SetSize(areaWidth, areaHeight);
}
