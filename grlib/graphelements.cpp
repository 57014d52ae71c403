/*
 * Paints the graph elements on a cairo context, one Paint per kind, each mapping its provider's
 * points to pixels through its axes. Lengths kept in millimetres go to ToPixelsX or ToPixelsY
 * divided by ten; for example, 0.1 there is 1 mm. Each Paint that calls the area's Clip ends with
 * one cairo_restore, and any early return comes before the Clip. The constant-line side labels are
 * worked out in two passes. PlaceConstantLineLabels measures each label through GetLabelBox and
 * stores a shift or a left-out flag on the line. Paint then reads both back through
 * PlaceSideLabel, so the placing must run before painting to have any effect.
 */
#include "grlib/graphelements.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "baselib/exception.h"
#include "grlib/cairocontext.h"
#include "grlib/cairoptr.h"
#include "grlib/colour.h"
#include "grlib/elementfonts.h"
#include "grlib/fontface.h"
#include "grlib/placedlabel.h"

namespace {

// The colour of the labels of the bar, square, stick, text and way-section graphs.
constexpr uint32_t kGraphBlack = 0x000000FF;

}  // namespace

VGraphElement::VGraphElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes)
    : provider_(std::move(provider)), axes_(std::move(axes))
{
    // Rejecting a null here lets every Paint dereference provider_ and axes_ without checks.
    if (!provider_ || !axes_)
        throw MakeNullPointerError(__FILE__, __LINE__);
}

bool VGraphElement::VisibleRange()
{
    const VAxes& a = *axes_;
    // The visible rectangle is passed as minimum x, maximum y, maximum x, minimum y.
    provider_->GetVisibleRange(range_, a.GetMinX(), a.GetMaxY(), a.GetMaxX(), a.GetMinY());
    // The loops run from front() to back() inclusive, so this guard is all that keeps them off an
    // empty or reversed range.
    return range_.size() >= 2 && range_.front() <= range_.back();
}

VTwoColourGraph::VTwoColourGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes,
                                 const uint32_t& first, const uint32_t& second, double width, int clip, bool labels)
    : VGraphElement(std::move(provider), std::move(axes)),
      first_(first),
      second_(second),
      width_(width),
      clip_(clip),
      labels_(labels)
{
}

void VBarGraph::Paint(cairo_t* context)
{
    if (provider_->GetCount() == 0)
        return;
    const VAxes& a = *axes_;
    const VDataProvider& p = *provider_;
    a.GetArea()->Clip(context, clip_);
    if (VisibleRange()) {
        cairo_new_path(context);
        // width_ is in millimetres; 0.2 mm goes in as 0.02.
        SetLineWidth(context, a.ToPixelsX(width_ / 10));
        // The pixel row of value 0, where every bar starts; for a negative value b - y is negative
        // and the rectangle extends downward.
        const double b = a.ValueToY(0);
        for (uint64_t i = range_.front(); i <= range_.back(); ++i) {
            const double x1 = a.ValueToX(p.GetX(i)), y = a.ValueToY(p.GetY(i));
            const double x2 = a.ValueToX(p.GetX(i) + p.GetSizeX(i));
            // Only an exact zero width is skipped.
            if (x1 == x2)
                continue;
            cairo_rectangle(context, x1, y, x2 - x1, b - y);
            SetSourceColour(context, second_);
            // The fill keeps the path so that its extents can be read before the stroke clears it,
            // leaving the next bar's path empty.
            cairo_fill_preserve(context);
            double e1 = 0, f1 = 0, e2 = 0, f2 = 0;
            // The extents cover this bar alone and give the centre its label is placed on.
            cairo_path_extents(context, &e1, &f1, &e2, &f2);
            SetSourceColour(context, first_);
            cairo_stroke(context);
            if (labels_) {
                // The save and restore keep the black and the font of a label from reaching the
                // next bar.
                cairo_save(context);
                SetSourceColour(context, kGraphBlack);
                SetFont(context, GetFontArial(), a.GetBaseFontSize());
                const std::wstring label = p.GetLabel(i);
                const cairo_text_extents_t e = MeasureText(context, label);
                // For text that reads upward, the width runs up the page, so the start sits half a
                // width below the centre and half a height to the right of it.
                ShowTextUpward(context, (e1 + e2) / 2 + e.height / 2, (f1 + f2) / 2 + e.width / 2, label);
                cairo_restore(context);
            }
        }
    }
    cairo_restore(context);
}

