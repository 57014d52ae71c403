#pragma once

// The generic elements that dress an area before data is drawn in it: the
// page background, the area's frame, a centred header, the legend of the
// graphs, a text in the bottom-right corner and the sheet number. The grid
// lines are in gridlines.h.
//
// What every generic element here, in gridlines.h, linegraph.h and
// graphelements.h does alike:
// - It redefines only Paint; the layer saves the cairo state before and
//   restores it after, so an element leaves the context as it found it.
// - It holds its collaborators by shared pointer: an area and the device for
//   the page decorations, an axes for whatever depends on data values, and
//   its providers. A constructor given an empty one raises "Null pointer".
// - Lengths it is given (line widths, dashes, mark lengths) are millimetres,
//   turned into pixels as ToPixelsX (L / 10) of the device or the axes; line
//   widths go through SetLineWidth and dashes through SetDash.
// - Colours are 0xRRGGBBAA; texts are opaque black in the faces of
//   elementfonts.h at the base font size unless said otherwise.
// - To enter an area with flags f is VArea::Clip (context, f): the state is
//   saved, the clip narrowed to the sides f names, the origin moved to the
//   area's top left corner; leaving it restores that state. W and H are the
//   area's width and height in pixels.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "grlib/area.h"
#include "grlib/axes.h"
#include "grlib/dataprovider.h"
#include "grlib/drawingdevice.h"
#include "grlib/element.h"
#include "grlib/textprovider.h"

// Paints the whole clip region (the page) in one colour; areas mean nothing
// to it. The report charts use opaque white.
class VBackgroundElement : public VElement {
public:
    explicit VBackgroundElement(uint32_t colour) : colour_(colour) {}
    void Paint(cairo_t* context) override;

private:
    uint32_t colour_;
};

// A black frame on the sides of an area named by bits: 1 top, 2 left,
// 4 bottom, 8 right. It is 0.4 mm wide while the area is active (the pointer
// over it) and the given width in millimetres otherwise.
class VAreaFrameElement : public VElement {
public:
    enum Sides : int { Top = 1, Left = 2, Bottom = 4, Right = 8, All = 15 };

    VAreaFrameElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device, double width, int sides);
    void Paint(cairo_t* context) override;

private:
    std::shared_ptr<VArea> area_;
    std::shared_ptr<VDrawingDevice> device_;
    double width_;
    int sides_;
};

// Lines of bold text centred across the area, the baseline of line i (from
// 0) at 1.5 × its own height × (i + 1).
class VHeaderElement : public VElement {
public:
    VHeaderElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device);
    void AddLine(const std::wstring& line) { lines_.push_back(line); }
    void Paint(cairo_t* context) override;

private:
    std::shared_ptr<VArea> area_;
    std::shared_ptr<VDrawingDevice> device_;
    std::vector<std::wstring> lines_;
};

// The names of the area's graphs in their colours, one line each, 1 mm from
// the left edge, after the axes' caption when asked for. A graph whose
// provider has no points takes no line, so the next one moves up.
class VLegendElement : public VElement {
public:
    VLegendElement(std::shared_ptr<VAxes> axes, bool caption);
    // A null provider raises "Null pointer".
    void AddGraph(std::shared_ptr<VDataProvider> graph, uint32_t colour);
    size_t GetGraphCount() const { return graphs_.size(); }
    void Paint(cairo_t* context) override;

private:
    std::shared_ptr<VAxes> axes_;
    bool caption_;
    std::vector<std::shared_ptr<VDataProvider>> graphs_;
    std::vector<uint32_t> colours_;
};

// The provider's first text, right-aligned 1 mm inside the bottom-right
// corner of the area; nothing at all when the provider has no text.
class VTextElement : public VElement {
public:
    VTextElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device,
                 std::shared_ptr<VTextProvider> texts);
    void Paint(cairo_t* context) override;

private:
    std::shared_ptr<VArea> area_;
    std::shared_ptr<VDrawingDevice> device_;
    std::shared_ptr<VTextProvider> texts_;
};

// "Л: n" in bold in the bottom-right corner, n the sheet counter as it is at
// each painting, so a sheet that advances its counter between pages needs no
// new element.
class VPageNumberElement : public VElement {
public:
    VPageNumberElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device,
                       std::shared_ptr<uint64_t> sheetNumber);
    void Paint(cairo_t* context) override;

private:
    std::shared_ptr<uint64_t> sheetNumber_;
    std::shared_ptr<VArea> area_;
    std::shared_ptr<VDrawingDevice> device_;
};
