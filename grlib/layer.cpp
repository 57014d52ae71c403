/*
 * Keeps a layer's elements in a deque and drives painting and event delivery over them. Paint
 * sorts the stored deque itself, not a copy, so indices seen through GetElement can change after a
 * paint.
 */
#include "grlib/layer.h"

#include <algorithm>

#include "baselib/exception.h"
#include "grlib/cairocontext.h"

void VLayer::AddElement(std::shared_ptr<VElement> element)
{
    if (!element)
        throw MakeNullPointerError(__FILE__, __LINE__);
    elements_.push_back(std::move(element));
}

void VLayer::Paint(cairo_t* context)
{
    if (!visible_)
        return;
    // A stable sort keeps insertion order among equal keys, so repeated paints leave an already
    // sorted deque as it is.
    std::stable_sort(elements_.begin(), elements_.end(),
                     [](const auto& a, const auto& b) { return a->GetPaintOrder() < b->GetPaintOrder(); });
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
        VElement& element = **it;
        element.BeginPaint(context);
        element.Paint(context);
        if (const cairo_status_t status = cairo_status(context); status != CAIRO_STATUS_SUCCESS)
            ThrowCairoError(status, __FILE__, __LINE__);
        element.EndPaint(context);
    }
}

bool VLayer::ProcessEvent(VDrawingEvent& event)
{
    if (!IsActive())
        return false;
    bool repaint = false;
    for (const auto& element : elements_)
        repaint = element->ProcessEvent(event) || repaint;
    return repaint;
}