void VSquareGraph::Paint(cairo_t* context)
{
    if (provider_->GetCount() == 0)
        return;
    const VAxes& a = *axes_;
    const VDataProvider& p = *provider_;
    a.GetArea()->Clip(context, clip_);
    if (VisibleRange()) {
        cairo_new_path(context);
        SetLineWidth(context, a.ToPixelsX(width_ / 10));
        const double w = a.GetArea()->GetWidth();
        for (uint64_t i = range_.front(); i <= range_.back(); ++i) {
            const double x1 = a.ValueToX(p.GetX(i)), y1 = a.ValueToY(p.GetY(i));
            const double x2 = a.ValueToX(p.GetX(i) + p.GetSizeX(i));
            const double y2 = a.ValueToY(p.GetY(i) + p.GetSizeY(i));
            // A zero extent is widened to one pixel so that a point without size still shows.
            const double width = x2 - x1 == 0 ? 1 : x2 - x1;
            const double height = y2 - y1 == 0 ? 1 : y2 - y1;
            cairo_rectangle(context, x1, y1, width, height);
            SetSourceColour(context, second_);
            cairo_fill_preserve(context);
            SetSourceColour(context, first_);
            cairo_stroke(context);
            if (labels_) {
                cairo_save(context);
                SetSourceColour(context, kGraphBlack);
                SetFont(context, GetFontArial(), a.GetBaseFontSize());
                const std::wstring label = p.GetLabel(i);
                const cairo_text_extents_t e = MeasureText(context, label);
                // The label is centred over the part of the rectangle inside 0..w. For x1 = -20,
                // x2 = 60 and w = 100, the centre is 30.
                cairo_move_to(context, (std::max(0.0, x1) + std::min(w, x2)) / 2 - e.width / 2,
                              e.height / 2 + (y1 + y2) / 2);
                ShowText(context, label);
                cairo_restore(context);
            }
        }
    }
    cairo_restore(context);
}

void VStickGraph::Paint(cairo_t* context)
{
    // The range is checked before the Clip, so returning here leaves no save unmatched.
    if (!VisibleRange())
        return;
    const VAxes& a = *axes_;
    const VDataProvider& p = *provider_;
    a.GetArea()->Clip(context, clip_);
    cairo_new_path(context);
    const double zero = a.ValueToY(0);
    const double lineWidth = a.ToPixelsX(width_ / 10);
    // below is negative, so y - below lies 2.5 mm lower on the page, below the end of a negative
    // stick.
    const double above = a.ToPixelsX(0.1), below = a.ToPixelsX(-0.25);
    // The font is set once for all labels because nothing inside the loop restores it.
    if (labels_)
        SetFont(context, GetFontArial(), a.GetBaseFontSize());
    for (uint64_t i = range_.front(); i <= range_.back(); ++i) {
        const double value = p.GetY(i);
        const double x = a.ValueToX(p.GetX(i)), y = a.ValueToY(value);
        // The width and colour are set again on each pass because the label before switched the
        // colour to black.
        SetLineWidth(context, lineWidth);
        SetSourceColour(context, p.GetFlags(i) != 0 ? second_ : first_);
        cairo_move_to(context, x, zero);
        cairo_line_to(context, x, y);
        cairo_stroke(context);
        if (labels_) {
            const std::wstring label = p.GetLabel(i);
            const cairo_text_extents_t e = MeasureText(context, label);
            SetSourceColour(context, kGraphBlack);
            ShowTextUpward(context, x + e.height / 2, y - (value >= 0 ? above : below), label);
        }
    }
    cairo_restore(context);
}

