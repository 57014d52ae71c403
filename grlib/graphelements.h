#pragma once

// The graphs beside the polyline: bars on the zero line, rectangles over a
// point's x and y extents, vertical sticks, labels placed around points,
// way sections across the area's height, vertical lines, short marks at an
// edge, and a horizontal line at a constant y. Each maps the points of its
// provider through its axes; the conventions of decorationelements.h hold.
// The first..last below is the provider's visible index range for the
// axes' visible values; an empty one draws nothing.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <cairo.h>

#include "grlib/axes.h"
#include "grlib/dataprovider.h"
#include "grlib/element.h"

// Base of the graphs: the provider and the axes, both required.
class VGraphElement : public VElement {
protected:
    VGraphElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes);
    // The visible index range into range_; false when it is empty.
    bool VisibleRange();

    std::shared_ptr<VDataProvider> provider_;
    std::shared_ptr<VAxes> axes_;
    std::vector<uint64_t> range_;
};

// Base of the bar, square and stick graphs: two colours (line and fill, or
// normal and flagged), a line width in millimetres, the clip flags and
// whether labels are written.
class VTwoColourGraph : public VGraphElement {
protected:
    VTwoColourGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, const uint32_t& first,
                    const uint32_t& second, double width, int clip, bool labels);

    uint32_t first_;
    uint32_t second_;
    double width_;
    int clip_;
    bool labels_;
};

// Bars from the zero line to y, from x to x + size x, filled in the fill
// colour and outlined in the line colour; a bar narrower than a pixel is
// left out. Labels read upward, centred in the bar.
class VBarGraph : public VTwoColourGraph {
public:
    VBarGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, const uint32_t& lineColour,
              const uint32_t& fillColour, double width, int clip, bool labels)
        : VTwoColourGraph(std::move(provider), std::move(axes), lineColour, fillColour, width, clip, labels)
    {
    }
    void Paint(cairo_t* context) override;
};

// Rectangles from (x, y) to (x + size x, y + size y), at least one pixel wide
// and high. Labels horizontal, centred in the part inside the area.
class VSquareGraph : public VTwoColourGraph {
public:
    VSquareGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, const uint32_t& lineColour,
                 const uint32_t& fillColour, double width, int clip, bool labels)
        : VTwoColourGraph(std::move(provider), std::move(axes), lineColour, fillColour, width, clip, labels)
    {
    }
    void Paint(cairo_t* context) override;
};

// Vertical lines from the zero line to y, flagged points in the flagged
// colour. Labels read upward from 1 mm beyond the top of a stick of a value
// of 0 or more, from 2.5 mm below the end of a negative one.
class VStickGraph : public VTwoColourGraph {
public:
    VStickGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, const uint32_t& colour,
                const uint32_t& flaggedColour, double width, int clip, bool labels)
        : VTwoColourGraph(std::move(provider), std::move(axes), colour, flaggedColour, width, clip, labels)
    {
    }
    void Paint(cairo_t* context) override;
};

// Labels only, each at the middle of its point's x extent, placed by
// DrawPlacedLabel with a gap of 1 mm. Vertical labels on an edge row
// (placements 4 to 7) are pushed right so that each starts at least its own
// height plus 1 mm after the previous one.
class VTextGraph : public VGraphElement {
public:
    VTextGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, int orientation, int placement);
    void Paint(cairo_t* context) override;

private:
    int orientation_;
    int placement_;
};

// Bands over the area's whole height from x to x + size x, for every point
// (not only the visible range); one wholly outside the area is left out, one
// touching an edge is drawn. The label is centred in the visible part of the
// band; with short labels on, a label that does not fit gives way to the
// short label, and to nothing when that does not fit either.
class VWaySectionGraph : public VGraphElement {
public:
    VWaySectionGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, uint32_t lineColour,
                     uint32_t fillColour, double width, bool labels, bool shortLabels);
    void Paint(cairo_t* context) override;

