/*
 * Tests colour parsing from hexadecimal text, palettes split on semicolons, the default palette,
 * and painting with SetSourceColour.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "grlib/colour.h"
#include "grlib/testing/pixelprobe.h"

namespace colour_test {

TEST(ParseColour, ReadsHexadecimalTextsAndGivesZeroForOthers)
{
    // From the cases: leading whitespace and an optional 0x or 0X are skipped, and reading stops
    // at the first non-hex character. Text with a sign or without a hex digit gives 0. A value
    // past 32 bits clamps to 0xFFFFFFFF.
    const struct {
        std::wstring text;
        uint32_t colour;
    } cases[] = {
        {L"0x008000ff", 0x008000FFu},
        {L"008000ff", 0x008000FFu},
        {L"0X008000FF", 0x008000FFu},
        {L"  0x008000ff", 0x008000FFu},
        {L"\t0x3333ffff trailing", 0x3333FFFFu},
        {L"ff;", 0xFFu},
        {L"0x1", 0x1u},
        {L"aA", 0xAAu},
        {L"9fA0", 0x9FA0u},
        {L"\n\r\v\f0xff", 0xFFu},
        {L"zz", 0u},
        {L"", 0u},
        {L"0x", 0u},
        {L"0xzz", 0u},
        {L"-1", 0u},
        {L"0x1ffffffff", 0xFFFFFFFFu},
        {L"ffffffff", 0xFFFFFFFFu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseColour(c.text), c.colour) << std::string(c.text.begin(), c.text.end());
}

TEST(ParseColour, ComponentsComeFromTheirBytes)
{
    // Red is the top byte and alpha the lowest, as in 0xRRGGBBAA.
    const uint32_t c = ParseColour(L"0x11223344");
    EXPECT_EQ(GetRed(c), 0x11u);
    EXPECT_EQ(GetGreen(c), 0x22u);
    EXPECT_EQ(GetBlue(c), 0x33u);
    EXPECT_EQ(GetAlpha(c), 0x44u);
}

TEST(ParsePalette, SkipsEmptyPiecesAndKeepsUnreadableOnesAsZero)
{
    // Empty pieces between semicolons are dropped. The index starts at 0 and the current colour at
    // opaque black.
    const VColourPalette p = ParsePalette(L"0x3333ffff;;0x008000ff");
    EXPECT_EQ(p.colours, (std::vector<uint32_t>{0x3333FFFFu, 0x008000FFu}));
    EXPECT_EQ(p.index, 0u);
    EXPECT_EQ(p.colour, 0x000000FFu);

    // An unreadable piece still takes its place as 0, so later colours keep their positions.
    EXPECT_EQ(ParsePalette(L"0x3333ffff;zz;0xff").colours, (std::vector<uint32_t>{0x3333FFFFu, 0u, 0xFFu}));
    EXPECT_TRUE(ParsePalette(L"").colours.empty());
    EXPECT_TRUE(ParsePalette(L";;;").colours.empty());
}

TEST(GetDefaultPalette, HoldsTheTenColoursInOrder)
{
    EXPECT_EQ(GetDefaultPalette().colours,
              (std::vector<uint32_t>{0x3333ffffu, 0x008000ffu, 0x993366ffu, 0xffcc33ffu, 0x999900ffu, 0x3399ccffu,
                                     0xff00ffffu, 0x339933ffu, 0x33ffffffu, 0x000000ffu}));
}

TEST(SetSourceColour, PaintsTheComponentsAndHonoursAlpha)
{
    testing_support::ImageCanvas canvas(4, 4);
    SetSourceColour(canvas.context(), 0x3399CCFFu);
    cairo_paint(canvas.context());
    // ImageCanvas is 24-bit, so the probe reads alpha 0xFF. The grey 0x80 comes back exactly, so
    // components pass through without loss.
    EXPECT_EQ(canvas.Probe(1, 1), 0x3399CCFFu);
    SetSourceColour(canvas.context(), 0x808080FFu);
    cairo_paint(canvas.context());
    EXPECT_EQ(canvas.Probe(1, 1), 0x808080FFu);
    // Fully transparent paint leaves the page.
    SetSourceColour(canvas.context(), 0xFF000000u);
    cairo_paint(canvas.context());
    EXPECT_EQ(canvas.Probe(1, 1), 0x808080FFu);
}

}  // namespace colour_test