VTextGraph::VTextGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, int orientation,
                       int placement)
    : VGraphElement(std::move(provider), std::move(axes)), orientation_(orientation), placement_(placement)
{
}

void VTextGraph::Paint(cairo_t* context)
{
    if (!VisibleRange())
        return;
    const VAxes& a = *axes_;
    const VDataProvider& p = *provider_;
    // The clip flags are fixed here and are not taken from any description.
    a.GetArea()->Clip(context, VArea::ClipLeft | VArea::ClipWidth);
    SetSourceColour(context, kGraphBlack);
    SetFont(context, GetFontArial(), a.GetBaseFontSize());
    const bool pushApart = orientation_ == 1 && placement_ >= 4 && placement_ <= 7;
    const double gap = a.ToPixelsX(0.1);
    // Starting at the lowest double means the first label is never pushed.
    double previous = -std::numeric_limits<double>::max();
    for (uint64_t i = range_.front(); i <= range_.back(); ++i) {
        // The save and restore keep whatever DrawPlacedLabel changes on the context from carrying
        // over to the next label.
        cairo_save(context);
        const std::wstring label = p.GetLabel(i);
        const cairo_text_extents_t e = MeasureText(context, label);
        double x = a.ValueToX(p.GetX(i) + p.GetSizeX(i) / 2);
        const double y = a.ValueToY(p.GetY(i));
        if (pushApart) {
            // A vertical label takes up its height across the page. With the previous label at
            // 100, a height of 12 and a gap of 4, the next one starts at 116 or later, and the
            // chain carries on from the pushed x.
            x = std::max(previous + e.height + gap, x);
            previous = x;
        }
        DrawPlacedLabel(context, a, x, y, label, orientation_, placement_, 0.1);
        cairo_restore(context);
    }
    cairo_restore(context);
}

VWaySectionGraph::VWaySectionGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes,
                                   uint32_t lineColour, uint32_t fillColour, double width, bool labels,
                                   bool shortLabels)
    : VGraphElement(std::move(provider), std::move(axes)),
      lineColour_(lineColour),
      fillColour_(fillColour),
      width_(width),
      labels_(labels),
      shortLabels_(shortLabels)
{
}

void VWaySectionGraph::Paint(cairo_t* context)
{
    const VAxes& a = *axes_;
    const VDataProvider& p = *provider_;
    const double W = a.GetArea()->GetWidth(), H = a.GetArea()->GetHeight();
    a.GetArea()->Clip(context, VArea::ClipAll);
    const uint64_t count = p.GetCount();
    // Every point is visited, not only the visible range.
    for (uint64_t i = 0; i < count; ++i) {
        const double x1 = a.ValueToX(p.GetX(i)), x2 = a.ValueToX(p.GetX(i) + p.GetSizeX(i));
        // Only a band lying wholly left of 0 or wholly right of W is skipped; one that just
        // touches an edge is drawn.
        if (std::max(x1, x2) < 0 || std::min(x1, x2) > W)
            continue;
        cairo_rectangle(context, x1, 0, x2 - x1, H);
        SetSourceColour(context, fillColour_);
        cairo_fill_preserve(context);
        // The line width is set after the fill because the fill does not use it.
        SetLineWidth(context, a.ToPixelsX(width_ / 10));
        SetSourceColour(context, lineColour_);
        cairo_stroke(context);
        if (!labels_)
            continue;
        SetSourceColour(context, kGraphBlack);
        SetFont(context, GetFontArial(), a.GetBaseFontSize());
        const std::wstring label = p.GetLabel(i);
        const cairo_text_extents_t e = MeasureText(context, label);
        // The label room is the visible part of the band. For x1 = -30, x2 = 50 and W = 200, that
        // is 0..50, so 50 pixels.
        const double L = std::max(0.0, x1), R = std::min(W, x2);
        const double room = std::fabs(R - L);
        // Without short labels on, the full label is written even when it is wider than the room.
        if (shortLabels_ && e.width > room) {
            const std::wstring shortLabel = p.GetShortLabel(i);
            if (shortLabel.empty())
                continue;
            const cairo_text_extents_t s = MeasureText(context, shortLabel);
            if (s.width > room)
                continue;
            // Baseline at half the area's height plus half the text height, so the text sits
            // roughly in the middle.
            cairo_move_to(context, (R + L - s.width) / 2, s.height / 2 + H / 2);
            ShowText(context, shortLabel);
        } else {
            cairo_move_to(context, (R + L - e.width) / 2, e.height / 2 + H / 2);
            ShowText(context, label);
        }
    }
    cairo_restore(context);
}

