#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include <cairo.h>

namespace testing_support {

// Two images equal pixel by pixel: the same size and every pixel's colour
// (0xRRGGBBAA as ProbePixel reads it) equal. A failure names the sizes or the
// first differing pixel, row by row, with both colours.
::testing::AssertionResult ImagesEqual(cairo_surface_t* expected, cairo_surface_t* actual);
// The same for two PNG files; a file cairo cannot read fails with its status.
::testing::AssertionResult PngFilesEqual(const std::string& expectedPath, const std::string& actualPath);

// Width and height from the header of a PNG file; false when the file does
// not begin like one.
bool ReadPngSize(const std::string& path, uint32_t& width, uint32_t& height);

// Compares a PNG file with a golden image kept in the source tree (path
// relative to the source root). With MV_UPDATE_GOLDEN=1 in the environment
// the file replaces the golden image instead, for a drawing that changed on
// purpose; look at it before committing.
::testing::AssertionResult MatchesGolden(const std::string& actualPath, const std::string& goldenRelativePath);

}  // namespace testing_support
