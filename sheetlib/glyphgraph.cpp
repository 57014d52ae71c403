/*
 * Draws a small glyph at each visible point of a provider. Paint asks the provider for the visible
 * index range, sets the clip, colour and stroke width once, then moves the origin to each point
 * and lets the glyph type's static Draw stroke the shape around it.
 */
#include "sheetlib/glyphgraph.h"

#include <cmath>

#include "baselib/exception.h"
#include "grlib/colour.h"

void VButtStrapGlyph::Draw(cairo_t* context, const VDrawingDevice& device, double size)
{
    // With half-width b, the middle stroke spans 2b and the outer ones span b, giving the strap
    // its tapered look.
    const double b = std::ceil(device.ToPixelsX(size * 0.5));
    const double d = std::ceil(device.ToPixelsY(size / 6));
    cairo_move_to(context, -b / 2, -d);
    cairo_line_to(context, b / 2, -d);
    cairo_move_to(context, -b, 0);
    cairo_line_to(context, b, 0);
    cairo_move_to(context, -b / 2, d);
    cairo_line_to(context, b / 2, d);
    cairo_stroke(context);
}

template <class Glyph>
VGlyphGraph<Glyph>::VGlyphGraph(std::shared_ptr<VAxes> axes, std::shared_ptr<VDataProvider> provider, uint32_t colour,
                                double size)
    : axes_(std::move(axes)), provider_(std::move(provider)), colour_(colour), size_(size)
{
    if (!axes_ || !provider_)
        throw MakeNullPointerError(__FILE__, __LINE__);
}

template <class Glyph>
void VGlyphGraph<Glyph>::Paint(cairo_t* context)
{
    // range_ holds the first and last visible indices, both inclusive; fewer than two entries
    // means nothing to draw.
    provider_->GetVisibleRange(range_, axes_->GetMinX(), axes_->GetMaxY(), axes_->GetMaxX(), axes_->GetMinY());
    if (range_.size() < 2)
        return;
    const VDrawingDevice& device = *axes_->GetDevice();
    axes_->GetArea()->Clip(context, VArea::ClipLeft | VArea::ClipWidth);
    SetSourceColour(context, colour_);
    cairo_set_line_width(context, device.ToPixelsX(0.02));
    for (uint64_t i = range_[0]; i <= range_[1]; ++i) {
        // Each translation is undone after its glyph so the offsets never add up.
        cairo_save(context);
        cairo_translate(context, axes_->ValueToX(provider_->GetX(i)), axes_->ValueToY(provider_->GetY(i)));
        Glyph::Draw(context, device, size_);
        cairo_restore(context);
    }
    cairo_restore(context);
}

// The explicit instantiation provides the members that the header's extern declaration promises.
template class VGlyphGraph<VButtStrapGlyph>;