VXLineGraph::VXLineGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes,
                         const std::pair<double, double>& dash, const uint32_t& colour, double width, int clip)
    : VGraphElement(std::move(provider), std::move(axes)), dash_(dash), colour_(colour), width_(width), clip_(clip)
{
}

void VXLineGraph::Paint(cairo_t* context)
{
    if (provider_->GetCount() == 0 || !VisibleRange())
        return;
    const VAxes& a = *axes_;
    const VDataProvider& p = *provider_;
    const double H = a.GetArea()->GetHeight();
    // ClipAll is used whatever clip_ holds.
    a.GetArea()->Clip(context, VArea::ClipAll);
    cairo_new_path(context);
    for (uint64_t i = range_.front(); i <= range_.back(); ++i) {
        const double x = a.ValueToX(p.GetX(i));
        SetSourceColour(context, colour_);
        SetLineWidth(context, a.ToPixelsX(width_ / 10));
        // The dash lengths are stored in millimetres, like the width.
        SetDash(context, a.ToPixelsX(dash_.first / 10), a.ToPixelsX(dash_.second / 10));
        cairo_move_to(context, x, 0);
        cairo_line_to(context, x, H);
        cairo_stroke(context);
        cairo_save(context);
        SetFont(context, GetFontArial(), a.GetBaseFontSize());
        // The label keeps the line's colour, since nothing sets another colour before it is
        // written.
        ShowTextUpward(context, x - a.ToPixelsX(0.1), H - a.ToPixelsX(0.1), p.GetLabel(i));
        cairo_restore(context);
    }
    cairo_restore(context);
}

VXMarkGraph::VXMarkGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, uint32_t colour,
                         uint32_t flaggedColour, double width, double length, int position, bool labels)
    : VGraphElement(std::move(provider), std::move(axes)),
      colour_(colour),
      flaggedColour_(flaggedColour),
      width_(width),
      length_(length),
      position_(position),
      labels_(labels)
{
}

void VXMarkGraph::Paint(cairo_t* context)
{
    if (provider_->GetCount() == 0 || !VisibleRange())
        return;
    const VAxes& a = *axes_;
    const VDataProvider& p = *provider_;
    const double H = a.GetArea()->GetHeight();
    a.GetArea()->Clip(context, VArea::ClipLeft | VArea::ClipWidth);
    cairo_new_path(context);
    for (uint64_t i = range_.front(); i <= range_.back(); ++i) {
        const double x = a.ValueToX(p.GetX(i));
        SetSourceColour(context, p.GetFlags(i) != 0 ? flaggedColour_ : colour_);
        SetLineWidth(context, a.ToPixelsX(width_ / 10));
        const double l = a.ToPixelsX(length_ / 10);
        // The default, position 2, runs from the bottom edge up l pixels. With H = 300 and l = 20
        // the mark runs from 300 to 280.
        double from = H, to = H - l;
        switch (position_) {
        case 1: from = l, to = 0; break;
        case 3: from = 0, to = -l; break;
        case 4: from = H, to = H + l; break;
        default: break;
        }
        cairo_move_to(context, x, from);
        cairo_line_to(context, x, to);
        cairo_stroke(context);
        if (labels_) {
            SetSourceColour(context, colour_);
            SetFont(context, GetFontArialBold(), a.GetBaseFontSize());
            const std::wstring label = p.GetLabel(i);
            const cairo_text_extents_t e = MeasureText(context, label);
            // The label's baseline is at `to`, the far end of the mark; in the example above, row
            // 280.
            cairo_move_to(context, x - e.width / 2, to);
            ShowText(context, label);
        }
    }
    cairo_restore(context);
}

