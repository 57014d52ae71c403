#pragma once

// The elements of the strip pages of the kilometre sheets: narrow strips
// under the graphs where the track is drawn as a row of small symbols
// (switches, joints, bridges, tunnels, crossings, posts), the deviations of
// a graph as bars by degree, marks at a strip's bottom edge, status ticks
// and coloured stretches. x is the absolute coordinate, y = 0 the strip's
// middle line. Every element asks for the visible range of its provider,
// enters the axes' area, draws one symbol per point and leaves the area on
// every path, so the context is as it was for the next element.

#include <cstdint>
#include <memory>
#include <vector>

#include "grlib/graphelements.h"

// Base of the strip elements: the provider, the axes and the shared frame.
class VStripElement : public VGraphElement {
protected:
    VStripElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes)
        : VGraphElement(std::move(provider), std::move(axes))
    {
    }
    // mm along x and y in pixels of the axes' device.
    double Dx(double mm) const { return axes_->ToPixelsX(mm / 10); }
    double Dy(double mm) const { return axes_->ToPixelsY(mm / 10); }
    double Y0() const { return axes_->ValueToY(0); }
    // The frame: the visible range (empty: nothing), the area entered with
    // the clip flags, setup, then point(i) for each visible point; the area
    // is left also when a point throws.
    template <class Setup, class Point>
    void PaintVisible(cairo_t* context, int clip, Setup&& setup, Point&& point);
};

// Symbols that share a line width and the area's clip flags; the second
// colour is kept for the sheets and not drawn.
class VStripSymbolElement : public VStripElement {
protected:
    VStripSymbolElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes,
                        const uint32_t& colour, const uint32_t& secondColour, double width, int clip)
        : VStripElement(std::move(provider), std::move(axes)),
          colour_(colour),
          secondColour_(secondColour),
          width_(width),
          clip_(clip)
    {
    }
    // The frame with the element's clip flags, line width and colour (and
    // the label font).
    template <class Point>
    void PaintSymbols(cairo_t* context, Point&& point);

    uint32_t colour_;
    uint32_t secondColour_;
    double width_;
    int clip_;
};

#define MV_STRIP_SYMBOL(NAME)                                                                                   \
    class NAME : public VStripSymbolElement {                                                                  \
    public:                                                                                                    \
        NAME(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, const uint32_t& colour,     \
             const uint32_t& secondColour, double width, int clip)                                             \
            : VStripSymbolElement(std::move(provider), std::move(axes), colour, secondColour, width, clip)      \
        {                                                                                                      \
        }                                                                                                      \
        void Paint(cairo_t* context) override;                                                                 \
    }

// A 4 mm stem across the middle line, a tip at one end and a branch from the
// other by the switch code (both tips and no branch for another code), and a
// diamond for the marked crossings.
MV_STRIP_SYMBOL(VKVLPSwitchesElement);
// A line over the section on the middle line, the number centred above.
MV_STRIP_SYMBOL(VKVLPSwitchSectionsElement);
// A pin 2 mm high with a 2 mm bar, 0.6 mm above the middle line.
MV_STRIP_SYMBOL(VKVLPInsulatedJointsElement);
// A filled dot of 0.4 mm radius on the middle line.
MV_STRIP_SYMBOL(VKVLPRFIDElement);

#undef MV_STRIP_SYMBOL

// Two lines 1.5 mm either side of the middle line over each point's extent,
// from the smaller to the larger pixel x, in one colour; the shapes differ.
class VStripExtentElement : public VStripElement {
protected:
    VStripExtentElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, const uint32_t& colour)
        : VStripElement(std::move(provider), std::move(axes)), colour_(colour)
    {
    }
    // width in mm; shape(l, r, y0) adds the lines of one point.
    template <class Shape>
    void PaintExtents(cairo_t* context, double width, Shape&& shape);

    uint32_t colour_;
};

#define MV_STRIP_EXTENT(NAME)                                                                                   \
    class NAME : public VStripExtentElement {                                                                  \
    public:                                                                                                    \
        NAME(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, const uint32_t& colour)     \
            : VStripExtentElement(std::move(provider), std::move(axes), colour)                                \
        {                                                                                                      \
        }                                                                                                      \
        void Paint(cairo_t* context) override;                                                                 \
    }

// Ends turned away from the middle line.
MV_STRIP_EXTENT(VKVLPBridgeElement);
// Two straight thin lines.
MV_STRIP_EXTENT(VKVLPBridgeAreaElement);
// Ends turned toward the middle line.
MV_STRIP_EXTENT(VKVLPTunnelElement);
// Three lines and a bar at each end.
MV_STRIP_EXTENT(VKVLPCrossingElement);
// Two straight lines.
MV_STRIP_EXTENT(VKVLPChamferedJointElement);

