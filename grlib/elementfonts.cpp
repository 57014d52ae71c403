/*
 * Four accessors each return a process-wide face from CreateFontFace, held in a function-local
 * static after the first call. MeasureText and FitTextWidth measure with whatever face and size
 * the context currently has, and FitTextWidth cuts a text to a width and appends "…".
 */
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

std::wstring FitTextWidth(cairo_t* context, const std::wstring& text, double width)
{
    if (MeasureText(context, text).x_advance <= width)
        return text;
    // The advance grows with the length: the longest beginning that fits by
    // halving.
    size_t fits = 0, over = text.size();
    // Invariant: a prefix of length fits is taken to fit, and one of length over does not.
    // Example: 10 characters where 6 plus "…" fit. The middles are 5 (fits), 7 (over) and 6
    // (fits), so the result is 6 characters plus "…".
    while (over - fits > 1) {
        const size_t middle = (fits + over) / 2;
        if (MeasureText(context, text.substr(0, middle) + L"…").x_advance <= width)
            fits = middle;
        else
            over = middle;
    }
    return text.substr(0, fits) + L"…";
}
