/*
 * Paints the decorations of a page: the background, area frames, a centred header, a graph legend,
 * a corner text and the sheet number. Each Paint except the background's enters its area through
 * VArea::Clip, which saves the state and moves the origin to the area's top left. It then sets
 * colour and font, positions text from cairo's measured extents, and ends with cairo_restore to
 * pair that save. Sizes given in centimetres become pixels through the device or axes.
 * Constructors refuse empty shared pointers before any Paint can dereference them.
 */
#include "grlib/decorationelements.h"

#include <string>

#include "baselib/exception.h"
#include "grlib/cairocontext.h"
#include "grlib/colour.h"
#include "grlib/elementfonts.h"
#include "grlib/fontface.h"

namespace {

// Opaque black in the library's 0xRRGGBBAA form.
constexpr uint32_t kBlack = 0x000000FF;

}  // namespace

void VBackgroundElement::Paint(cairo_t* context)
{
    SetSourceColour(context, colour_);
    // No area is entered, so this fills the whole current clip.
    cairo_paint(context);
}

VAreaFrameElement::VAreaFrameElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device,
                                     double width, int sides)
    : area_(std::move(area)), device_(std::move(device)), width_(width), sides_(sides)
{
    if (!area_ || !device_)
        throw MakeNullPointerError(__FILE__, __LINE__);
}

void VAreaFrameElement::Paint(cairo_t* context)
{
    // ToPixelsX takes centimetres, so 0.04 is 0.4 mm and width_ / 10 turns millimetres into
    // centimetres. For example, 0.2 mm becomes 0.02 cm, which is about 0.76 px at 96 dpi.
    SetLineWidth(context, area_->IsActive() ? device_->ToPixelsX(0.04) : device_->ToPixelsX(width_ / 10));
    SetSourceColour(context, kBlack);
    // Flags 0 still move the origin to the area's corner, which the coordinates below depend on.
    area_->Clip(context, 0);
    const double w = area_->GetWidth(), h = area_->GetHeight();
    // Each set bit adds its own subpath. For example, sides_ 5 (Top | Bottom) adds only the two
    // horizontal edges.
    if (sides_ & Top) {
        cairo_move_to(context, 0, 0);
        cairo_line_to(context, w, 0);
    }
    if (sides_ & Left) {
        cairo_move_to(context, 0, 0);
        cairo_line_to(context, 0, h);
    }
    if (sides_ & Bottom) {
        cairo_move_to(context, 0, h);
        cairo_line_to(context, w, h);
    }
    if (sides_ & Right) {
        cairo_move_to(context, w, 0);
        cairo_line_to(context, w, h);
    }
    // One stroke draws every subpath added above; with sides_ 0 the path is empty and nothing
    // appears.
    cairo_stroke(context);
    // Pairs with the save made inside Clip, so it must come after the stroke.
    cairo_restore(context);
}

VHeaderElement::VHeaderElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device)
    : area_(std::move(area)), device_(std::move(device))
{
    if (!area_ || !device_)
        throw MakeNullPointerError(__FILE__, __LINE__);
}

void VHeaderElement::Paint(cairo_t* context)
{
    area_->Clip(context, VArea::ClipAll);
    SetSourceColour(context, kBlack);
    SetFont(context, GetFontArialBold(), device_->GetBaseFontSize());
    const double w = area_->GetWidth();
    for (size_t i = 0; i < lines_.size(); ++i) {
        const cairo_text_extents_t e = MeasureText(context, lines_[i]);
        cairo_move_to(context, w / 2 - e.width / 2, 1.5 * e.height * static_cast<double>(i + 1));
        ShowText(context, lines_[i]);
    }
    cairo_restore(context);
}

VLegendElement::VLegendElement(std::shared_ptr<VAxes> axes, bool caption) : axes_(std::move(axes)), caption_(caption)
{
    if (!axes_)
        throw MakeNullPointerError(__FILE__, __LINE__);
}

