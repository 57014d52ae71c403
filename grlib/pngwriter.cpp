#include "grlib/pngwriter.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <png.h>
#include <zlib.h>

#include "baselib/encoding.h"
#include "baselib/strlib.h"

namespace {

using PngWriteFunction = cairo_status_t (*)(void* closure, const unsigned char* data, unsigned int length);

struct PngWriteState {
    PngWriteFunction write = nullptr;
    void* closure = nullptr;
    cairo_status_t status = CAIRO_STATUS_SUCCESS;
};

void PngWriteData(png_structp png, png_bytep data, size_t length)
{
    auto* state = static_cast<PngWriteState*>(png_get_io_ptr(png));
    if (state->status != CAIRO_STATUS_SUCCESS)
        return;
    // libpng hands over at most its buffer size, far below what unsigned int holds.
    state->status = state->write(state->closure, data, static_cast<unsigned int>(length));
    if (state->status != CAIRO_STATUS_SUCCESS)
        png_error(png, "write error");
}

void PngFlushData(png_structp /*png*/) {}

void PngRaiseError(png_structp png, png_const_charp /*message*/)
{
    png_longjmp(png, 1);
}

void PngIgnoreWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// The rows of an image as RGB bytes, asked in order from the first.
class VPngRows {
public:
    virtual ~VPngRows() = default;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual void Fill(int y, png_byte* out) = 0;
};

// cairo's words hold 0xXXRRGGBB in the machine's order.
inline void PutRGB(uint32_t word, png_byte* out)
{
    out[0] = static_cast<png_byte>(word >> 16);
    out[1] = static_cast<png_byte>(word >> 8);
    out[2] = static_cast<png_byte>(word);
}

// The surface's own rows.
class VSurfaceRows : public VPngRows {
public:
    explicit VSurfaceRows(cairo_surface_t* surface)
        : width_(cairo_image_surface_get_width(surface)),
          height_(cairo_image_surface_get_height(surface)),
          stride_(cairo_image_surface_get_stride(surface)),
          pixels_(cairo_image_surface_get_data(surface))
    {
    }
    int GetWidth() const override { return width_; }
    int GetHeight() const override { return height_; }
    void Fill(int y, png_byte* out) override
    {
        const auto* words = reinterpret_cast<const uint32_t*>(pixels_ + static_cast<ptrdiff_t>(y) * stride_);
        for (int x = 0; x < width_; ++x, out += 3)
            PutRGB(words[x], out);
    }

private:
    int width_, height_, stride_;
    const unsigned char* pixels_;
};

// The rows of the surface turned a quarter clockwise: row r is the source's
// column r read from the bottom up. A band of rows is gathered at a time, so
// that each source row is read a cache line at a time rather than a pixel.
class VTurnedRows : public VPngRows {
public:
    explicit VTurnedRows(cairo_surface_t* surface)
        : sourceWidth_(cairo_image_surface_get_width(surface)),
          sourceHeight_(cairo_image_surface_get_height(surface)),
          stride_(cairo_image_surface_get_stride(surface)),
          pixels_(cairo_image_surface_get_data(surface)),
          band_(static_cast<size_t>(kBand) * static_cast<size_t>(sourceHeight_) * 3)
    {
    }
    int GetWidth() const override { return sourceHeight_; }
    int GetHeight() const override { return sourceWidth_; }
    void Fill(int y, png_byte* out) override
    {
        const int first = y - y % kBand;
        if (first != bandFirst_)
            Gather(first);
        const size_t length = static_cast<size_t>(sourceHeight_) * 3;
        std::copy_n(band_.data() + static_cast<size_t>(y - first) * length, length, out);
    }

private:
    static constexpr int kBand = 32;
    void Gather(int first)
    {
        bandFirst_ = first;
        const int rows = std::min(kBand, sourceWidth_ - first);
        const size_t length = static_cast<size_t>(sourceHeight_) * 3;
        for (int y = 0; y < sourceHeight_; ++y) {
            const auto* words = reinterpret_cast<const uint32_t*>(pixels_ + static_cast<ptrdiff_t>(y) * stride_);
            const size_t at = static_cast<size_t>(sourceHeight_ - 1 - y) * 3;
            for (int k = 0; k < rows; ++k)
                PutRGB(words[first + k], band_.data() + static_cast<size_t>(k) * length + at);
        }
    }

