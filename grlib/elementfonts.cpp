#include "grlib/elementfonts.h"

#include "grlib/fontface.h"

// Function-local statics: initialised once under the compiler's guard.

cairo_font_face_t* GetFontArial()
{
    static cairo_font_face_t* const face = CreateFontFace(L"Arial", CAIRO_FONT_SLANT_NORMAL, false);
    return face;
}

cairo_font_face_t* GetFontArialBold()
{
    static cairo_font_face_t* const face = CreateFontFace(L"Arial", CAIRO_FONT_SLANT_NORMAL, true);
    return face;
}

cairo_font_face_t* GetFontArialNarrow()
{
    static cairo_font_face_t* const face = CreateFontFace(L"Arial Narrow", CAIRO_FONT_SLANT_NORMAL, false);
    return face;
}

cairo_font_face_t* GetFontArialNarrowBold()
{
    static cairo_font_face_t* const face = CreateFontFace(L"Arial Narrow", CAIRO_FONT_SLANT_NORMAL, true);
    return face;
}

cairo_text_extents_t MeasureText(cairo_t* context, const std::wstring& text)
{
    cairo_text_extents_t extents{};
    GetTextExtents(context, text, &extents);
    return extents;
}
