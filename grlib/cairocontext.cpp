/*
 * Small helpers that keep cairo line settings within values cairo accepts, round page sizes, and
 * turn cairo status codes into text or the program's runtime error.
 */
#include "grlib/cairocontext.h"

#include <cmath>

#include "baselib/encoding.h"
#include "baselib/exception.h"

namespace {

// At least 1; not a number gives 1.
double AtLeastOne(double v)
{
    // A NaN fails the comparison, so it falls through to 1.
    return v >= 1.0 ? v : 1.0;
}

}  // namespace

void SetLineWidth(cairo_t* context, double width)
{
    cairo_set_line_width(context, AtLeastOne(width));
}

void SetDash(cairo_t* context, double on, double off)
{
    // Only exact zeros give a solid line. On 0 with off 5 gives the dashes 1 and 5.
    if (on == 0.0 && off == 0.0) {
        cairo_set_dash(context, nullptr, 0, 0.0);
        return;
    }
    const double dashes[2] = {AtLeastOne(on), AtLeastOne(off)};
    cairo_set_dash(context, dashes, 2, 0.0);
}

void PrepareContext(cairo_t* context)
{
    cairo_set_antialias(context, CAIRO_ANTIALIAS_NONE);
    // The context's current font options are read first, so only antialiasing changes and every
    // other font setting is kept.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_get_font_options(context, options);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(context, options);
    cairo_font_options_destroy(options);
}

int RoundPageSize(double size)
{
    const double r = std::round(size);
    // std::round sends halves away from zero: 2.5 gives 3, and -0.4 gives -0.0, which passes r >=
    // 0 and yields 0. NaN fails both tests and yields -1.
    return r >= 0 && r <= 1e9 ? static_cast<int>(r) : -1;
}

bool CheckCairoStatus(cairo_t* context)
{
    return cairo_status(context) == CAIRO_STATUS_SUCCESS;
}

bool CheckCairoStatus(cairo_surface_t* surface)
{
    return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
}

std::wstring GetCairoStatusText(cairo_t* context)
{
    return Utf8ToWString(cairo_status_to_string(cairo_status(context)));
}

std::wstring GetCairoStatusText(cairo_surface_t* surface)
{
    return Utf8ToWString(cairo_status_to_string(cairo_surface_status(surface)));
}

void ThrowCairoError(cairo_status_t status, const char* file, int line)
{
    throw MakeRuntimeError(cairo_status_to_string(status), file, line);
}
