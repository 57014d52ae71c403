/*
 * Works out grid line positions for each axis from the axes' visible range and scale, then paints
 * them with cairo. WalkGridLinesX walks multiples of the step outward from 0 in both directions.
 * WalkGridLinesY rounds both ends of the range to the step and steps between them. Both return
 * plain structs; the elements call the walk on every paint and stroke what comes back. Nothing is
 * cached, so a change to the axes shows on the next paint.
 */
#include "grlib/gridlines.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "baselib/exception.h"
#include "grlib/cairocontext.h"
#include "grlib/colour.h"
#include "grlib/elementfonts.h"
#include "grlib/fontface.h"

namespace {

// Every label is drawn in this colour, while the lines use their own literal colours.
constexpr uint32_t kGridBlack = 0x000000FF;
// More lines than any page can show: a guard, never reached by a sane axes.
constexpr double kMostLines = 100000;

// snprintf cuts off any output longer than 63 characters. The bytes are then widened one by one
// into a wide string.
std::wstring FormatValue(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

// For example, a span of 25 gives one decimal, while a span of exactly 10 still gives two.
const char* LabelFormat(double span)
{
    return span > 10 ? "%0.1f" : "%0.2f";
}

// The step for a visible span of s values; 0 when there is no usable one.
double Step(double scale, double spanCm)
{
    // The scale is value units per centimetre of paper. With a scale of 2, a span of 5 cm gives a
    // step of 2 and a span of 1.5 cm gives a step of 1. A result that is NaN, infinite, zero or
    // negative becomes 0, which both walks read as no grid.
    const double step = spanCm > 2 ? scale : scale / 2;
    return std::isfinite(step) && step > 0 ? step : 0;
}

// A label drawn at the current point, turned by the angle about it.
void ShowTurned(cairo_t* context, const std::wstring& text, double angle)
{
    // The save and restore keep the rotation from leaking into the coordinates of later paths.
    cairo_save(context);
    cairo_rotate(context, angle);
    ShowText(context, text);
    cairo_restore(context);
}

}  // namespace

VGridLinesX WalkGridLinesX(const VAxes& axes)
{
    VGridLinesX grid;
    const double minX = axes.GetMinX(), maxX = axes.GetMaxX();
    if (!std::isfinite(minX) || !std::isfinite(maxX))
        return grid;
    const double span = std::fabs(maxX - minX);
    const double step = Step(axes.GetScaleX(), axes.SpanToCmX(span));
    // The negated form also rejects a quotient that overflows to infinity. For example, a span of
    // 1000 with a step of 1 allows 1000 lines and passes.
    if (step == 0 || !(span / step < kMostLines))
        return grid;
    grid.step = step;
    const double w = axes.GetArea()->GetWidth();
    const double z = axes.ValueToX(0);
    // The zero line is recorded separately here, so the right and left walks below start one step
    // away from 0.
    if (0 < z && z < w) {
        grid.zero = true;
        grid.zeroPixel = z;
        grid.zeroLabel = FormatValue("%0.0f", 0.0);
    }
    const char* format = LabelFormat(span);
    // Pixels are tested strictly, so a multiple landing exactly on either edge of the area is
    // dropped.
    auto keep = [&](std::vector<VGridLine>& lines, double x) {
        const double p = axes.ValueToX(x);
        if (0 < p && p < w)
            lines.push_back({p, x, FormatValue(format, x)});
    };
    // Right of 0: step, 2 step, ... below the maximum. Multiples below the
    // minimum land left of the area and are not kept, so the first one
    // looked at may lie a step short of it.
    // Where the values are too large for the step to tell them apart, the
    // multiples stop growing: the walk ends there.
    const double firstRight = std::max(1.0, std::floor(minX / step));
    double previous = -std::numeric_limits<double>::infinity();
    for (double i = 0; i < kMostLines; ++i) {
        const double x = (firstRight + i) * step;
        if (!(x < maxX) || x == previous)
            break;
        keep(grid.right, x);
        previous = x;
    }
    // This mirrors the right walk: with a maximum of 10 and a step of 1, floor(-10) is raised to
    // 1, so the left walk starts at -1 × step and counts outward.
    const double firstLeft = std::max(1.0, std::floor(-maxX / step));
    previous = std::numeric_limits<double>::infinity();
    for (double i = 0; i < kMostLines; ++i) {
        const double x = -(firstLeft + i) * step;
        if (!(x > minX) || x == previous)
            break;
        keep(grid.left, x);
        previous = x;
    }
    return grid;
}

VGridLinesY WalkGridLinesY(const VAxes& axes)
{
    VGridLinesY grid;
    const double minY = axes.GetMinY(), maxY = axes.GetMaxY();
    if (!std::isfinite(minY) || !std::isfinite(maxY))
        return grid;
    const double span = std::fabs(maxY - minY);
    const double step = Step(axes.GetScaleY(), axes.SpanToCmY(span));
    if (step == 0 || !(span / step < kMostLines))
        return grid;
    grid.step = step;
    const double h = axes.GetArea()->GetHeight();
    const double z = axes.ValueToY(0);
    if (0 < z && z < h) {
        grid.zero = true;
        grid.zeroPixel = z;
        grid.zeroLabel = FormatValue("%0.0f", 0.0);
    }
    const char* format = LabelFormat(span);
    // RoundToStep of both ends: the nearest multiples, walked as k × step so
    // the last one is met exactly.
    const double first = std::floor(minY / step + 0.5);
    const double last = std::floor(maxY / step + 0.5);
    // The second test catches a first multiple so large that adding 1 leaves it unchanged; without
    // it, ++k would never advance and the loop would not end.
    if (!(last - first < kMostLines) || first + 1 == first)
        return grid;
    for (double k = first; k <= last; ++k) {
        const double y = k * step;
        // Because k is a whole number, only k = 0 falls within half a step of 0 and is skipped,
        // leaving that spot to the zero line.
        if (!(y < -step / 2 || y > step / 2))
            continue;
        const double p = axes.ValueToY(y);
        // Unlike the x walk, both area edges are accepted here.
        if (0 <= p && p <= h)
            grid.lines.push_back({p, y, FormatValue(format, y)});
    }
    return grid;
}

VGridLinesXElement::VGridLinesXElement(std::shared_ptr<VAxes> axes, bool labels)
    : axes_(std::move(axes)), labels_(labels)
{
    // Paint dereferences axes_ without a check, so a null axes is refused at construction.
    if (!axes_)
        throw MakeNullPointerError(__FILE__, __LINE__);
}

void VGridLinesXElement::Paint(cairo_t* context)
{
    const VGridLinesX grid = WalkGridLinesX(*axes_);
    if (grid.step == 0)
        return;
    const VAxes& a = *axes_;
    const double h = a.GetArea()->GetHeight();
    a.GetArea()->Clip(context, VArea::ClipLeft | VArea::ClipWidth);
    SetLineWidth(context, a.ToPixelsY(0.02));
    SetFont(context, GetFontArial(), a.GetBaseFontSize());
    SetDash(context, a.ToPixelsX(0.25), a.ToPixelsX(0.25));
    if (grid.zero) {
        SetSourceColour(context, 0x00000064);
        cairo_move_to(context, grid.zeroPixel, 1);
        cairo_line_to(context, grid.zeroPixel, h - 2);
        cairo_stroke(context);
        if (labels_) {
            SetSourceColour(context, kGridBlack);
            // The zero label sits 2 pixels below the area, while the other labels sit 1 mm below
            // it.
            cairo_move_to(context, grid.zeroPixel, h + 2);
            ShowTurned(context, grid.zeroLabel, M_PI / 2);
        }
    }
    SetDash(context, a.ToPixelsX(0.5), a.ToPixelsX(0.125));
    const double below = a.ToPixelsX(0.1);
    // Each group's lines accumulate in one path and are stroked once, so the colour set just
    // before the stroke applies to every line in the group. Labels take black at the moment they
    // are shown.
    for (const auto* lines : {&grid.right, &grid.left}) {
        for (const VGridLine& line : *lines) {
            cairo_move_to(context, line.pixel, 1);
            cairo_line_to(context, line.pixel, h - 2);
            if (labels_) {
                SetSourceColour(context, kGridBlack);
                cairo_move_to(context, line.pixel, h + below);
                ShowTurned(context, line.label, M_PI / 2);
            }
        }
        SetSourceColour(context, 0x00000032);
        cairo_stroke(context);
    }
    cairo_restore(context);
}

VGridLinesYElement::VGridLinesYElement(std::shared_ptr<VAxes> axes, bool labels, int labelSide)
    : axes_(std::move(axes)), labels_(labels), labelSide_(labelSide)
{
    if (!axes_)
        throw MakeNullPointerError(__FILE__, __LINE__);
}

void VGridLinesYElement::Paint(cairo_t* context)
{
    const VGridLinesY grid = WalkGridLinesY(*axes_);
    if (grid.step == 0)
        return;
    const VAxes& a = *axes_;
    const double w = a.GetArea()->GetWidth();
    const double gap = a.ToPixelsX(0.1);
    auto label = [&](double p, const std::wstring& text) {
        const cairo_text_extents_t e = MeasureText(context, text);
        SetSourceColour(context, kGridBlack);
        // With labelSide -1, the text's left edge is placed at -(gap + width), so its right edge
        // ends gap pixels left of the area. For example, a width of 20 and a gap of 4 put it at
        // -24. The baseline is moved down by half the text height so the label centres on its
        // line.
        cairo_move_to(context, labelSide_ == -1 ? -(gap + e.width) : w + gap, p + e.height / 2);
        ShowText(context, text);
    };
    // A clip flag of 0 is passed here, whereas the x element passes its left and width flags.
    a.GetArea()->Clip(context, 0);
    SetLineWidth(context, a.ToPixelsX(0.02));
    SetFont(context, GetFontArial(), a.GetBaseFontSize());
    SetDash(context, a.ToPixelsY(0.5), a.ToPixelsY(0.15));
    if (grid.zero) {
        SetSourceColour(context, 0x00000040);
        cairo_move_to(context, 1, grid.zeroPixel);
        cairo_line_to(context, w - 2, grid.zeroPixel);
        cairo_stroke(context);
        if (labels_)
            label(grid.zeroPixel, grid.zeroLabel);
    }
    // All lines share one path and a single stroke at the end, so they all take the colour set
    // after the loop.
    for (const VGridLine& line : grid.lines) {
        cairo_move_to(context, 1, line.pixel);
        cairo_line_to(context, w - 2, line.pixel);
        if (labels_)
            label(line.pixel, line.label);
    }
    SetSourceColour(context, 0x00000040);
    cairo_stroke(context);
    cairo_restore(context);
}
