// The single-page outputs of a drawing: files, streams and the RGB image.
#include <bit>
#include <cmath>
#include <cstring>
#include <ostream>
#include <sstream>

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/strlib.h"
#include "grlib/cairocontext.h"
#include "grlib/cairoptr.h"
#include "grlib/drawing.h"
#include "grlib/pngwriter.h"

namespace {

void ThrowIfFailed(cairo_t* context, const char* file, int line)
{
    if (const cairo_status_t status = cairo_status(context); status != CAIRO_STATUS_SUCCESS)
        ThrowCairoError(status, file, line);
}

void ThrowIfFailed(cairo_surface_t* surface, const char* file, int line)
{
    if (const cairo_status_t status = cairo_surface_status(surface); status != CAIRO_STATUS_SUCCESS)
        ThrowCairoError(status, file, line);
}

// Paints the drawing once on a surface made for it, then finishes the
// surface, so that a file or stream that could not take the bytes is
// reported rather than left looking saved.
void PaintAndFinish(VDrawing& drawing, cairo_surface_t* surface)
{
    VCairoContextPtr context(cairo_create(surface));
    drawing.Paint(context.get());
    ThrowIfFailed(context.get(), __FILE__, __LINE__);
    context.reset();
    cairo_surface_finish(surface);
    ThrowIfFailed(surface, __FILE__, __LINE__);
}

cairo_status_t WriteToStream(void* closure, const unsigned char* data, unsigned int length)
{
    auto& stream = *static_cast<std::ostream*>(closure);
    stream.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
    return stream.fail() ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

// The whole output goes to a temporary file beside the name and is renamed
// into place: a full disk or a crash halfway leaves a file saved earlier
// under the name as it was, and no part of the new one.
void PutInPlace(const std::string& fileName, std::ostringstream&& output)
{
    if (!WriteFileReplacing(StringToWString(fileName), std::move(output).str()))
        ThrowCairoError(CAIRO_STATUS_WRITE_ERROR, __FILE__, __LINE__);
}

}  // namespace

void VDrawing::SaveSVG(const std::string& fileName)
{
    std::ostringstream output;
    VCairoSurfacePtr surface(cairo_svg_surface_create_for_stream(WriteToStream, &output, RoundPageSize(GetWidth()),
                                                                 RoundPageSize(GetHeight())));
    PaintAndFinish(*this, surface.get());
    PutInPlace(fileName, std::move(output));
}

void VDrawing::SavePDF(const std::string& fileName)
{
    std::ostringstream output;
    VCairoSurfacePtr surface(cairo_pdf_surface_create_for_stream(WriteToStream, &output, GetWidth(), GetHeight()));
    PaintAndFinish(*this, surface.get());
    PutInPlace(fileName, std::move(output));
}

void VDrawing::SavePNG(const std::string& fileName)
{
    cairo_surface_t* surface = ClearedReusedSurface();
    VCairoContextPtr context(cairo_create(surface));
    Paint(context.get());
    ThrowIfFailed(context.get(), __FILE__, __LINE__);
    ThrowIfFailed(surface, __FILE__, __LINE__);
    std::ostringstream output;
    if (const cairo_status_t status = WriteSurfacePNG(surface, output); status != CAIRO_STATUS_SUCCESS)
        ThrowCairoError(status, __FILE__, __LINE__);
    PutInPlace(fileName, std::move(output));
}

void VDrawing::SaveAs(const std::string& fileName, int type)
{
    switch (type) {
    case SaveTypeSVG:
        SaveSVG(fileName);
        break;
    case SaveTypePDF:
        SavePDF(fileName);
        break;
    case SaveTypePNG:
        SavePNG(fileName);
        break;
    default:
        break;
    }
}

void VDrawing::WritePNG(std::ostream& stream)
{
    VCairoSurfacePtr surface(cairo_image_surface_create(imageFormat_, RoundPageSize(GetWidth()), RoundPageSize(GetHeight())));
    VCairoContextPtr context(cairo_create(surface.get()));
    Paint(context.get());
    ThrowIfFailed(context.get(), __FILE__, __LINE__);
    ThrowIfFailed(surface.get(), __FILE__, __LINE__);
    if (const cairo_status_t status = WriteSurfacePNG(surface.get(), stream);
        status != CAIRO_STATUS_SUCCESS)
        ThrowCairoError(status, __FILE__, __LINE__);
}

void VDrawing::WriteSVG(std::ostream& stream)
{
    VCairoSurfacePtr surface(cairo_svg_surface_create_for_stream(WriteToStream, &stream, GetWidth(), GetHeight()));
    PaintAndFinish(*this, surface.get());
}

VCairoSurfacePtr VDrawing::RenderSurface()
{
    const int width = RoundPageSize(width_), height = RoundPageSize(height_);
    VCairoSurfacePtr surface(cairo_image_surface_create(imageFormat_, width, height));
    VCairoContextPtr context(cairo_create(surface.get()));
    PrepareContext(context.get());
    Paint(context.get());
    ThrowIfFailed(context.get(), __FILE__, __LINE__);
    cairo_surface_flush(surface.get());
    ThrowIfFailed(surface.get(), __FILE__, __LINE__);
    needsRepaint_ = false;
    return surface;
}

cairo_surface_t* VDrawing::ClearedReusedSurface()
{
    const int width = RoundPageSize(width_), height = RoundPageSize(height_);
    VCairoSurfacePtr& kept = *reusedRaster_;
    cairo_surface_t* surface = kept.get();
    if (surface == nullptr || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_image_surface_get_format(surface) != imageFormat_ || cairo_image_surface_get_width(surface) != width ||
        cairo_image_surface_get_height(surface) != height) {
        // Released first, so that a page never holds two rasters at once.
        kept.reset();
        kept.reset(cairo_image_surface_create(imageFormat_, width, height));
        surface = kept.get();
        ThrowIfFailed(surface, __FILE__, __LINE__);
    } else {
        // A new surface starts all zero; the reused one starts the same way.
        cairo_surface_flush(surface);
        std::memset(cairo_image_surface_get_data(surface), 0,
                    static_cast<size_t>(cairo_image_surface_get_stride(surface)) * static_cast<size_t>(height));
        cairo_surface_mark_dirty(surface);
    }
    return surface;
}

void VDrawing::ShareReusedSurface(const VDrawing& other)
{
    reusedRaster_ = other.reusedRaster_;
}

cairo_surface_t* VDrawing::RenderReusedSurface()
{
    cairo_surface_t* surface = ClearedReusedSurface();
    VCairoContextPtr context(cairo_create(surface));
    PrepareContext(context.get());
    Paint(context.get());
    ThrowIfFailed(context.get(), __FILE__, __LINE__);
    cairo_surface_flush(surface);
    ThrowIfFailed(surface, __FILE__, __LINE__);
    needsRepaint_ = false;
    return surface;
}

VRGBImage VDrawing::RenderImage()
{
    const VCairoSurfacePtr surface = RenderSurface();
    return ImageFromSurface(surface.get());
}

VRGBImage ImageFromSurface(cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    VRGBImage image = VRGBImage::ForOverwrite(width, height);
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    uint8_t* out = image.GetData();
    // cairo's words hold 0xXXRRGGBB in the machine's order. Four pixels make
    // three words of red, green, blue bytes, stored whole: a page is some
    // nine million pixels, and a store a byte cost three times as much.
    const auto rgb = [](uint32_t word) { return (word >> 16 & 0xFF) | (word & 0xFF00) | (word & 0xFF) << 16; };
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(pixels + static_cast<ptrdiff_t>(y) * stride);
        int x = 0;
        for (; std::endian::native == std::endian::little && x + 4 <= width; x += 4, out += 12) {
            const uint32_t a = rgb(row[x]), b = rgb(row[x + 1]), c = rgb(row[x + 2]), d = rgb(row[x + 3]);
            const uint32_t words[3] = {a | b << 24, b >> 8 | c << 16, c >> 16 | d << 8};
            std::memcpy(out, words, sizeof words);
        }
        for (; x < width; ++x, out += 3) {
            const uint32_t word = row[x];
            out[0] = static_cast<uint8_t>(word >> 16);
            out[1] = static_cast<uint8_t>(word >> 8);
            out[2] = static_cast<uint8_t>(word);
        }
    }
    return image;
}
