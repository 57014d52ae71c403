#pragma once

#include <iosfwd>
#include <string>

#include "grlib/cairoptr.h"

// Writing an image surface as PNG straight through libpng: cairo's own writer
// asks zlib for its default effort and lets libpng try every row filter,
// which cost as much as painting a whole kilometre sheet. Here the fastest
// zlib level and one cheap filter; the decoded pixels are the same. A 24-bit
// surface gives an RGB file, any other format is left to cairo's writer.
// The answer is cairo's status: the surface's own error, a write error, or
// success. A file given by name is written whole beside it and renamed into
// place: after a failure a file already there keeps its old contents.
cairo_status_t WriteSurfacePNG(cairo_surface_t* surface, const std::string& fileName);
cairo_status_t WriteSurfacePNG(cairo_surface_t* surface, std::ostream& stream);
// The file of the image turned a quarter clockwise (as TurnSurfaceClockwise
// turns it), encoded from the surface itself a band of rows at a time: no
// turned copy of the page is made.
cairo_status_t WriteTurnedSurfacePNG(cairo_surface_t* surface, const std::string& fileName);

// A new 24-bit surface holding the image turned a quarter clockwise, as a
// context translated by the height and rotated by π/2 paints it: pixel (x, y)
// lands at (height − 1 − y, x).
VCairoSurfacePtr TurnSurfaceClockwise(cairo_surface_t* surface);
// The same into target, kept from an earlier call when its size fits (every
// pixel of it is written), made anew otherwise: one page after another
// then turns into the same memory. Answers the target's surface.
cairo_surface_t* TurnSurfaceClockwise(cairo_surface_t* surface, VCairoSurfacePtr& target);
