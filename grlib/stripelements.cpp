/*
 * Paints the track strip's elements with cairo: switch, joint and tag symbols, extents of bridges,
 * tunnels and crossings, kilometre posts, deviation bars, marks along the bottom, status ticks and
 * segments. Most elements first ask VisibleRange() whether any row is visible, after which range_
 * holds the first and last visible index. They then enter the axes' area through AreaScope, set
 * width, colour and font, and draw each row from range_.front() to range_.back() from the
 * provider's x, size, flags and label. Positions go through ValueToX and ValueToY, and lengths
 * through Dx and Dy.
 */
#include "grlib/stripelements.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "grlib/area.h"
#include "grlib/cairocontext.h"
#include "grlib/colour.h"
#include "grlib/elementfonts.h"
#include "grlib/fontface.h"

namespace {

constexpr uint32_t kStripBlack = 0x000000FF;

// The axes' area entered with clip flags and left when the scope ends, on
// every path out of an element's painting.
class AreaScope {
public:
    // The clip is entered in the constructor and cairo_restore runs in the destructor. An early
    // return after the scope is made still restores the context.
    AreaScope(cairo_t* context, const VAxes& axes, int clip) : context_(context)
    {
        axes.GetArea()->Clip(context, clip);
    }
    ~AreaScope() { cairo_restore(context_); }
    AreaScope(const AreaScope&) = delete;
    AreaScope& operator=(const AreaScope&) = delete;

private:
    cairo_t* context_;
};

// Adds a segment to the path without stroking, so callers can stroke several segments at once.
void Line(cairo_t* context, double x1, double y1, double x2, double y2)
{
    cairo_move_to(context, x1, y1);
    cairo_line_to(context, x2, y2);
}

}  // namespace

template <class Setup, class Point>
void VStripElement::PaintVisible(cairo_t* context, int clip, Setup&& setup, Point&& point)
{
    // When no row is visible nothing is clipped or drawn. The range is inclusive at both ends.
    if (!VisibleRange())
        return;
    AreaScope scope(context, *axes_, clip);
    setup();
    for (uint64_t i = range_.front(); i <= range_.back(); ++i)
        point(i);
}

// ------------------------------------------------------------- symbols

template <class Point>
void VStripSymbolElement::PaintSymbols(cairo_t* context, Point&& point)
{
    // The setup runs once inside the clip, before any row, and sets the base-size Arial font that
    // the section labels use.
    PaintVisible(
        context, clip_,
        [&] {
            SetLineWidth(context, Dx(width_));
            SetSourceColour(context, colour_);
            SetFont(context, GetFontArial(), axes_->GetBaseFontSize());
        },
        point);
}

void VKVLPSwitchesElement::Paint(cairo_t* context)
{
    const VAxes& ax = *axes_;
    const VDataProvider& p = *provider_;
    PaintSymbols(context,
        [&](uint64_t i) {
            // b is the half-length of the stem, and a is the half-width of the tips and the
            // diamond. With y0 100 and b 20 the stem runs from 120 to 80.
            const double x = ax.ValueToX(p.GetX(i)), y0 = Y0(), a = Dx(0.5), b = Dy(2);
            const uint64_t flags = p.GetFlags(i);
            // The low 32 bits hold the SwitchCode value; the higher bits hold the p mark.
            const uint32_t code = static_cast<uint32_t>(flags);
            Line(context, x, y0 + b, x, y0 - b);
            // A diamond with half-diagonal a around the middle of the stem, closed back to its
            // start.
            if ((flags >> 32) != 0) {
                cairo_move_to(context, x - a, y0);
                cairo_line_to(context, x, y0 - a);
                cairo_line_to(context, x + a, y0);
                cairo_line_to(context, x, y0 + a);
                cairo_line_to(context, x - a, y0);
            }
            // A V at end y opening toward the middle line.
            const auto tip = [&](double y) {
                // inner lies b/2 back toward y0: for the upper end 80 with b 20, the arms end at
                // 90.
                const double inner = y < y0 ? y + b / 2 : y - b / 2;
                Line(context, x, y, x - a, inner);
                Line(context, x, y, x + a, inner);
            };
            const double upper = y0 - b, lower = y0 + b;
            // Codes 1 and 4 put the tip on top, 2 and 3 at the bottom. The other end gets a stroke
            // 3a sideways and b/2 further out, right for 1 and 3, left for 2 and 4. Code 0 gets
            // tips at both ends.
            switch (code) {
            case 1:
                tip(upper);
                Line(context, x, lower, x + 3 * a, y0 + 1.5 * b);
                break;
            case 2:
                tip(lower);
                Line(context, x, upper, x - 3 * a, y0 - 1.5 * b);
                break;
            case 3:
                tip(lower);
                Line(context, x, upper, x + 3 * a, y0 - 1.5 * b);
                break;
            case 4:
                tip(upper);
                Line(context, x, lower, x - 3 * a, y0 + 1.5 * b);
                break;
            default:
                tip(upper);
                tip(lower);
            }
            // One stroke per switch covers the stem, diamond, tips and side stroke.
            cairo_stroke(context);
        });
}

