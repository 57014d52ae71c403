/*
 * Finds bounding boxes of matching pixels in a region of an image surface, to locate what a
 * drawing put where. Both searches share one scan and differ only in the pixel test.
 */
#include "grlib/testing/inkbox.h"

#include <algorithm>

#include "grlib/testing/pixelprobe.h"

namespace testing_support {

namespace {

template <typename Take>
InkBox Find(cairo_surface_t* image, int x0, int y0, int x1, int y1, Take take)
{
    InkBox box;
    // The region is cut to the image; if nothing is left, the loops do not run and the box stays
    // not found.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, cairo_image_surface_get_width(image) - 1);
    y1 = std::min(y1, cairo_image_surface_get_height(image) - 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            if (!take(ProbePixel(image, x, y)))
                continue;
            // The first match sets all four sides at once, so the default zeros never enter the
            // min and max.
            if (!box.found) {
                box = {true, x, y, x, y};
                continue;
            }
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    return box;
}

}  // namespace

InkBox FindInk(cairo_surface_t* image, int x0, int y0, int x1, int y1)
{
    // Ink is any pixel that does not probe as opaque white.
    return Find(image, x0, y0, x1, y1, [](uint32_t c) { return c != 0xFFFFFFFF; });
}

InkBox FindColour(cairo_surface_t* image, uint32_t colour, int x0, int y0, int x1, int y1)
{
    return Find(image, x0, y0, x1, y1, [colour](uint32_t c) { return c == colour; });
}

}  // namespace testing_support
