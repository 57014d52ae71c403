/*
 * Owns a width × height × 3 byte RGB buffer and implements its construction, deep copy and move.
 * The copy assignment builds a full copy first and then moves it in.
 */
#include "grlib/rgbimage.h"

#include <algorithm>
#include <utility>

// The trailing () value-initializes the array, so every byte starts at zero; the size is
// multiplied in int64_t before the cast.
VRGBImage::VRGBImage(int64_t width, int64_t height)
    : width_(width), height_(height), data_(new uint8_t[static_cast<size_t>(width * height * 3)]())
{
}

VRGBImage VRGBImage::ForOverwrite(int64_t width, int64_t height)
{
    VRGBImage image;
    image.width_ = width;
    image.height_ = height;
    // Without () the bytes are left uninitialized.
    image.data_.reset(new uint8_t[static_cast<size_t>(width * height * 3)]);
    return image;
}

VRGBImage::VRGBImage(const VRGBImage& other) : width_(other.width_), height_(other.height_)
{
    // A source with no bytes gives a copy that has its width and height but no bytes, so IsValid
    // stays false.
    if (other.data_) {
        const size_t n = static_cast<size_t>(width_ * height_ * 3);
        data_.reset(new uint8_t[n]);
        std::copy_n(other.data_.get(), n, data_.get());
    }
}

VRGBImage& VRGBImage::operator=(const VRGBImage& other)
{
    if (this != &other) {
        // Copying into a local first means a failed allocation throws before *this changes.
        VRGBImage copy(other);
        *this = std::move(copy);
    }
    return *this;
}

VRGBImage::VRGBImage(VRGBImage&& other) noexcept
    : width_(std::exchange(other.width_, 0)), height_(std::exchange(other.height_, 0)), data_(std::move(other.data_))
{
}

VRGBImage& VRGBImage::operator=(VRGBImage&& other) noexcept
{
    if (this != &other) {
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        data_ = std::move(other.data_);
    }
    return *this;
}