#undef MV_STRIP_EXTENT

// Kilometre posts (when 1 km takes more than 1 cm) and picket posts (when
// 100 m take more than 5 mm, never the one at the kilometre post) at the
// bottom edge, the number 1 mm beside the tick on the side of the growing
// coordinate. The flag is kept for the sheets.
class VKVLPCoordinatesElement : public VStripElement {
public:
    VKVLPCoordinatesElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, bool flag)
        : VStripElement(std::move(provider), std::move(axes)), flag_(flag)
    {
    }
    void Paint(cairo_t* context) override;

private:
    bool flag_;
};

// Deviations as bars on the origin line, half height 0.2, 0.5, 1 and 2.5 mm
// for degrees 1 to 4 (size y truncated); another degree is not drawn. A
// counted deviation is filled and outlined in the line colour, one with a
// flag (excluded) only outlined in the fill colour.
class VKVLPOverstepElement : public VStripElement {
public:
    VKVLPOverstepElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes,
                         const uint32_t& lineColour, const uint32_t& fillColour, double width, int clip)
        : VStripElement(std::move(provider), std::move(axes)),
          lineColour_(lineColour),
          fillColour_(fillColour),
          width_(width),
          clip_(clip)
    {
    }
    void Paint(cairo_t* context) override;

private:
    uint32_t lineColour_;
    uint32_t fillColour_;
    double width_;
    int clip_;
};

// Black marks 1 mm above a strip's bottom edge, drawn with the line width
// the context has.
class VStripMarkElement : public VStripElement {
protected:
    using VStripElement::VStripElement;
    // fill: the marks are filled, else stroked; mark(i, yb) adds one.
    template <class Mark>
    void PaintMarks(cairo_t* context, bool fill, Mark&& mark);
};

#define MV_STRIP_MARK(NAME)                                                                                     \
    class NAME : public VStripMarkElement {                                                                    \
    public:                                                                                                    \
        NAME(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes)                             \
            : VStripMarkElement(std::move(provider), std::move(axes))                                          \
        {                                                                                                      \
        }                                                                                                      \
        void Paint(cairo_t* context) override;                                                                 \
    }

// A filled pennant in the middle of the point's extent.
MV_STRIP_MARK(VKVLPAnpElement);
// An eight-armed star 2 mm across.
MV_STRIP_MARK(VKVLPPsiElement);
// A chevron pointing to the larger pixel x.
MV_STRIP_MARK(VKVLPTapElement);
// A chevron pointing up.
MV_STRIP_MARK(VKVLPOtvodWidthElement);

#undef MV_STRIP_MARK

// Status strips, black ticks 0.2 mm wide by the point's flags.
class VStripStatusElement : public VStripElement {
protected:
    VStripStatusElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, int clip)
        : VStripElement(std::move(provider), std::move(axes)), clip_(clip)
    {
    }
    int clip_;
};

#define MV_STRIP_STATUS(NAME)                                                                                   \
    class NAME : public VStripStatusElement {                                                                  \
    public:                                                                                                    \
        NAME(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, int clip)                   \
            : VStripStatusElement(std::move(provider), std::move(axes), clip)                                  \
        {                                                                                                      \
        }                                                                                                      \
        void Paint(cairo_t* context) override;                                                                 \
    }

// A tick hanging 0.6 mm from the top edge for each point with a flag.
MV_STRIP_STATUS(VKVLPPassportStatusElement);
// Two rails across the strip, always, and 2, 3, 1 or 3 ties for the codes
// 0 to 3 (none for another).
MV_STRIP_STATUS(VKVLPSpalaStatusElement);
// A tick above the upper rail for -1, below the lower one for 1.
MV_STRIP_STATUS(VKVLPThreadStatusElement);

#undef MV_STRIP_STATUS

// A coloured segment at the point's y over its extent.
class VStripSegmentElement : public VStripElement {
protected:
    using VStripElement::VStripElement;
    void PaintSegments(cairo_t* context, uint32_t colour);
};

// Blue at half opacity.
class VKVLPSubgradeElement : public VStripSegmentElement {
public:
    VKVLPSubgradeElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes)
        : VStripSegmentElement(std::move(provider), std::move(axes))
    {
    }
    void Paint(cairo_t* context) override;
};

// Opaque grey; the flag is kept for the sheets.
class VKVLPWobElement : public VStripSegmentElement {
public:
    VKVLPWobElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, bool flag)
        : VStripSegmentElement(std::move(provider), std::move(axes)), flag_(flag)
    {
    }
    void Paint(cairo_t* context) override;

private:
    bool flag_;
};
