/*
 * Checks ReadPictureSize, which reads width and height from PNG and JPEG headers, and
 * CheckPicture, which returns an error text for pictures it will not decode. Hand-built headers
 * come from Png and Jpeg. Truncating them tests headers cut at each field, and other byte strings
 * test formats and markers that carry no size.
 */
#include <gtest/gtest.h>

#include <string>

#include "mv/core/picturesize.h"

namespace picturesize_test {

namespace {

std::string Big32(uint32_t v)
{
    // Big-endian, the byte order of PNG and JPEG header fields.
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string Big16(uint32_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }

std::string Png(uint32_t width, uint32_t height)
{
    // Signature, IHDR chunk of length 13, width, height, five one-byte fields and a zero CRC: 33
    // bytes in all. Cutting it at 23 loses the last byte of the height.
    return std::string("\x89PNG\r\n\x1a\n", 8) + Big32(13) + "IHDR" + Big32(width) + Big32(height) +
           std::string("\x08\x02\x00\x00\x00", 5) + Big32(0);
}

// Start of image, an APP0 segment, fill bytes, a restart marker and the
// frame header of the given marker.
std::string Jpeg(uint32_t width, uint32_t height, char sof = '\xC0')
{
    // The APP0 length 16 counts its own 2 bytes plus 14 of data. FF FF D0 is a fill byte followed
    // by a restart marker; both must be skipped before the frame marker. The frame header is
    // length 17, precision 8, height, width and component count. That makes 33 bytes, so dropping
    // 2 cuts into the width.
    return std::string("\xFF\xD8", 2) + std::string("\xFF\xE0", 2) + Big16(16) + std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14) +
           std::string("\xFF\xFF\xD0", 3) + std::string("\xFF", 1) + sof + Big16(17) + "\x08" + Big16(height) +
           Big16(width) + "\x03";
}

}  // namespace

TEST(PictureSizeTest, SizesOfPngAndJpegHeaders)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool read;
        uint32_t width;
        uint32_t height;
    };
    // For the C4 marker, the first 28 bytes end just after the precision byte, so the reader
    // cannot mistake a Huffman table for a frame. A segment length of 1 is below the 2 bytes the
    // length field itself takes.
    const Case cases[] = {
        {"png", Png(640, 480), true, 640, 480},
        {"png of 20000 x 20000", Png(20000, 20000), true, 20000, 20000},
        {"jpeg baseline", Jpeg(1280, 1024), true, 1280, 1024},
        {"jpeg progressive", Jpeg(300, 200, '\xC2'), true, 300, 200},
        {"jpeg Huffman table is no frame", Jpeg(300, 200, '\xC4').substr(0, 28), false, 0, 0},
        {"png cut inside IHDR", Png(640, 480).substr(0, 23), false, 0, 0},
        {"jpeg cut inside the frame header", Jpeg(640, 480).substr(0, Jpeg(640, 480).size() - 2), false, 0, 0},
        {"scan before any frame", std::string("\xFF\xD8\xFF\xDA\x00\x08", 6), false, 0, 0},
        {"png with another first chunk", std::string("\x89PNG\r\n\x1a\n", 8) + Big32(13) + "IDAT" + Big32(1) + Big32(1),
         false, 0, 0},
        {"bitmap", std::string("BM\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 26), false, 0, 0},
        {"empty", std::string(), false, 0, 0},
        {"segment length below 2", std::string("\xFF\xD8\xFF\xE0\x00\x01\xFF\xC0", 8), false, 0, 0},
    };
    for (const Case& c : cases) {
        const std::optional<VPictureSize> size = ReadPictureSize(c.bytes);
        ASSERT_EQ(size.has_value(), c.read) << c.name;
        if (size) {
            EXPECT_EQ(size->width, c.width) << c.name;
            EXPECT_EQ(size->height, c.height) << c.name;
        }
    }
    // A null buffer with a nonzero length yields no size.
    EXPECT_FALSE(ReadPictureSize(nullptr, 10));
}

TEST(PictureSizeTest, PicturesOverFortyMegapixelsAreNotDecoded)
{
    // 40 000 000 pixels exactly, and one row more.
    EXPECT_FALSE(CheckPicture(Png(8000, 5000)));
    // 8000 × 5001 is 40 008 000 pixels, one row over the limit. CheckPicture returns a text for
    // refused pictures and nothing for accepted ones.
    EXPECT_TRUE(CheckPicture(Png(8000, 5001)));
    EXPECT_TRUE(CheckPicture(Png(20000, 20000)));
    EXPECT_FALSE(CheckPicture(Jpeg(640, 480)));
    // A JPEG with zero width is refused.
    EXPECT_TRUE(CheckPicture(Jpeg(0, 480)));
    const std::optional<std::wstring> unknown = CheckPicture("GIF89a");
    ASSERT_TRUE(unknown);
    // The text for an unknown format mentions PNG.
    EXPECT_NE(unknown->find(L"PNG"), std::wstring::npos);
}

}  // namespace picturesize_test