void VKVLPSwitchSectionsElement::Paint(cairo_t* context)
{
    const VAxes& ax = *axes_;
    const VDataProvider& p = *provider_;
    PaintSymbols(context,
        [&](uint64_t i) {
            const double x1 = ax.ValueToX(p.GetX(i)), x2 = ax.ValueToX(p.GetX(i) + p.GetSizeX(i));
            // Sorting l and r keeps the line and the label's centre right on a reversed axis.
            const double l = std::min(x1, x2), r = std::max(x1, x2), y0 = Y0();
            Line(context, l, y0, r, y0);
            cairo_stroke(context);
            const std::wstring label = p.GetLabel(i);
            const cairo_text_extents_t e = MeasureText(context, label);
            // The label is centred between l and r, with its baseline Dx(1) plus its own height
            // below the area's top.
            cairo_move_to(context, (l + r) / 2 - e.width / 2, Dx(1) + e.height);
            ShowText(context, label);
        });
}

void VKVLPInsulatedJointsElement::Paint(cairo_t* context)
{
    const VAxes& ax = *axes_;
    const VDataProvider& p = *provider_;
    PaintSymbols(context,
        [&](uint64_t i) {
            const double x = ax.ValueToX(p.GetX(i)), y0 = Y0();
            // t is the top of a stem that rises Dy(2) from Dy(0.6) above the middle. The crossbar
            // spans ±half with end ticks of ±tick.
            const double t = y0 - Dy(0.6) - Dy(2), half = Dy(1), tick = Dy(0.5);
            Line(context, x, y0 - Dy(0.6), x, t);
            Line(context, x + half, t, x - half, t);
            Line(context, x + half, t - tick, x + half, t + tick);
            Line(context, x - half, t - tick, x - half, t + tick);
            cairo_stroke(context);
        });
}

void VKVLPRFIDElement::Paint(cairo_t* context)
{
    const VAxes& ax = *axes_;
    const VDataProvider& p = *provider_;
    PaintSymbols(context,
        [&](uint64_t i) {
            // new_sub_path keeps cairo from joining the previous point to the arc's start; each
            // disc is filled on its own.
            cairo_new_sub_path(context);
            cairo_arc(context, ax.ValueToX(p.GetX(i)), Y0(), Dx(0.4), 0, 2 * M_PI);
            cairo_fill(context);
        });
}

// ------------------------------------------------------------- extents

template <class Shape>
void VStripExtentElement::PaintExtents(cairo_t* context, double width, Shape&& shape)
{
    const VAxes& ax = *axes_;
    const VDataProvider& p = *provider_;
    PaintVisible(
        context, VArea::ClipAll,
        [&] {
            SetLineWidth(context, Dx(width));
            SetSourceColour(context, colour_);
        },
        [&](uint64_t i) {
            // The ends are sorted before shape is called, so every shape can assume l ≤ r; each
            // extent is stroked separately.
            const double x1 = ax.ValueToX(p.GetX(i)), x2 = ax.ValueToX(p.GetX(i) + p.GetSizeX(i));
            shape(std::min(x1, x2), std::max(x1, x2), Y0());
            cairo_stroke(context);
        });
}

void VKVLPBridgeAreaElement::Paint(cairo_t* context)
{
    const double c = Dy(1.5);
    // Two parallel lines at ±Dy(1.5) in the thin width; the chamfered joint draws the same lines
    // at 0.4.
    PaintExtents(context, 0.2, [&](double l, double r, double y0) {
        Line(context, l, y0 + c, r, y0 + c);
        Line(context, l, y0 - c, r, y0 - c);
    });
}

void VKVLPChamferedJointElement::Paint(cairo_t* context)
{
    const double c = Dy(1.5);
    PaintExtents(context, 0.4, [&](double l, double r, double y0) {
        Line(context, l, y0 + c, r, y0 + c);
        Line(context, l, y0 - c, r, y0 - c);
    });
}