private:
    uint32_t lineColour_;
    uint32_t fillColour_;
    double width_;
    bool labels_;
    bool shortLabels_;
};

// Dashed vertical lines over the area's height at each x, each labelled in
// its colour, reading upward 1 mm left of the line from 1 mm above the
// bottom. The area is always entered with flags 15: the stored clip is not
// used, as the sheets that build it expect.
class VXLineGraph : public VGraphElement {
public:
    VXLineGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes,
                const std::pair<double, double>& dash, const uint32_t& colour, double width, int clip);
    void Paint(cairo_t* context) override;

private:
    std::pair<double, double> dash_;
    uint32_t colour_;
    double width_;
    int clip_;
};

// Short vertical marks at an edge: position 1 hanging inside from the top,
// 3 standing above the top, 4 hanging below the bottom, any other (2)
// standing inside on the bottom. The bold label, in the normal colour, is
// centred on the mark with its baseline at the mark's far end.
class VXMarkGraph : public VGraphElement {
public:
    VXMarkGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, uint32_t colour,
                uint32_t flaggedColour, double width, double length, int position, bool labels);
    void Paint(cairo_t* context) override;

private:
    uint32_t colour_;
    uint32_t flaggedColour_;
    double width_;
    double length_;
    int position_;
    bool labels_;
};

// A dashed horizontal line across the area at the y of point 0 of its
// provider. Label mode 1 writes the label left of the area, 2 right of it,
// both only while the value is visible and in the colour the context had
// before; 4 writes it in a boxed tag at the line's right end whatever the
// visible range; any other mode writes none.
// The box of a text on the page, in page pixels.
struct VLabelBox {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    // Whether the boxes come closer than the gap.
    bool Meets(const VLabelBox& other, double gap) const
    {
        return left < other.right + gap && other.left < right + gap && top < other.bottom + gap &&
               other.top < bottom + gap;
    }
};

class VConstantLineYElement : public VGraphElement {
public:
    VConstantLineYElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes,
                          const std::pair<double, double>& dash, uint32_t lineColour, uint32_t fillColour,
                          double width, int clip, int labelMode);
    void Paint(cairo_t* context) override;

    int GetLabelMode() const { return labelMode_; }
    // The ink of the label of mode 1 or 2 on the page, measured in the
    // context's font options; none where no such label is written (another
    // mode, an empty label, a label left out, a value out of sight).
    std::optional<VLabelBox> GetLabelBox(cairo_t* context) const;
    // The label of mode 1 or 2 this many pixels further from the area.
    void SetLabelShift(double pixels) { labelShift_ = pixels; }
    double GetLabelShift() const { return labelShift_; }
    // The line alone, without its label (true), or with it again.
    void SetLabelLeftOut(bool out) { labelLeftOut_ = out; }
    bool IsLabelLeftOut() const { return labelLeftOut_; }

private:
    // The text of a label of mode 1 or 2, its extents and its start in the
    // area's pixels, in the font it is written in (set on the context).
    struct SideLabel {
        std::wstring text;
        cairo_text_extents_t extents;
        double x = 0;
        double y = 0;
    };
    std::optional<SideLabel> PlaceSideLabel(cairo_t* context) const;

    std::pair<double, double> dash_;
    uint32_t lineColour_;
    uint32_t fillColour_;
    double width_;
    int clip_;
    int labelMode_;
    double labelShift_ = 0;
    bool labelLeftOut_ = false;
};

// Places the side labels (modes 1 and 2) of constant lines so that no label
// overprints another: in the order given, a label whose box comes within
// `gap` pixels of one placed before it moves out beside that one (twice the
// gap from it), away from its area; one that would then still meet a placed label, or end more than
// `reach` pixels from where it starts unmoved, is left out, its line drawn.
// The boxes are measured in a context prepared as the pages' are. Placing
// again starts afresh.
void PlaceConstantLineLabels(const std::vector<std::shared_ptr<VConstantLineYElement>>& lines, double gap,
                             double reach);