VConstantLineYElement::VConstantLineYElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes,
                                             const std::pair<double, double>& dash, uint32_t lineColour,
                                             uint32_t fillColour, double width, int clip, int labelMode)
    : VGraphElement(std::move(provider), std::move(axes)),
      dash_(dash),
      lineColour_(lineColour),
      fillColour_(fillColour),
      width_(width),
      clip_(clip),
      labelMode_(labelMode)
{
}

std::optional<VConstantLineYElement::SideLabel> VConstantLineYElement::PlaceSideLabel(cairo_t* context) const
{
    // Besides other label modes and lines whose label is left out, a provider with no points has
    // no point 0 to label.
    if ((labelMode_ != 1 && labelMode_ != 2) || labelLeftOut_ || provider_->GetCount() == 0)
        return std::nullopt;
    const VAxes& a = *axes_;
    const double value = provider_->GetY(0);
    const double minY = a.GetMinY(), maxY = a.GetMaxY();
    // minY may be larger than maxY, so both ends are ordered before the value is compared.
    if (value < std::min(minY, maxY) || value > std::max(minY, maxY))
        return std::nullopt;
    SideLabel label;
    label.text = provider_->GetLabel(0);
    if (label.text.empty())
        return std::nullopt;
    // This sets the font on the caller's context; GetLabelBox undoes that with its save and
    // restore, and Paint with its own restore.
    SetFont(context, GetFontArial(), a.GetBaseFontSize());
    label.extents = MeasureText(context, label.text);
    const double gap = a.ToPixelsX(0.1) + labelShift_;
    // In mode 1 the label ends the gap left of the area's edge at 0; in mode 2 it starts the gap
    // past the width. A 40-pixel label with a gap of 4 starts at -44.
    label.x = labelMode_ == 1 ? -label.extents.width - gap : a.GetArea()->GetWidth() + gap;
    // Half the text height below the line's row puts the baseline so that the text sits around the
    // line.
    label.y = a.ValueToY(value) + label.extents.height / 2;
    return label;
}

std::optional<VLabelBox> VConstantLineYElement::GetLabelBox(cairo_t* context) const
{
    cairo_save(context);
    const std::optional<SideLabel> label = PlaceSideLabel(context);
    cairo_restore(context);
    if (!label)
        return std::nullopt;
    const VArea& area = *axes_->GetArea();
    const cairo_text_extents_t& e = label->extents;
    VLabelBox box;
    // Adding the area's position turns the label into page pixels, so labels of different areas
    // can be compared; the bearings give the ink rather than the pen position.
    box.left = area.GetLeft() + label->x + e.x_bearing;
    box.top = area.GetTop() + label->y + e.y_bearing;
    box.right = box.left + e.width;
    box.bottom = box.top + e.height;
    return box;
}

