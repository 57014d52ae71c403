#pragma once

#include <cstdint>

#include <cairo.h>

#include "grlib/rgbimage.h"

namespace testing_support {

// The colour 0xRRGGBBAA of pixel (x, y) of an image surface (flushed first):
// alpha 0xFF for 24-bit RGB, the components unpremultiplied for ARGB. A
// pixel outside the image gives 0.
uint32_t ProbePixel(cairo_surface_t* image, int x, int y);
// 0xRRGGBBFF of pixel (x, y) of an RGB image; 0 outside it.
uint32_t ProbePixel(const VRGBImage& image, int64_t x, int64_t y);

// An image surface of 24-bit RGB filled white, with its context, released
// together.
class ImageCanvas {
public:
    ImageCanvas(int width, int height);
    ~ImageCanvas();
    ImageCanvas(const ImageCanvas&) = delete;
    ImageCanvas& operator=(const ImageCanvas&) = delete;

    cairo_t* context() const { return context_; }
    cairo_surface_t* surface() const { return surface_; }
    uint32_t Probe(int x, int y) const { return ProbePixel(surface_, x, y); }

private:
    cairo_surface_t* surface_;
    cairo_t* context_;
};

}  // namespace testing_support