    int sourceWidth_, sourceHeight_, stride_;
    const unsigned char* pixels_;
    std::vector<png_byte> band_;
    int bandFirst_ = -1;
};

// Nothing with a destructor is made between setjmp and the calls that may
// jump back to it: the rows, the row buffer and the state live in the
// caller.
cairo_status_t PngEncodeRGB(VPngRows& rows, PngWriteState& state, std::vector<png_byte>& row)
{
    const int width = rows.GetWidth();
    const int height = rows.GetHeight();
    if (width <= 0 || height <= 0)
        return CAIRO_STATUS_INVALID_SIZE;

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngRaiseError, PngIgnoreWarning);
    if (png == nullptr)
        return CAIRO_STATUS_NO_MEMORY;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return CAIRO_STATUS_NO_MEMORY;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return state.status != CAIRO_STATUS_SUCCESS ? state.status : CAIRO_STATUS_WRITE_ERROR;
    }
    png_set_write_fn(png, &state, PngWriteData, PngFlushData);
    png_set_compression_level(png, 1);
    // Sheets are long runs of white with thin lines: the row above predicts
    // a row best, and costs one subtraction a byte.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        rows.Fill(y, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return state.status;
}

cairo_status_t PngWrite(cairo_surface_t* surface, bool turned, PngWriteFunction write, void* closure)
{
    if (const cairo_status_t status = cairo_surface_status(surface); status != CAIRO_STATUS_SUCCESS)
        return status;
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_RGB24) {
        if (!turned)
            return cairo_surface_write_to_png_stream(surface, write, closure);
        const VCairoSurfacePtr copy = TurnSurfaceClockwise(surface);
        return cairo_surface_write_to_png_stream(copy.get(), write, closure);
    }
    cairo_surface_flush(surface);
    if (cairo_image_surface_get_data(surface) == nullptr)
        return CAIRO_STATUS_INVALID_SIZE;
    PngWriteState state{write, closure, CAIRO_STATUS_SUCCESS};
    if (turned) {
        VTurnedRows rows(surface);
        std::vector<png_byte> row(static_cast<size_t>(rows.GetWidth()) * 3);
        return PngEncodeRGB(rows, state, row);
    }
    VSurfaceRows rows(surface);
    std::vector<png_byte> row(static_cast<size_t>(rows.GetWidth()) * 3);
    return PngEncodeRGB(rows, state, row);
}

cairo_status_t PngToBytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t PngToStream(void* closure, const unsigned char* data, unsigned int length)
{
    auto& stream = *static_cast<std::ostream*>(closure);
    stream.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
    return stream.fail() ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

// Encoded whole first, then written beside the name and renamed into place:
// a full disk or a crash leaves a file written earlier under the name as it
// was, and never half a picture under it.
cairo_status_t WriteFilePNG(cairo_surface_t* surface, bool turned, const std::string& fileName)
{
    std::string bytes;
    if (const cairo_status_t status = PngWrite(surface, turned, PngToBytes, &bytes); status != CAIRO_STATUS_SUCCESS)
        return status;
    return WriteFileReplacing(StringToWString(fileName), bytes) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

cairo_status_t WriteSurfacePNG(cairo_surface_t* surface, const std::string& fileName)
{
    return WriteFilePNG(surface, false, fileName);
}

cairo_status_t WriteTurnedSurfacePNG(cairo_surface_t* surface, const std::string& fileName)
{
    return WriteFilePNG(surface, true, fileName);
}

cairo_status_t WriteSurfacePNG(cairo_surface_t* surface, std::ostream& stream)
{
    return PngWrite(surface, false, PngToStream, &stream);
}

VCairoSurfacePtr TurnSurfaceClockwise(cairo_surface_t* surface)
{
    VCairoSurfacePtr turned;
    TurnSurfaceClockwise(surface, turned);
    return turned;
}

cairo_surface_t* TurnSurfaceClockwise(cairo_surface_t* surface, VCairoSurfacePtr& turned)
{
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    if (!turned || cairo_surface_status(turned.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_image_surface_get_format(turned.get()) != CAIRO_FORMAT_RGB24 ||
        cairo_image_surface_get_width(turned.get()) != height || cairo_image_surface_get_height(turned.get()) != width)
    {
        turned.reset();
        turned.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, height, width));
    } else
        cairo_surface_flush(turned.get());
    if (cairo_surface_status(turned.get()) != CAIRO_STATUS_SUCCESS || pixels == nullptr)
        return turned.get();
    unsigned char* target = cairo_image_surface_get_data(turned.get());
    const int targetStride = cairo_image_surface_get_stride(turned.get());
    // In tiles, so that both the rows read and the columns written stay in
    // the cache: a whole column of a page touches a line per pixel.
    constexpr int tile = 64;
    for (int y0 = 0; y0 < height; y0 += tile)
        for (int x0 = 0; x0 < width; x0 += tile) {
            const int y1 = std::min(height, y0 + tile), x1 = std::min(width, x0 + tile);
            for (int y = y0; y < y1; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(pixels + static_cast<ptrdiff_t>(y) * stride);
                const int column = height - 1 - y;
                for (int x = x0; x < x1; ++x)
                    reinterpret_cast<uint32_t*>(target + static_cast<ptrdiff_t>(x) * targetStride)[column] = row[x];
            }
        }
    cairo_surface_mark_dirty(turned.get());
    return turned.get();
}
