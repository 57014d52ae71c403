#pragma once

// A text placed around a point by one of eight placements, horizontal or
// turned to read upward (orientation 1).

#include <optional>
#include <string>

#include <cairo.h>

#include "grlib/axes.h"

// Where a label starts. For orientation 1 the text is then turned by -π/2
// about that point. Placements: 0 above the point, 1 below it, 2 left of it,
// 3 right of it, 4 inside the bottom edge of the area, 5 below that edge,
// 6 above the top edge, 7 inside the top edge. w and h are the text's
// measured width and height, dx and dy the gap in pixels, areaHeight the
// height of the area. No start for another placement.
struct VLabelStart {
    double x = 0;
    double y = 0;
};
std::optional<VLabelStart> GetPlacedLabelStart(int orientation, int placement, double x, double y, double w,
                                               double h, double dx, double dy, double areaHeight);

// Draws the text at its start (the current point for a placement outside
// 0-7), turned for orientation 1, in the context's font and colour. The gap
// is in centimetres, turned into pixels by the axes. The turn stays on the
// context: the caller saves and restores the state around the call.
void DrawPlacedLabel(cairo_t* context, const VAxes& axes, double x, double y, const std::wstring& text,
                     int orientation, int placement, double gap);
