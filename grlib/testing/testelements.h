#pragma once

#include <cstdint>
#include <functional>

#include <cairo.h>

#include "grlib/colour.h"
#include "grlib/element.h"

namespace testing_support {

// An element that fills a rectangle of page pixels with one colour.
class FillElement : public VElement {
public:
    FillElement(uint32_t colour, double left, double top, double width, double height, int order = 0)
        : colour_(colour), left_(left), top_(top), width_(width), height_(height), order_(order)
    {
    }
    void Paint(cairo_t* context) override
    {
        SetSourceColour(context, colour_);
        cairo_rectangle(context, left_, top_, width_, height_);
        cairo_fill(context);
        ++paints;
    }
    int GetPaintOrder() const override { return order_; }

    int paints = 0;

private:
    uint32_t colour_;
    double left_, top_, width_, height_;
    int order_;
};

// An element that leaves the context in an error state (a negative dash),
// as a faulty element would, and counts its EndPaint calls.
class BrokenElement : public VElement {
public:
    void Paint(cairo_t* context) override
    {
        const double dash[1] = {-1};
        cairo_set_dash(context, dash, 1, 0);
    }
    void EndPaint(cairo_t* context) override
    {
        ++ends;
        VElement::EndPaint(context);
    }

    int ends = 0;
};

// A handler that answers as told and may stop the dispatch.
class ScriptedHandler : public VEventHandler {
public:
    ScriptedHandler(bool answer, bool stop) : answer_(answer), stop_(stop) {}
    bool ProcessEvent(VDrawingEvent& event) override
    {
        ++calls;
        if (stop_)
            event.Stop();
        return answer_;
    }

    int calls = 0;

private:
    bool answer_;
    bool stop_;
};

}  // namespace testing_support
