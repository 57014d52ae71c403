/*
 * Checks ImagesEqual on small canvases: two blank ones match, and a mismatch gives a message
 * naming either both sizes or the first differing pixel with its actual and expected values.
 */
#include <gtest/gtest.h>

#include <string>

#include "grlib/testing/pixelprobe.h"
#include "grlib/testing/pngcompare.h"

namespace pngcompare_test {

TEST(ImagesEqual, NamesTheSizesOrTheFirstDifferingPixel)
{
    testing_support::ImageCanvas a(4, 3), b(4, 3), c(3, 4);
    EXPECT_TRUE(testing_support::ImagesEqual(a.surface(), b.surface()));
    cairo_set_source_rgb(b.context(), 1, 0, 0);
    cairo_rectangle(b.context(), 2, 1, 2, 2);
    cairo_fill(b.context());
    const auto differ = testing_support::ImagesEqual(a.surface(), b.surface());
    EXPECT_FALSE(differ);
    // The scan meets (2, 1) first, the top left corner of the red square.
    EXPECT_EQ(std::string(differ.message()), "first differing pixel (2, 1): 0xff0000ff, expected 0xffffffff");
    const auto size = testing_support::ImagesEqual(a.surface(), c.surface());
    EXPECT_EQ(std::string(size.message()), "size 3 x 4, expected 4 x 3");
}

}  // namespace pngcompare_test
