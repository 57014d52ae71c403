/*
 * Works out where a label starts from one of eight placement codes and draws it there, horizontal
 * or turned to read upward. Placements 0 to 3 are relative to the point, while 4 to 7 use the
 * area's top (0) or bottom (its height) instead of y.
 */
#include "grlib/placedlabel.h"

#include <cmath>

#include "grlib/elementfonts.h"
#include "grlib/fontface.h"

std::optional<VLabelStart> GetPlacedLabelStart(int orientation, int placement, double x, double y, double w,
                                               double h, double dx, double dy, double areaHeight)
{
    const double H = areaHeight;
    // Turned text runs upward from its start, so its width lies along y and its height along x,
    // which is why w and h swap roles here.
    if (orientation == 1) {
        switch (placement) {
        case 0: return VLabelStart{x + h / 2, y - dy};
        case 1: return VLabelStart{x + h / 2, y + dy + w};
        case 2: return VLabelStart{x - dx, y + w / 2};
        case 3: return VLabelStart{x + dx + h, y + w / 2};
        case 4: return VLabelStart{x + h / 2, H - dy};
        case 5: return VLabelStart{x + h / 2, H + w + dy};
        case 6: return VLabelStart{x + h / 2, -dy};
        case 7: return VLabelStart{x + h / 2, dy + w};
        default: return std::nullopt;
        }
    }
    switch (placement) {
    // E.g. x 100, w 40 and dy 5 give a start of (80, y - 5): the text is centred over the point
    // with its baseline dy above it.
    case 0: return VLabelStart{x - w / 2, y - dy};
    case 1: return VLabelStart{x - w / 2, y + dy + h};
    case 2: return VLabelStart{x - w - dx, y + h / 2};
    case 3: return VLabelStart{x + dx, y + h / 2};
    case 4: return VLabelStart{x - w / 2, H - dy};
    case 5: return VLabelStart{x - w / 2, H + dy + h};
    case 6: return VLabelStart{x - w / 2, -dy};
    case 7: return VLabelStart{x - w / 2, dy + h};
    default: return std::nullopt;
    }
}

void DrawPlacedLabel(cairo_t* context, const VAxes& axes, double x, double y, const std::wstring& text,
                     int orientation, int placement, double gap)
{
    // The text is measured first so that the start can centre or offset it by its extents.
    const cairo_text_extents_t e = MeasureText(context, text);
    // The gap is converted separately for x and y because the axes scale the two directions on
    // their own.
    const auto start = GetPlacedLabelStart(orientation, placement, x, y, e.width, e.height, axes.ToPixelsX(gap),
                                           axes.ToPixelsY(gap), axes.GetArea()->GetHeight());
    if (start)
        cairo_move_to(context, start->x, start->y);
    // The turn comes after the move, so it happens about the start point.
    if (orientation == 1)
        cairo_rotate(context, -M_PI / 2);
    ShowText(context, text);
}
