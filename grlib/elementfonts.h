#pragma once

#include <string>

#include <cairo.h>

// The four faces every element draws its texts with, made with
// CreateFontFace (slant normal) the first time any thread asks and kept
// until the process ends; two threads asking first at once get the one face.
// Texts are drawn at the base font size of the device or the axes.

// "Arial": grids, legend, corner text, labels of the graphs.
cairo_font_face_t* GetFontArial();
// "Arial" bold: header, sheet number, labels of the x marks.
cairo_font_face_t* GetFontArialBold();
// "Arial Narrow" and its bold face: the strip-page elements.
cairo_font_face_t* GetFontArialNarrow();
cairo_font_face_t* GetFontArialNarrowBold();

// The extents of a text in the context's current face and size.
cairo_text_extents_t MeasureText(cairo_t* context, const std::wstring& text);

// The text as it fits a column of the width (pixels) in the context's face
// and size: whole when its advance fits, else its longest beginning that
// fits with "…" after it ("…" alone when nothing more fits).
std::wstring FitTextWidth(cairo_t* context, const std::wstring& text, double width);
