#pragma once

#include <string>

#include <cairo.h>

// Thin wrappers that set lines on a cairo context and read its status.

// max(width, 1) pixels; a width below 1 or not a number gives 1.
void SetLineWidth(cairo_t* context, double width);
// Both exactly 0: a solid line. Otherwise the dashes max(on, 1), max(off, 1)
// from offset 0, a value that is not a number taken as 1 (cairo would put
// the context into an error state and abort the page).
void SetDash(cairo_t* context, double on, double off);
// Antialiasing off, for shapes and through the font options for text. Every
// context of a document, a recording or an image render is prepared so.
void PrepareContext(cairo_t* context);

// A page size in whole pixels or points for PNG and SVG, halves away from
// zero. A size beyond what cairo takes, or not a number, becomes -1, which
// cairo refuses with its invalid-size status.
int RoundPageSize(double size);

// True when cairo reports success.
bool CheckCairoStatus(cairo_t* context);
bool CheckCairoStatus(cairo_surface_t* surface);
// cairo's status text.
std::wstring GetCairoStatusText(cairo_t* context);
std::wstring GetCairoStatusText(cairo_surface_t* surface);

// The program's runtime error "%1% %2%:%3%" with cairo's status text.
[[noreturn]] void ThrowCairoError(cairo_status_t status, const char* file, int line);
