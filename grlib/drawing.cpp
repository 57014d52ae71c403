/*
 * VDrawing owns its device, an ordered list of named layers, and a multimap of event handlers
 * keyed by event kind. Paint hands the context to each layer in turn, so later layers paint over
 * earlier ones. SetSize stores the size and calls Layout so areas can be re-placed. ProcessEvent
 * runs the handlers of one kind and accumulates the needs-repaint flag across calls.
 */
#include "grlib/drawing.h"

#include "baselib/exception.h"

VDrawing::VDrawing() : device_(std::make_shared<VDrawingDevice>()) {}

VDrawing::~VDrawing() = default;

void VDrawing::Paint(cairo_t* context)
{
    for (const auto& layer : layers_)
        layer->Paint(context);
}

void VDrawing::SetDevice(std::shared_ptr<VDrawingDevice> device)
{
    if (!device)
        throw MakeNullPointerError(__FILE__, __LINE__);
    *device_ = *device;
}

void VDrawing::SetResolution(double dpiX, double dpiY)
{
    // There are 2.54 cm to the inch: 96 dpi becomes about 37.8 pixels per centimetre.
    device_->xResolution = dpiX / 2.54;
    device_->yResolution = dpiY / 2.54;
}

void VDrawing::SetSize(double width, double height)
{
    width_ = width;
    height_ = height;
    Layout();
}

void VDrawing::AddEventHandler(uint32_t kind, std::shared_ptr<VEventHandler> handler)
{
    if (!handler)
        throw MakeNullPointerError(__FILE__, __LINE__);
    // multimap places an equal key after the existing ones, which keeps registration order.
    handlers_.emplace(kind, std::move(handler));  // after the equal keys
}

bool VDrawing::ProcessEvent(VDrawingEvent& event)
{
    const uint32_t kind = event.GetKind();
    for (auto [it, end] = handlers_.equal_range(kind); it != end; ++it) {
        // The handler is called first, so the flag already being true never skips it.
        needsRepaint_ = it->second->ProcessEvent(event) || needsRepaint_;
        if (event.IsStopped())
            break;
    }
    return needsRepaint_;
}

void VDrawing::AddLayer(const std::wstring& name)
{
    for (const auto& layer : layers_)
        if (layer->GetName() == name)
            return;
    layers_.push_back(std::make_shared<VLayer>(name));
}

std::shared_ptr<VLayer> VDrawing::FindLayer(const std::wstring& name) const
{
    for (const auto& layer : layers_)
        if (layer->GetName() == name)
            return layer;
    // Thrown only when no layer has the name.
    throw MakeRuntimeError("Слой не найден", __FILE__, __LINE__);
}
