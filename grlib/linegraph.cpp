/*
 * Paints a provider's points as a polyline through the axes, cut into strokes wherever the flag
 * word changes, with each stroke styled by its flags. Paint asks the provider for the visible
 * index range, clips to the area and strokes each piece in turn. CutIntoStrokes exposes the same
 * cutting as a vector.
 */
#include "grlib/linegraph.h"

#include "baselib/exception.h"
#include "grlib/cairocontext.h"
#include "grlib/colour.h"

std::vector<VLineStroke> CutIntoStrokes(const VDataProvider& provider, uint64_t first, uint64_t last)
{
    std::vector<VLineStroke> strokes;
    ForEachLineStroke(provider, first, last, [&](const VLineStroke& s) { strokes.push_back(s); });
    return strokes;
}

VLineGraph::VLineGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, const uint32_t& colour,
                       const uint32_t& flaggedColour, double width, int clip, const std::pair<double, double>& dash,
                       const std::pair<double, double>& flaggedDash)
    : provider_(std::move(provider)),
      axes_(std::move(axes)),
      colour_(colour),
      flaggedColour_(flaggedColour),
      dash_(dash),
      flaggedDash_(flaggedDash),
      width_(width),
      clip_(clip)
{
    if (!provider_ || !axes_)
        throw MakeNullPointerError(__FILE__, __LINE__);
}

void VLineGraph::ApplyStyle(cairo_t* context, uint64_t flags) const
{
    // A flag word of 0 picks the normal style, and any nonzero word, whatever its bits, picks the
    // flagged one. Dash lengths are divided by 10 to turn millimetres into the centimetres
    // ToPixelsX takes.
    const auto& dash = flags == 0 ? dash_ : flaggedDash_;
    SetSourceColour(context, flags == 0 ? colour_ : flaggedColour_);
    SetDash(context, axes_->ToPixelsX(dash.first / 10), axes_->ToPixelsX(dash.second / 10));
}

void VLineGraph::Paint(cairo_t* context)
{
    const VAxes& a = *axes_;
    const VDataProvider& p = *provider_;
    // range_ is a member that is refilled on every paint. Only its front and back are used below,
    // as the first and last index to draw.
    p.GetVisibleRange(range_, a.GetMinX(), a.GetMaxY(), a.GetMaxX(), a.GetMinY());
    // With fewer than two indices there is no segment to draw, and a back below the front would
    // make the stroke walk run past last.
    if (range_.size() < 2 || range_.back() < range_.front())
        return;
    a.GetArea()->Clip(context, clip_);
    SetLineWidth(context, a.ToPixelsX(width_ / 10));
    cairo_new_path(context);
    ForEachLineStroke(p, range_.front(), range_.back(), [&](const VLineStroke& s) {
        cairo_move_to(context, a.ValueToX(p.GetX(s.from)), a.ValueToY(p.GetY(s.from)));
        for (uint64_t i = s.from + 1; i <= s.to; ++i)
            cairo_line_to(context, a.ValueToX(p.GetX(i)), a.ValueToY(p.GetY(i)));
        // The style is set after the path is built, which still works because cairo reads the
        // source colour and dash at the moment of the stroke.
        ApplyStyle(context, s.flags);
        cairo_stroke(context);
    });
    cairo_restore(context);
}
