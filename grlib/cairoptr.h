/*
 * Lets std::unique_ptr own a cairo context or surface, calling cairo_destroy or
 * cairo_surface_destroy when the pointer is reset or goes out of scope.
 */
#pragma once

#include <memory>

#include <cairo.h>

// Owners of cairo's handles.
struct VCairoContextDeleter {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};
struct VCairoSurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using VCairoContextPtr = std::unique_ptr<cairo_t, VCairoContextDeleter>;
using VCairoSurfacePtr = std::unique_ptr<cairo_surface_t, VCairoSurfaceDeleter>;