namespace {

// Two lines at y0 ± c whose ends turn by e, away from the middle line for a
// positive turn and toward it for a negative one.
void TurnedLines(cairo_t* context, double l, double r, double y0, double c, double e, double turn)
{
    // For side 1 with y0 0, c 15 and e 5, the line lies at 15. Its ends, set out e beyond l and r,
    // reach 20 for the bridge's turn 1 and 10 for the tunnel's turn -1.
    for (const double side : {1.0, -1.0}) {
        const double y = y0 + side * c, end = y + side * turn * e;
        cairo_move_to(context, l - e, end);
        cairo_line_to(context, l, y);
        cairo_line_to(context, r, y);
        cairo_line_to(context, r + e, end);
    }
}

}  // namespace

void VKVLPBridgeElement::Paint(cairo_t* context)
{
    const double c = Dy(1.5), e = Dy(0.5);
    PaintExtents(context, 0.4, [&](double l, double r, double y0) { TurnedLines(context, l, r, y0, c, e, 1); });
}

void VKVLPTunnelElement::Paint(cairo_t* context)
{
    const double c = Dy(1.5), e = Dy(0.5);
    PaintExtents(context, 0.2, [&](double l, double r, double y0) { TurnedLines(context, l, r, y0, c, e, -1); });
}

void VKVLPCrossingElement::Paint(cairo_t* context)
{
    const double c = Dy(1.5);
    PaintExtents(context, 0.2, [&](double l, double r, double y0) {
        Line(context, l, y0 + c, r, y0 + c);
        Line(context, l, y0, r, y0);
        Line(context, l, y0 - c, r, y0 - c);
        // The end verticals reach ±1.5c, past the outer lines.
        Line(context, l, y0 - 1.5 * c, l, y0 + 1.5 * c);
        Line(context, r, y0 - 1.5 * c, r, y0 + 1.5 * c);
    });
}

// ------------------------------------------------------------- posts

void VKVLPCoordinatesElement::Paint(cairo_t* context)
{
    const VAxes& ax = *axes_;
    const VDataProvider& p = *provider_;
    AreaScope scope(context, ax, VArea::ClipLeft | VArea::ClipWidth);
    // The scope and line width are set before the visibility check, so with no rows the scope only
    // restores.
    SetLineWidth(context, Dx(0.2));
    if (!VisibleRange())
        return;
    const double a = Dx(1), b = Dy(0.5), h = ax.GetAreaHeight();
    // Posts are thinned by scale. Kilometre posts need SpanToCmX(1000) above 1 and pickets need
    // SpanToCmX(100) above 0.5, so at SpanToCmX(1000) = 0.8 no kilometre post is drawn.
    const bool kilometres = ax.SpanToCmX(1000) > 1;
    const bool pickets = ax.SpanToCmX(100) > 0.5;
    const bool reversed = ax.IsReversedX();
    for (uint64_t i = range_.front(); i <= range_.back(); ++i) {
        const uint64_t flags = p.GetFlags(i);
        const int32_t code = static_cast<int32_t>(static_cast<uint32_t>(flags));
        // Codes 0, 1, 3 and 4 are kilometre posts and 2 is a picket. A picket also needs a bit
        // above the low 32 set, and any other code is skipped.
        const bool kilometre = code == 0 || code == 1 || code == 3 || code == 4;
        const bool picket = code == 2;
        if (!(kilometre && kilometres) && !(picket && pickets && (flags >> 32) != 0))
            continue;
        const double x = ax.ValueToX(p.GetX(i));
        SetSourceColour(context, kStripBlack);
        // The tick rises from the area's bottom h by Dx(3) for a kilometre and Dx(2) for a picket.
        Line(context, x, h, x, h - Dx(kilometre ? 3 : 2));
        cairo_stroke(context);
        SetFont(context, kilometre ? GetFontArialBold() : GetFontArial(), ax.GetBaseFontSize());
        const std::wstring label = p.GetLabel(i);
        const double w = MeasureText(context, label).width;
        // The label sits a past the tick. On a reversed axis it is shifted by its own width so
        // that it lies left of the tick.
        cairo_move_to(context, reversed ? x - w - a : x + a, h - b);
        ShowText(context, label);
    }
}

// ------------------------------------------------------------- deviations

