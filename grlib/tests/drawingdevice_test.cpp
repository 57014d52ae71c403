/*
 * Tests the unit conversions of VDrawingDevice and the cairo helpers SetDash, SetLineWidth,
 * PrepareContext and the status functions, each on a small testing_support::ImageCanvas. Dash
 * patterns and line widths are read back with cairo's own getters, so the tests check what reaches
 * the context rather than what a helper keeps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <cairo.h>

#include "grlib/cairocontext.h"
#include "grlib/drawingdevice.h"
#include "grlib/testing/pixelprobe.h"

namespace drawingdevice_test {

TEST(VDrawingDevice, ConvertsCentimetresAtNinetySixDotsPerInch)
{
    VDrawingDevice d;
    // The default is 96 dpi expressed in pixels per centimetre: 96 / 2.54 = 37.795.
    EXPECT_DOUBLE_EQ(d.xResolution, 37.79527559055118);
    EXPECT_DOUBLE_EQ(d.zoom, 100.0);
    // 29.7 × 37.795 = 1122.52 pixels, and ToCmX turns that back into 29.7.
    EXPECT_DOUBLE_EQ(d.ToPixelsX(29.7), 1122.51968503937);
    EXPECT_DOUBLE_EQ(d.ToCmX(d.ToPixelsX(29.7)), 29.7);
    EXPECT_DOUBLE_EQ(d.ToPixelsY(21.0), 793.7007874015748);
    // The base font size is a quarter of yResolution: 37.795 / 4 = 9.449, and at 300 dpi 118.11 /
    // 4 = 29.53.
    EXPECT_DOUBLE_EQ(d.GetBaseFontSize(), 9.448818897637794);
    d.yResolution = 300 / 2.54;
    EXPECT_DOUBLE_EQ(d.GetBaseFontSize(), 29.52755905511811);
    d.xResolution = 0;
    // A zero resolution is not refused; the division gives infinity.
    EXPECT_TRUE(std::isinf(d.ToCmX(1)));
}

std::vector<double> Dashes(cairo_t* cr)
{
    // The dash count sizes the buffer, so a solid line gives an empty vector.
    std::vector<double> d(static_cast<size_t>(cairo_get_dash_count(cr)));
    double offset = -1;
    cairo_get_dash(cr, d.data(), &offset);
    return d;
}

TEST(SetDash, BothZeroIsSolidOtherwiseEachAtLeastOne)
{
    testing_support::ImageCanvas canvas(2, 2);
    cairo_t* cr = canvas.context();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double on, off;
        std::vector<double> dashes;
    } cases[] = {
        {0.5, 3, {1, 3}},
        {0, 0, {}},
        {2.5, 0, {2.5, 1}},
        {0, 0.5, {1, 1}},
        {nan, 4, {1, 4}},
    };
    // By the cases, 0 and 0 makes the line solid, and any other on or off value below 1, NaN
    // included, is raised to 1: 0.5 and 3 gives 1 and 3.
    for (const auto& c : cases) {
        // Setting 7 and 7 first means each case starts from a dash, so a solid case has to clear
        // it.
        SetDash(cr, 7, 7);
        SetDash(cr, c.on, c.off);
        EXPECT_EQ(Dashes(cr), c.dashes) << c.on << " " << c.off;
        // No case, NaN included, leaves the context in an error state.
        EXPECT_TRUE(CheckCairoStatus(cr));
    }
}

TEST(SetLineWidth, NeverBelowOnePixel)
{
    testing_support::ImageCanvas canvas(2, 2);
    cairo_t* cr = canvas.context();
    const struct {
        double width, set;
    } cases[] = {{0.2, 1}, {1, 1}, {2.5, 2.5}, {-3, 1}, {std::numeric_limits<double>::quiet_NaN(), 1}};
    for (const auto& c : cases) {
        SetLineWidth(cr, c.width);
        // Widths below 1, negative ones and NaN all become 1; 2.5 is kept as given.
        EXPECT_EQ(cairo_get_line_width(cr), c.set) << c.width;
    }
}

TEST(PrepareContext, TurnsAntialiasingOffForShapesAndText)
{
    testing_support::ImageCanvas canvas(2, 2);
    cairo_t* cr = canvas.context();
    PrepareContext(cr);
    EXPECT_EQ(cairo_get_antialias(cr), CAIRO_ANTIALIAS_NONE);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_get_font_options(cr, options);
    EXPECT_EQ(cairo_font_options_get_antialias(options), CAIRO_ANTIALIAS_NONE);
    cairo_font_options_destroy(options);

    // A half-covered pixel is either painted or not.
    SetLineWidth(cr, 1);
    cairo_set_source_rgb(cr, 0, 0, 0);
    // The square from 0.5 to 1.5 covers a quarter of each of the four pixels, which antialiasing
    // would paint in an in-between shade.
    cairo_rectangle(cr, 0.5, 0.5, 1, 1);
    cairo_fill(cr);
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y) {
            const uint32_t p = canvas.Probe(x, y);
            EXPECT_TRUE(p == 0x000000FFu || p == 0xFFFFFFFFu) << std::hex << p;
        }
}

TEST(CheckCairoStatus, GivesCairosStatusText)
{
    testing_support::ImageCanvas canvas(2, 2);
    cairo_t* cr = canvas.context();
    EXPECT_TRUE(CheckCairoStatus(cr));
    EXPECT_TRUE(CheckCairoStatus(canvas.surface()));
    EXPECT_EQ(GetCairoStatusText(cr), L"no error has occurred");
    cairo_restore(cr);  // one restore too many
    EXPECT_FALSE(CheckCairoStatus(cr));
    EXPECT_EQ(GetCairoStatusText(cr), L"cairo_restore() without matching cairo_save()");
    try {
        // Only the last part of the path is kept: grlib/x.cpp shows as x.cpp.
        ThrowCairoError(cairo_status(cr), "grlib/x.cpp", 12);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "cairo_restore() without matching cairo_save() x.cpp:12");
    }
}

}  // namespace drawingdevice_test
