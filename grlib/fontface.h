#pragma once

#include <string>

#include <cairo.h>

// Font faces and text. Faces come from fontconfig: the family is asked for
// with weight 700 (bold) or 400 and the slant, and the best match is wrapped
// as a cairo face, so "Arial" finds its metric twin among the installed
// fonts. When nothing results, cairo's own face of the family "Arial" with
// the same slant and weight stands in. Each face is made once per family,
// slant and weight and kept for the process (thread-safe); the caller does
// not release it. Never null.
cairo_font_face_t* CreateFontFace(const std::wstring& family, cairo_font_slant_t slant, bool bold);

// Selects the face and the size in pixels.
void SetFont(cairo_t* context, cairo_font_face_t* face, double size);
// Draws the text at the current point; texts reach cairo as UTF-8 (a lone
// surrogate becomes U+FFFD).
void ShowText(cairo_t* context, const std::wstring& text);
void ShowText(cairo_t* context, const wchar_t* text);
// Draws the text from (x, y) reading upward, the state around it kept.
void ShowTextUpward(cairo_t* context, double x, double y, const std::wstring& text);
// cairo's extents of the text, converted the same way.
void GetTextExtents(cairo_t* context, const std::wstring& text, cairo_text_extents_t* extents);
