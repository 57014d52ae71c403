#pragma once

#include <cstdint>

#include <cairo.h>

namespace testing_support {

// The smallest box holding every pixel of a region that is not white, in
// pixel coordinates, both ends included; found is false when the region is
// all white. Tests use it to find where a text or a line landed.
struct InkBox {
    bool found = false;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
// The region from (x0, y0) to (x1, y1), ends included, cut to the image.
InkBox FindInk(cairo_surface_t* image, int x0, int y0, int x1, int y1);
// The same for the pixels of one colour (0xRRGGBBAA as ProbePixel reads it).
InkBox FindColour(cairo_surface_t* image, uint32_t colour, int x0, int y0, int x1, int y1);

}  // namespace testing_support
