/*
 * Tests CreateFontFace, SetFont, GetTextExtents and ShowText with cairo and FreeType fonts.
 * StyleFlags reads the FreeType face behind the scaled font a context picks, so weight is checked
 * on the face cairo really uses. Text is measured and shown on small ImageCanvas contexts.
 */
#include <gtest/gtest.h>

#include <string>

#include <cairo-ft.h>
#include <cairo.h>

#include "grlib/cairocontext.h"
#include "grlib/fontface.h"
#include "grlib/testing/pixelprobe.h"

namespace fontface_test {

// The FreeType style flags of the face as a context scales it.
long StyleFlags(cairo_font_face_t* face)
{
    testing_support::ImageCanvas canvas(2, 2);
    SetFont(canvas.context(), face, 12);
    cairo_scaled_font_t* scaled = cairo_get_scaled_font(canvas.context());
    // A scaled font from another backend has no FreeType face, which is reported as -1.
    if (cairo_scaled_font_get_type(scaled) != CAIRO_FONT_TYPE_FT)
        return -1;
    FT_Face ft = cairo_ft_scaled_font_lock_face(scaled);
    const long flags = ft != nullptr ? ft->style_flags : -1;
    // The lock is always paired with an unlock, even when no face came back.
    cairo_ft_scaled_font_unlock_face(scaled);
    return flags;
}

TEST(CreateFontFace, GivesOneFacePerFamilyWeightAndSlant)
{
    cairo_font_face_t* regular = CreateFontFace(L"Arial", CAIRO_FONT_SLANT_NORMAL, false);
    cairo_font_face_t* bold = CreateFontFace(L"Arial", CAIRO_FONT_SLANT_NORMAL, true);
    ASSERT_NE(regular, nullptr);
    ASSERT_NE(bold, nullptr);
    EXPECT_NE(regular, bold);
    // Asking again for the same family, slant and weight returns the same face pointer.
    EXPECT_EQ(CreateFontFace(L"Arial", CAIRO_FONT_SLANT_NORMAL, false), regular);
    EXPECT_EQ(cairo_font_face_status(regular), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(StyleFlags(bold) & FT_STYLE_FLAG_BOLD, FT_STYLE_FLAG_BOLD);
    // The bold bit is tested on the face in use, so a fallback to a regular face would fail here.
    EXPECT_EQ(StyleFlags(regular) & FT_STYLE_FLAG_BOLD, 0);
}

TEST(CreateFontFace, AnUnknownFamilyStillGivesAFace)
{
    cairo_font_face_t* face = CreateFontFace(L"Нет такого шрифта 7f3a", CAIRO_FONT_SLANT_NORMAL, false);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(cairo_font_face_status(face), CAIRO_STATUS_SUCCESS);
    testing_support::ImageCanvas canvas(40, 20);
    SetFont(canvas.context(), face, 12);
    cairo_text_extents_t e{};
    GetTextExtents(canvas.context(), L"Км 12", &e);
    // A width above zero shows the unknown family still measures real glyphs.
    EXPECT_GT(e.width, 0);
    EXPECT_TRUE(CheckCairoStatus(canvas.context()));
}

TEST(ShowText, ALoneSurrogateReachesCairoAsTheReplacementCharacter)
{
    testing_support::ImageCanvas canvas(100, 30);
    cairo_t* cr = canvas.context();
    SetFont(cr, CreateFontFace(L"Arial", CAIRO_FONT_SLANT_NORMAL, false), 14);
    // A low surrogate without its high one; a high one would take the next
    // character with it.
    std::wstring text = L"a";
    text += static_cast<wchar_t>(0xDC00);
    text += L"b";
    cairo_text_extents_t ours{}, replaced{};
    GetTextExtents(cr, text, &ours);
    // EF BF BD is the UTF-8 form of U+FFFD, the replacement character the lone surrogate must
    // measure like.
    cairo_text_extents(cr, "a\xEF\xBF\xBD" "b", &replaced);
    EXPECT_EQ(ours.x_advance, replaced.x_advance);
    EXPECT_EQ(ours.width, replaced.width);
    cairo_move_to(cr, 2, 20);
    ShowText(cr, text);
    ShowText(cr, L"Пк 3");
    // Showing the lone surrogate and Cyrillic text leaves the context without error.
    EXPECT_TRUE(CheckCairoStatus(cr));
}

}  // namespace fontface_test
