#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "baselib/testing/tempdir.h"
#include "grlib/cairoptr.h"
#include "grlib/pngwriter.h"
#include "grlib/rgbimage.h"

namespace pngwriter_test {

uint32_t Pixel(cairo_surface_t* surface, int x, int y)
{
    const unsigned char* row = cairo_image_surface_get_data(surface) + static_cast<ptrdiff_t>(y) *
                                                                           cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFFu;
}

// Every byte value in every channel, an odd width so rows end off the word
// grid of the stride, and rows that repeat and rows that do not.
VCairoSurfacePtr Pattern(int width, int height)
{
    VCairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t r = (x * 7 + y) & 0xFF, g = (y < height / 2 ? 0xFF : (x ^ y) & 0xFF), b = (x * y) & 0xFF;
            reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride)[x] = (r << 16) | (g << 8) | b;
        }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

void ExpectSamePixels(cairo_surface_t* expected, cairo_surface_t* actual)
{
    ASSERT_EQ(cairo_surface_status(actual), CAIRO_STATUS_SUCCESS);
    const int width = cairo_image_surface_get_width(expected), height = cairo_image_surface_get_height(expected);
    ASSERT_EQ(cairo_image_surface_get_width(actual), width);
    ASSERT_EQ(cairo_image_surface_get_height(actual), height);
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            differing += Pixel(expected, x, y) != Pixel(actual, x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
}

TEST(WriteSurfacePNG, DecodesToThePixelsOfTheSurfaceByFileAndByStream)
{
    testing_support::TempDir dir;
    const VCairoSurfacePtr surface = Pattern(301, 67);
    ASSERT_EQ(WriteSurfacePNG(surface.get(), dir.file("page.png")), CAIRO_STATUS_SUCCESS);
    const VCairoSurfacePtr decoded(cairo_image_surface_create_from_png(dir.file("page.png").c_str()));
    ExpectSamePixels(surface.get(), decoded.get());
    // A 24-bit page stays an RGB file without alpha (colour type 2 in IHDR).
    std::ifstream file(dir.file("page.png"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(static_cast<int>(bytes[24]), 8);
    EXPECT_EQ(static_cast<int>(bytes[25]), 2);

    std::ostringstream stream;
    ASSERT_EQ(WriteSurfacePNG(surface.get(), stream), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(stream.str(), bytes);
}

TEST(WriteSurfacePNG, ReportsWhatCouldNotBeWritten)
{
    testing_support::TempDir dir;
    const VCairoSurfacePtr surface = Pattern(40, 30);
    EXPECT_EQ(WriteSurfacePNG(surface.get(), dir.file("missing/page.png")), CAIRO_STATUS_WRITE_ERROR);
    std::ostringstream stream;
    stream.setstate(std::ios::badbit);
    EXPECT_EQ(WriteSurfacePNG(surface.get(), stream), CAIRO_STATUS_WRITE_ERROR);
    // A surface already in error is its own answer.
    const VCairoSurfacePtr broken(cairo_image_surface_create(CAIRO_FORMAT_RGB24, -1, 5));
    EXPECT_EQ(WriteSurfacePNG(broken.get(), stream), cairo_surface_status(broken.get()));
}

TEST(TurnSurfaceClockwise, GivesWhatARotatedContextPaints)
{
    const int width = 153, height = 71;
    const auto paint = [](cairo_t* context) {
        cairo_set_antialias(context, CAIRO_ANTIALIAS_NONE);
        cairo_set_source_rgb(context, 1, 1, 1);
        cairo_paint(context);
        cairo_set_source_rgb(context, 1, 0, 0);
        cairo_rectangle(context, 0, 0, 5, 3);  // the top left corner
        cairo_fill(context);
        cairo_set_source_rgb(context, 0, 0, 1);
        cairo_rectangle(context, 140, 60, 13, 11);  // the bottom right corner
        cairo_fill(context);
        cairo_set_source_rgb(context, 0, 0.5, 0);
        cairo_rectangle(context, 10, 65, 120, 2);
        cairo_fill(context);
    };
    const VCairoSurfacePtr flat(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    VCairoContextPtr context(cairo_create(flat.get()));
    paint(context.get());
    const VCairoSurfacePtr upright(cairo_image_surface_create(CAIRO_FORMAT_RGB24, height, width));
    VCairoContextPtr rotated(cairo_create(upright.get()));
    cairo_translate(rotated.get(), height, 0);
    cairo_rotate(rotated.get(), 3.14159265358979323846 / 2);
    paint(rotated.get());
    cairo_surface_flush(flat.get());
    cairo_surface_flush(upright.get());

    const VCairoSurfacePtr turned = TurnSurfaceClockwise(flat.get());
    ExpectSamePixels(upright.get(), turned.get());
    EXPECT_EQ(Pixel(turned.get(), height - 1, 0), 0xFF0000u);
    EXPECT_EQ(Pixel(turned.get(), 0, width - 1), 0x0000FFu);

    // Every pixel of a page whose sides are no multiple of the copying tiles.
    const VCairoSurfacePtr pattern = Pattern(301, 67);
    const VCairoSurfacePtr turnedPattern = TurnSurfaceClockwise(pattern.get());
    int misplaced = 0;
    for (int y = 0; y < 67; ++y)
        for (int x = 0; x < 301; ++x)
            misplaced += Pixel(turnedPattern.get(), 66 - y, x) != Pixel(pattern.get(), x, y) ? 1 : 0;
    EXPECT_EQ(misplaced, 0);

    // A kept target is turned into again when its size fits and replaced
    // when it does not; nothing of the earlier page stays.
    VCairoSurfacePtr kept;
    cairo_surface_t* first = TurnSurfaceClockwise(flat.get(), kept);
    ExpectSamePixels(upright.get(), first);
    cairo_surface_t* other = TurnSurfaceClockwise(pattern.get(), kept);
    ExpectSamePixels(turnedPattern.get(), other);
    const VCairoSurfacePtr repainted(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    VCairoContextPtr again(cairo_create(repainted.get()));
    cairo_set_source_rgb(again.get(), 0, 1, 0);
    cairo_paint(again.get());
    cairo_surface_flush(repainted.get());
    TurnSurfaceClockwise(flat.get(), kept);
    cairo_surface_t* same = kept.get();
    EXPECT_EQ(TurnSurfaceClockwise(repainted.get(), kept), same);
    EXPECT_EQ(Pixel(same, 0, 0), 0x00FF00u);
    EXPECT_EQ(Pixel(same, height - 1, width - 1), 0x00FF00u);
}

// Every pixel, rows of 4 n + 0 to 3 pixels (the conversion goes four pixels
// at a time, then one by one).
TEST(ImageFromSurface, GivesRgbTriplesRowByRow)
{
    for (const int width : {7, 8, 301, 302}) {
        SCOPED_TRACE(width);
        const VCairoSurfacePtr surface = Pattern(width, 5);
        const VRGBImage image = ImageFromSurface(surface.get());
        ASSERT_EQ(image.GetWidth(), width);
        ASSERT_EQ(image.GetHeight(), 5);
        int differing = 0;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = image.GetData() + (static_cast<ptrdiff_t>(y) * width + x) * 3;
                differing += ((uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]) != Pixel(surface.get(), x, y);
            }
        EXPECT_EQ(differing, 0);
    }
}

// The turned file is the file of the turned page, though no turned page is
// made: sides that are no multiple of the bands it is gathered in.
TEST(WriteTurnedSurfacePNG, DecodesToThePageTurnedClockwise)
{
    testing_support::TempDir dir;
    const VCairoSurfacePtr pattern = Pattern(301, 67);
    ASSERT_EQ(WriteTurnedSurfacePNG(pattern.get(), dir.file("turned.png")), CAIRO_STATUS_SUCCESS);
    const VCairoSurfacePtr decoded(cairo_image_surface_create_from_png(dir.file("turned.png").c_str()));
    const VCairoSurfacePtr turned = TurnSurfaceClockwise(pattern.get());
    ExpectSamePixels(turned.get(), decoded.get());
    EXPECT_EQ(WriteTurnedSurfacePNG(pattern.get(), dir.file("missing/turned.png")), CAIRO_STATUS_WRITE_ERROR);
}

}  // namespace pngwriter_test
