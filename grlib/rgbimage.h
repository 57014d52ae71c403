#pragma once

#include <cstdint>
#include <memory>

#include <cairo.h>

// Pixels in memory, row by row, each red, green, blue: what a drawing renders
// for the screen and the printer.
class VRGBImage {
public:
    VRGBImage() = default;
    // An image of that size, its bytes zero.
    VRGBImage(int64_t width, int64_t height);
    // An image of that size whose bytes the caller writes every one of: not
    // cleared first (a page is some 26 MB, cleared only to be overwritten).
    static VRGBImage ForOverwrite(int64_t width, int64_t height);
    VRGBImage(const VRGBImage& other);
    VRGBImage& operator=(const VRGBImage& other);
    // Takes the bytes; the source is left 0 × 0 without bytes.
    VRGBImage(VRGBImage&& other) noexcept;
    VRGBImage& operator=(VRGBImage&& other) noexcept;

    int64_t GetWidth() const { return width_; }
    int64_t GetHeight() const { return height_; }
    // width × height × 3 bytes; null when not valid.
    uint8_t* GetData() { return data_.get(); }
    const uint8_t* GetData() const { return data_.get(); }
    // True when the image holds its bytes.
    bool IsValid() const { return data_ != nullptr; }

private:
    int64_t width_ = 0;
    int64_t height_ = 0;
    std::unique_ptr<uint8_t[]> data_;
};

// The pixels of a 24-bit image surface as red, green, blue triples.
VRGBImage ImageFromSurface(cairo_surface_t* surface);