void VLegendElement::AddGraph(std::shared_ptr<VDataProvider> graph, uint32_t colour)
{
    if (!graph)
        throw MakeNullPointerError(__FILE__, __LINE__);
    // graphs_ and colours_ grow together, so index i pairs a provider with its colour.
    graphs_.push_back(std::move(graph));
    colours_.push_back(colour);
}

void VLegendElement::Paint(cairo_t* context)
{
    // 0.01 cm (0.1 mm) between lines and 0.1 cm (1 mm) from the left edge, in the axes' pixels.
    const double gap = axes_->ToPixelsY(0.01);
    const double left = axes_->ToPixelsX(0.1);
    axes_->GetArea()->Clip(context, VArea::ClipAll);
    SetFont(context, GetFontArial(), axes_->GetBaseFontSize());
    int line = 1;
    if (caption_) {
        const std::wstring text = axes_->GetCaption();
        const cairo_text_extents_t e = MeasureText(context, text);
        SetSourceColour(context, kBlack);
        cairo_move_to(context, left, e.height + gap);
        ShowText(context, text);
        line = 2;
    }
    for (size_t i = 0; i < graphs_.size(); ++i) {
        SetSourceColour(context, colours_[i]);
        // An empty provider skips without advancing line, so the next name takes its place.
        if (graphs_[i]->GetCount() == 0)
            continue;
        const std::wstring name = graphs_[i]->GetName();
        const cairo_text_extents_t e = MeasureText(context, name);
        cairo_move_to(context, left, (e.height + gap) * line);
        ShowText(context, name);
        ++line;
    }
    cairo_restore(context);
}

VTextElement::VTextElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device,
                           std::shared_ptr<VTextProvider> texts)
    : area_(std::move(area)), device_(std::move(device)), texts_(std::move(texts))
{
    if (!area_ || !device_ || !texts_)
        throw MakeNullPointerError(__FILE__, __LINE__);
}

void VTextElement::Paint(cairo_t* context)
{
    // Returning before Clip leaves no save that would need a matching restore.
    if (texts_->GetCount() == 0)
        return;
    area_->Clip(context, VArea::ClipAll);
    SetSourceColour(context, kBlack);
    SetFont(context, GetFontArial(), device_->GetBaseFontSize());
    const std::wstring text = texts_->GetText(0);
    const cairo_text_extents_t e = MeasureText(context, text);
    // Right-aligned 0.1 cm in from the right edge, with the baseline 0.1 cm above the bottom.
    cairo_move_to(context, area_->GetWidth() - e.width - device_->ToPixelsX(0.1),
                  area_->GetHeight() - device_->ToPixelsY(0.1));
    ShowText(context, text);
    cairo_restore(context);
}

VPageNumberElement::VPageNumberElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device,
                                       std::shared_ptr<uint64_t> sheetNumber)
    : sheetNumber_(std::move(sheetNumber)), area_(std::move(area)), device_(std::move(device))
{
    if (!sheetNumber_ || !area_ || !device_)
        throw MakeNullPointerError(__FILE__, __LINE__);
}

void VPageNumberElement::Paint(cairo_t* context)
{
    // The shared counter is read at every paint, so its latest value is shown.
    const std::wstring text = L"Л: " + std::to_wstring(*sheetNumber_);
    SetSourceColour(context, kBlack);
    SetFont(context, GetFontArialBold(), device_->GetBaseFontSize());
    // Measured before entering the area; the extents depend on font and scale, not on the clip or
    // translation.
    const cairo_text_extents_t e = MeasureText(context, text);
    area_->Clip(context, VArea::ClipAll);
    cairo_move_to(context, area_->GetWidth() - e.width - device_->ToPixelsX(0.1),
                  area_->GetHeight() - device_->ToPixelsY(0.1));
    ShowText(context, text);
    cairo_restore(context);
}