void VKVLPOverstepElement::Paint(cairo_t* context)
{
    const VAxes& ax = *axes_;
    const VDataProvider& p = *provider_;
    // An empty provider returns before any clipping.
    if (p.GetCount() == 0)
        return;
    AreaScope scope(context, ax, clip_);
    if (!VisibleRange())
        return;
    cairo_new_path(context);
    SetLineWidth(context, Dx(width_));
    for (uint64_t i = range_.front(); i <= range_.back(); ++i) {
        double half = 0;
        // The size y, truncated, chooses the bar's half-height: degree 1 gives 0.2, 2 gives 0.5, 3
        // gives 1.0 and 4 gives 2.5. Anything else, including 0, is not drawn.
        switch (static_cast<int64_t>(p.GetSizeY(i))) {
        case 1: half = 0.2; break;
        case 2: half = 0.5; break;
        case 3: half = 1.0; break;
        case 4: half = 2.5; break;
        default: continue;
        }
        const double x1 = ax.ValueToX(p.GetX(i)), x2 = ax.ValueToX(p.GetX(i) + p.GetSizeX(i));
        // The bar is centred on the y of the axes' origin and is 2t high.
        const double yc = ax.ValueToY(ax.GetOriginY()), t = Dy(half);
        cairo_rectangle(context, x1, yc - t, x2 - x1, 2 * t);
        // With flags 0 the bar is filled in fillColour, kept by fill_preserve, and outlined in
        // lineColour. With any other flags only an outline is drawn, in fillColour.
        if (p.GetFlags(i) == 0) {
            SetSourceColour(context, fillColour_);
            cairo_fill_preserve(context);
            SetSourceColour(context, lineColour_);
        } else {
            SetSourceColour(context, fillColour_);
        }
        cairo_stroke(context);
    }
}

// ------------------------------------------------------------- marks

template <class Mark>
void VStripMarkElement::PaintMarks(cairo_t* context, bool fill, Mark&& mark)
{
    if (provider_->GetCount() == 0)
        return;
    PaintVisible(
        context, VArea::ClipAll,
        [&] {
            cairo_new_path(context);
            SetSourceColour(context, kStripBlack);
        },
        [&](uint64_t i) {
            // Each mark stands on a baseline Dy(1) above the area's bottom edge and is filled or
            // stroked as soon as it is drawn.
            mark(i, axes_->GetAreaHeight() - Dy(1));
            if (fill)
                cairo_fill(context);
            else
                cairo_stroke(context);
        });
}

void VKVLPAnpElement::Paint(cairo_t* context)
{
    PaintMarks(context, true, [&](uint64_t i, double yb) {
        // A filled pennant at the middle of the extent: up h, right h/2, then back to the base.
        const double xc = axes_->ValueToX(provider_->GetX(i) + provider_->GetSizeX(i) / 2), h = Dy(2);
        cairo_move_to(context, xc, yb);
        cairo_line_to(context, xc, yb - h);
        cairo_line_to(context, xc + h / 2, yb - h);
        cairo_line_to(context, xc, yb);
    });
}

void VKVLPPsiElement::Paint(cairo_t* context)
{
    PaintMarks(context, false, [&](uint64_t i, double yb) {
        // yc is g above the baseline; a vertical, two diagonals and a horizontal cross there with
        // reach g.
        const double x = axes_->ValueToX(provider_->GetX(i)), g = Dy(1), yc = yb - g;
        Line(context, x, yc - g, x, yc + g);
        Line(context, x - g, yc - g, x + g, yc + g);
        Line(context, x + g, yc - g, x - g, yc + g);
        Line(context, x - g, yc, x + g, yc);
    });
}

void VKVLPTapElement::Paint(cairo_t* context)
{
    PaintMarks(context, false, [&](uint64_t i, double yb) {
        const double x = axes_->ValueToX(provider_->GetX(i));
        // A chevron pointing along x: out Dy(1), then back to Dy(2) above the base.
        cairo_move_to(context, x, yb);
        cairo_line_to(context, x + Dy(1), yb - Dy(1));
        cairo_line_to(context, x, yb - Dy(2));
    });
}

void VKVLPOtvodWidthElement::Paint(cairo_t* context)
{
    PaintMarks(context, false, [&](uint64_t i, double yb) {
        const double x = axes_->ValueToX(provider_->GetX(i)), g = Dy(1);
        // A caret with its apex g above the baseline, 2g wide.
        cairo_move_to(context, x - g, yb);
        cairo_line_to(context, x, yb - g);
        cairo_line_to(context, x + g, yb);
    });
}

// ------------------------------------------------------------- status

