/*
 * Reads single pixels of cairo surfaces and RGB images as 0xRRGGBBAA, so tests can compare colours
 * as one number. Also provides a white 24-bit canvas to draw on.
 */
#include "grlib/testing/pixelprobe.h"

namespace testing_support {

uint32_t ProbePixel(cairo_surface_t* image, int x, int y)
{
    // Flushing makes pending drawing visible in the raw data before it is read.
    cairo_surface_flush(image);
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    const unsigned char* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
    // Cairo keeps each pixel as a native 32-bit word, so the shifts pick the components whatever
    // the byte order. For 24-bit RGB the top byte is unused and alpha stays 0xFF.
    const uint32_t word = reinterpret_cast<const uint32_t*>(row)[x];
    uint32_t r = (word >> 16) & 0xFF, g = (word >> 8) & 0xFF, b = word & 0xFF, a = 0xFF;
    if (cairo_image_surface_get_format(image) == CAIRO_FORMAT_ARGB32) {
        a = word >> 24;
        if (a != 0 && a != 0xFF) {
            // ARGB components are premultiplied, and dividing with rounding restores them: r 64 at
            // alpha 128 gives (16320 + 64) / 128 = 128. Alpha 0 is left as read, so there is no
            // division by zero.
            r = (r * 255 + a / 2) / a;
            g = (g * 255 + a / 2) / a;
            b = (b * 255 + a / 2) / a;
        }
    }
    return (r << 24) | (g << 16) | (b << 8) | a;
}

uint32_t ProbePixel(const VRGBImage& image, int64_t x, int64_t y)
{
    if (!image.IsValid() || x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight())
        return 0;
    // Three bytes per pixel, red first, with rows packed back to back.
    const uint8_t* p = image.GetData() + (y * image.GetWidth() + x) * 3;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | 0xFF;
}

ImageCanvas::ImageCanvas(int width, int height)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)), context_(cairo_create(surface_))
{
    cairo_set_source_rgb(context_, 1, 1, 1);
    cairo_paint(context_);
}

ImageCanvas::~ImageCanvas()
{
    // The context is destroyed before the surface it draws on.
    cairo_destroy(context_);
    cairo_surface_destroy(surface_);
}

}  // namespace testing_support
