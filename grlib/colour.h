#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <cairo.h>

// Colours are 0xRRGGBBAA: red in bits 24-31, green 16-23, blue 8-15, alpha
// (opacity) 0-7. Their text form is "0x" and eight hexadecimal digits.

constexpr uint32_t GetRed(uint32_t colour) { return (colour >> 24) & 0xFF; }
constexpr uint32_t GetGreen(uint32_t colour) { return (colour >> 16) & 0xFF; }
constexpr uint32_t GetBlue(uint32_t colour) { return (colour >> 8) & 0xFF; }
constexpr uint32_t GetAlpha(uint32_t colour) { return colour & 0xFF; }

// The cairo source becomes the colour, each component byte / 255.
void SetSourceColour(cairo_t* context, uint32_t colour);

// One hexadecimal number, leading blanks skipped, an optional "0x" or "0X"
// in front; a text that does not start with one gives 0. A number too large
// for 32 bits gives 0xFFFFFFFF.
uint32_t ParseColour(const std::wstring& text);

// Colours in order, with the index and colour its users step through; the
// three are copied and moved together.
struct VColourPalette {
    std::vector<uint32_t> colours;
    uint64_t index = 0;
    uint32_t colour = 0x000000ff;
};

// The pieces of the text between ";" (empty pieces skipped), each read as
// ParseColour reads it, so an unreadable piece gives 0.
VColourPalette ParsePalette(const std::wstring& text);
// The ten colours of "0x3333ffff;0x008000ff;0x993366ff;0xffcc33ff;0x999900ff;
// 0x3399ccff;0xff00ffff;0x339933ff;0x33ffffff;0x000000ff".
VColourPalette GetDefaultPalette();