namespace {

void StrokeTicks(cairo_t* context, double width)
{
    // The path the caller gathered is stroked in black with one call.
    SetLineWidth(context, width);
    SetSourceColour(context, kStripBlack);
    cairo_stroke(context);
}

}  // namespace

void VKVLPPassportStatusElement::Paint(cairo_t* context)
{
    const VAxes& ax = *axes_;
    const VDataProvider& p = *provider_;
    // Checked before the scope, so nothing is clipped when no row is visible.
    if (!VisibleRange())
        return;
    AreaScope scope(context, ax, clip_);
    cairo_new_path(context);
    for (uint64_t i = range_.front(); i <= range_.back(); ++i) {
        // Only rows with nonzero flags get a tick, running from the area's top 0 down Dy(0.6).
        if (p.GetFlags(i) == 0)
            continue;
        const double x = ax.ValueToX(p.GetX(i));
        Line(context, x, 0, x, Dy(0.6));
    }
    StrokeTicks(context, Dx(0.2));
}

void VKVLPSpalaStatusElement::Paint(cairo_t* context)
{
    const VAxes& ax = *axes_;
    const VDataProvider& p = *provider_;
    // Visibility is taken first, but the two rails at yc ± e across the area's width are drawn
    // even with no visible row.
    const bool visible = VisibleRange();
    AreaScope scope(context, ax, clip_);
    const double yc = Y0(), e = Dy(0.6), w = ax.GetArea()->GetWidth();
    cairo_new_path(context);
    Line(context, 0, yc + e, w, yc + e);
    Line(context, 0, yc - e, w, yc - e);
    cairo_stroke(context);
    if (!visible)
        return;
    const double s = Dx(0.5);
    for (uint64_t i = range_.front(); i <= range_.back(); ++i) {
        int ties = 0;
        // The tie count follows the flags: 0 gives 2, 1 or 3 give 3, 2 gives 1, anything else
        // gives none. Ties are spaced s apart, rightward from x.
        switch (p.GetFlags(i)) {
        case 0: ties = 2; break;
        case 1:
        case 3: ties = 3; break;
        case 2: ties = 1; break;
        default: ties = 0;
        }
        const double x = ax.ValueToX(p.GetX(i));
        for (int k = 0; k < ties; ++k)
            Line(context, x + k * s, yc + e, x + k * s, yc - e);
    }
    StrokeTicks(context, Dx(0.2));
}

void VKVLPThreadStatusElement::Paint(cairo_t* context)
{
    const VAxes& ax = *axes_;
    const VDataProvider& p = *provider_;
    if (!VisibleRange())
        return;
    AreaScope scope(context, ax, clip_);
    const double yc = Y0(), e = Dy(0.6);
    cairo_new_path(context);
    for (uint64_t i = range_.front(); i <= range_.back(); ++i) {
        // The low 32 bits are read as signed. -1 draws a tick from yc - e to yc - 2e, 1 draws one
        // from yc + e to yc + 2e, and other values draw nothing.
        const int32_t status = static_cast<int32_t>(static_cast<uint32_t>(p.GetFlags(i)));
        const double x = ax.ValueToX(p.GetX(i));
        if (status == -1)
            Line(context, x, yc - e, x, yc - 2 * e);
        else if (status == 1)
            Line(context, x, yc + e, x, yc + 2 * e);
    }
    StrokeTicks(context, Dx(0.2));
}

// ------------------------------------------------------------- segments

void VStripSegmentElement::PaintSegments(cairo_t* context, uint32_t colour)
{
    const VAxes& ax = *axes_;
    const VDataProvider& p = *provider_;
    AreaScope scope(context, ax, VArea::ClipLeft | VArea::ClipWidth);
    SetLineWidth(context, Dx(0.4));
    SetSourceColour(context, colour);
    if (!VisibleRange())
        return;
    for (uint64_t i = range_.front(); i <= range_.back(); ++i) {
        // Each segment sits at its own y from GetY, unlike the symbol elements, which use Y0.
        const double y = ax.ValueToY(p.GetY(i));
        // The segment runs from x to x plus size x and is stroked on its own.
        Line(context, ax.ValueToX(p.GetX(i)), y, ax.ValueToX(p.GetX(i) + p.GetSizeX(i)), y);
        cairo_stroke(context);
    }
}

void VKVLPSubgradeElement::Paint(cairo_t* context)
{
    // The two segment elements differ only in the colour they pass here.
    PaintSegments(context, 0x0000FF80);
}

void VKVLPWobElement::Paint(cairo_t* context)
{
    PaintSegments(context, 0x808080FF);
}