void VConstantLineYElement::Paint(cairo_t* context)
{
    // Point 0 is the line; a provider without it has nothing to show.
    if (provider_->GetCount() == 0)
        return;
    const VAxes& a = *axes_;
    const VDataProvider& p = *provider_;
    const double W = a.GetArea()->GetWidth();
    const double value = p.GetY(0);
    const double y = a.ValueToY(value);
    a.GetArea()->Clip(context, clip_);
    SetLineWidth(context, a.ToPixelsX(width_ / 10));
    // The dash goes through ToPixelsY, unlike the width just above.
    SetDash(context, a.ToPixelsY(dash_.first / 10), a.ToPixelsY(dash_.second / 10));
    SetSourceColour(context, lineColour_);
    cairo_move_to(context, 0, y);
    cairo_line_to(context, W, y);
    cairo_stroke(context);
    cairo_restore(context);

    // The side label is drawn in a second Clip with flags 0 because it lies wholly outside the
    // area, left or right of it.
    if (labelMode_ == 1 || labelMode_ == 2) {
        a.GetArea()->Clip(context, 0);
        if (const std::optional<SideLabel> label = PlaceSideLabel(context)) {
            cairo_move_to(context, label->x, label->y);
            ShowText(context, label->text);
        }
        cairo_restore(context);
    } else if (labelMode_ == 4) {
        a.GetArea()->Clip(context, clip_);
        SetFont(context, GetFontArial(), a.GetBaseFontSize());
        const std::wstring label = p.GetLabel(0);
        const cairo_text_extents_t e = MeasureText(context, label);
        const double dx = a.ToPixelsX(0.1), dy = a.ToPixelsY(0.1);
        // The tag is 1 mm taller than the text, half a millimetre above it and half below, centred
        // on the line.
        const double top = y - dy / 2 - e.height / 2, bottom = y + dy / 2 + e.height / 2;
        // The tag reaches from 1 mm left of the text to 1 mm right of it, and it ends 1 mm inside
        // the area's right edge.
        cairo_move_to(context, W - 3 * dx - e.width, top);
        cairo_line_to(context, W - dx, top);
        cairo_line_to(context, W - dx, bottom);
        cairo_line_to(context, W - 3 * dx - e.width, bottom);
        cairo_close_path(context);
        SetSourceColour(context, fillColour_);
        cairo_fill_preserve(context);
        SetLineWidth(context, a.ToPixelsX(width_ / 10));
        SetSourceColour(context, lineColour_);
        cairo_stroke(context);
        cairo_move_to(context, W - 2 * dx - e.width, y + e.height / 2);
        ShowText(context, label);
        cairo_restore(context);
    }
}

void PlaceConstantLineLabels(const std::vector<std::shared_ptr<VConstantLineYElement>>& lines, double gap,
                             double reach)
{
    // A 1x1 surface is enough, since the context is only used to measure text.
    const VCairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1));
    const VCairoContextPtr context(cairo_create(surface.get()));
    PrepareContext(context.get());
    std::vector<VLabelBox> placed;
    for (const auto& line : lines) {
        // Clearing the last placement first matters: a label left out before would otherwise give
        // no box at all.
        line->SetLabelShift(0);
        line->SetLabelLeftOut(false);
        std::optional<VLabelBox> box = line->GetLabelBox(context.get());
        if (!box)
            continue;
        const bool right = line->GetLabelMode() == 2;
        // The box's edge nearest the area, taken before any move; the reach is measured from it.
        const double edge = right ? box->left : box->right;
        double shift = 0;
        // Each move goes past a placed label, so there are at most as many
        // moves as labels placed.
        bool free = false;
        // A pass either finds no placed box to meet and stops, or moves past one. If the passes
        // run out while the label still meets a box, it stays not free.
        for (size_t moves = 0; moves <= placed.size(); ++moves) {
            const auto met = std::find_if(placed.begin(), placed.end(),
                                          [&](const VLabelBox& other) { return box->Meets(other, gap); });
            if (met == placed.end()) {
                free = true;
                break;
            }
            // Twice the gap beside it, so that a label that stays where it
            // is stands clear of the one moved out.
            const double by = right ? met->right + 2 * gap - box->left : box->right - (met->left - 2 * gap);
            box->left += right ? by : -by;
            box->right += right ? by : -by;
            shift += by;
        }
        // The distance from the unmoved inner edge to the moved outer edge, so it includes the
        // label's own width.
        const double beyond = right ? box->right - edge : edge - box->left;
        // A label that never moved is never left out for its reach, however wide it is.
        if (!free || (shift > 0 && beyond > reach)) {
            line->SetLabelLeftOut(true);
            continue;
        }
        // The shift is in the same page pixels as the boxes, and PlaceSideLabel adds it to the
        // gap, away from the area.
        line->SetLabelShift(shift);
        // The moved box is what later labels must keep clear of, so lines given earlier take
        // precedence.
        placed.push_back(*box);
    }
}
