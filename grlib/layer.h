#pragma once

#include <deque>
#include <memory>
#include <string>

#include <cairo.h>

#include "grlib/activeobject.h"
#include "grlib/element.h"

// A named group of elements painted together; hidden, it paints nothing but
// keeps its elements.
class VLayer : public VEventHandler, public VActiveObject {
public:
    explicit VLayer(std::wstring name) : VActiveObject(true), name_(std::move(name)) {}

    const std::wstring& GetName() const { return name_; }
    // Appends at the back; a null element raises "Null pointer" and changes
    // nothing.
    void AddElement(std::shared_ptr<VElement> element);
    size_t GetElementCount() const { return elements_.size(); }
    // In the order added (until a paint sorts them); std::out_of_range past
    // the end.
    const std::shared_ptr<VElement>& GetElement(size_t index) const { return elements_.at(index); }
    void SetVisible(bool visible) { visible_ = visible; }
    bool IsVisible() const { return visible_; }
    // Sorts the elements by paint order (stable), then paints them from the
    // back, so that of equal keys the first added ends on top. An element
    // that leaves the context in error ends the paint with cairo's status
    // text (its EndPaint is not called).
    void Paint(cairo_t* context);
    // Not active: false. Otherwise every element gets the event; true when
    // any of them asks for a repaint.
    bool ProcessEvent(VDrawingEvent& event) override;

private:
    std::deque<std::shared_ptr<VElement>> elements_;
    bool visible_ = true;
    std::wstring name_;
};
