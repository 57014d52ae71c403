#pragma once

#include <cairo.h>

#include "grlib/activeobject.h"

// Something a layer paints. Elements draw through their axes and providers,
// which their constructors take as shared pointers.
class VElement : public VEventHandler, public VActiveObject {
public:
    VElement() : VActiveObject(true) {}

    bool ProcessEvent(VDrawingEvent&) override { return false; }
    // Save and restore the cairo state around Paint.
    virtual void BeginPaint(cairo_t* context) { cairo_save(context); }
    virtual void EndPaint(cairo_t* context) { cairo_restore(context); }
    virtual void Paint(cairo_t* context) = 0;
    // Sort key within a layer.
    virtual int GetPaintOrder() const { return 0; }
};
