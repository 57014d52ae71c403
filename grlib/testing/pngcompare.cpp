/*
 * Test assertions on images: pixel-by-pixel comparison of surfaces, the same for PNG files read
 * through cairo, a size read from the header alone, and comparison with golden images in the
 * source tree that can be rewritten on request. Every pixel comparison goes through ProbePixel, so
 * surfaces of different formats compare by their unpremultiplied colours.
 */
#include "grlib/testing/pngcompare.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "baselib/testing/sourcedir.h"
#include "grlib/testing/pixelprobe.h"

namespace testing_support {

namespace {

// Lets unique_ptr release cairo surfaces, so every return path of PngFilesEqual frees both.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

std::string Hex(uint32_t colour)
{
    char text[16];
    // Eight hex digits after the 0x prefix fit the 16-byte buffer with room for the terminator.
    std::snprintf(text, sizeof text, "0x%08x", colour);
    return text;
}

}  // namespace

::testing::AssertionResult ImagesEqual(cairo_surface_t* expected, cairo_surface_t* actual)
{
    const int w1 = cairo_image_surface_get_width(expected), h1 = cairo_image_surface_get_height(expected);
    const int w2 = cairo_image_surface_get_width(actual), h2 = cairo_image_surface_get_height(actual);
    // Sizes are checked first, because the pixel loop reads both images using the expected image's
    // size.
    if (w1 != w2 || h1 != h2)
        return ::testing::AssertionFailure() << "size " << w2 << " x " << h2 << ", expected " << w1 << " x " << h1;
    // The scan goes row by row and stops at the first difference, so the message names the
    // top-most, then left-most, differing pixel.
    for (int y = 0; y < h1; ++y)
        for (int x = 0; x < w1; ++x) {
            const uint32_t a = ProbePixel(expected, x, y), b = ProbePixel(actual, x, y);
            if (a != b)
                return ::testing::AssertionFailure()
                       << "first differing pixel (" << x << ", " << y << "): " << Hex(b) << ", expected " << Hex(a);
        }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PngFilesEqual(const std::string& expectedPath, const std::string& actualPath)
{
    SurfacePtr expected(cairo_image_surface_create_from_png(expectedPath.c_str()));
    SurfacePtr actual(cairo_image_surface_create_from_png(actualPath.c_str()));
    // Cairo returns an error surface rather than null when a file cannot be read, so the status is
    // checked. When both files fail, the expected file is reported.
    for (auto* s : {expected.get(), actual.get()})
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
            return ::testing::AssertionFailure() << (s == expected.get() ? expectedPath : actualPath) << ": "
                                                 << cairo_status_to_string(cairo_surface_status(s));
    return ImagesEqual(expected.get(), actual.get());
}

bool ReadPngSize(const std::string& path, uint32_t& width, uint32_t& height)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    // A file shorter than 24 bytes fails here.
    if (!in.read(reinterpret_cast<char*>(header), sizeof header))
        return false;
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The signature takes bytes 0 to 7 and the first chunk's length bytes 8 to 11. The chunk's
    // type, bytes 12 to 15, must be IHDR, whose data begins with width and height.
    if (!std::equal(signature, signature + 8, header) || std::string(header + 12, header + 16) != "IHDR")
        return false;
    // Big-endian, as PNG stores its integers.
    auto be32 = [&](int at) {
        return (uint32_t(header[at]) << 24) | (uint32_t(header[at + 1]) << 16) | (uint32_t(header[at + 2]) << 8) |
               uint32_t(header[at + 3]);
    };
    width = be32(16);
    height = be32(20);
    return true;
}

::testing::AssertionResult MatchesGolden(const std::string& actualPath, const std::string& goldenRelativePath)
{
    const std::filesystem::path golden = SourceRoot() / goldenRelativePath;
    // Only the exact value 1 switches to updating; any other value compares as usual.
    if (const char* update = std::getenv("MV_UPDATE_GOLDEN"); update != nullptr && std::string(update) == "1") {
        std::filesystem::create_directories(golden.parent_path());
        // The golden image is overwritten, and the assertion succeeds without comparing anything.
        std::filesystem::copy_file(actualPath, golden, std::filesystem::copy_options::overwrite_existing);
        return ::testing::AssertionSuccess() << "golden image replaced";
    }
    return PngFilesEqual(golden.string(), actualPath);
}

}  // namespace testing_support
