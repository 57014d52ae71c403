/*
 * Reads the width and height a PNG or JPEG header claims, without decoding the picture, and turns
 * that into a reason to refuse it. ReadPictureSize tries PNG first and falls back to JPEG.
 * CheckPicture refuses bytes of neither format, a zero side, or more than kMaxPicturePixels.
 */
#include "mv/core/picturesize.h"

namespace {

// Big-endian reads of two and four bytes. Callers check beforehand that the bytes exist.
uint32_t Big16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }

uint32_t Big32(const uint8_t* p) { return Big16(p) << 16 | Big16(p + 2); }

std::optional<VPictureSize> ReadPng(const uint8_t* data, std::size_t size)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The signature, then the IHDR chunk: length 13, type, width, height.
    if (size < 24)
        return std::nullopt;
    for (int i = 0; i < 8; ++i)
        if (data[i] != signature[i])
            return std::nullopt;
    // The first chunk must be IHDR with length 13. Width and height are the 32-bit big-endian
    // words at offsets 16 and 20, which the size check of 24 covers.
    if (Big32(data + 8) != 13 || data[12] != 'I' || data[13] != 'H' || data[14] != 'D' || data[15] != 'R')
        return std::nullopt;
    VPictureSize result;
    result.width = Big32(data + 16);
    result.height = Big32(data + 20);
    result.png = true;
    return result;
}

bool IsStartOfFrame(uint8_t marker)
{
    // C0-CF but the Huffman table (C4), the JPEG extension (C8) and the
    // arithmetic conditioning (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<VPictureSize> ReadJpeg(const uint8_t* data, std::size_t size)
{
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return std::nullopt;
    std::size_t pos = 2;
    // Each pass expects a marker byte, skips fill bytes, and reads the marker. It then skips a
    // marker with no segment, stops at a scan or end, reads a frame header, or steps over the
    // segment by its length.
    while (pos + 1 < size) {
        if (data[pos] != 0xFF)
            return std::nullopt;
        // Fill bytes before a marker.
        while (pos + 1 < size && data[pos + 1] == 0xFF)
            ++pos;
        if (pos + 1 >= size)
            return std::nullopt;
        const uint8_t marker = data[pos + 1];
        pos += 2;
        // Markers without a segment.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue;
        // The scan or the end before any frame header.
        if (marker == 0xDA || marker == 0xD9 || pos + 2 > size)
            return std::nullopt;
        // The length counts its own two bytes, so a value under 2 could not move pos forward and
        // is refused.
        const std::size_t length = Big16(data + pos);
        if (length < 2)
            return std::nullopt;
        if (IsStartOfFrame(marker)) {
            // Length, precision, height, width.
            if (length < 7 || pos + 7 > size)
                return std::nullopt;
            VPictureSize result;
            // The frame header holds one precision byte after the length, then height before
            // width, 16 bits each, at offsets 3 and 5. The check pos + 7 keeps both reads inside
            // the bytes.
            result.height = Big16(data + pos + 3);
            result.width = Big16(data + pos + 5);
            return result;
        }
        pos += length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<VPictureSize> ReadPictureSize(const uint8_t* data, std::size_t size)
{
    if (!data)
        return std::nullopt;
    if (std::optional<VPictureSize> png = ReadPng(data, size))
        return png;
    return ReadJpeg(data, size);
}

std::optional<VPictureSize> ReadPictureSize(const std::string& bytes)
{
    // The string's chars are read as unsigned bytes so that comparisons with the marker and
    // signature values hold.
    return ReadPictureSize(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::optional<std::wstring> CheckPicture(const std::string& bytes)
{
    const std::optional<VPictureSize> size = ReadPictureSize(bytes);
    if (!size)
        return std::wstring(L"Изображение не распознано (ни PNG, ни JPEG): ") + std::to_wstring(bytes.size()) +
               L" байт";
    // Pixels() multiplies in 64 bits, so two 32-bit sides cannot overflow. For example, 70000 x
    // 70000 gives 4,900,000,000, above the 40,000,000 limit, and the picture is refused.
    if (size->Pixels() > kMaxPicturePixels || size->width == 0 || size->height == 0)
        return L"Изображение отклонено: заявлен размер " + std::to_wstring(size->width) + L" x " +
               std::to_wstring(size->height);
    return std::nullopt;
}
