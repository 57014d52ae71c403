#pragma once

// The size a camera picture claims, read from its header before anything
// decodes it: a picture comes from a server on the car's network, and an
// image decoder allocates whatever a header claims. PNG gives it in its
// IHDR chunk, JPEG in its first start-of-frame segment.
//
// Errors: none thrown; bytes that are neither give nothing, and nothing is
// read past the bytes given.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The largest picture the viewers decode.
inline constexpr uint64_t kMaxPicturePixels = 40'000'000;

struct VPictureSize {
    uint32_t width = 0;
    uint32_t height = 0;
    bool png = false;

    uint64_t Pixels() const { return static_cast<uint64_t>(width) * height; }
};

std::optional<VPictureSize> ReadPictureSize(const uint8_t* data, std::size_t size);
std::optional<VPictureSize> ReadPictureSize(const std::string& bytes);

// Nothing when the picture may be decoded; else the log line that says why
// not (not a PNG or JPEG picture, or over kMaxPicturePixels).
std::optional<std::wstring> CheckPicture(const std::string& bytes);
