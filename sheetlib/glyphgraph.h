#pragma once

// Small glyphs at the points of a provider: the butt straps of the sheet of
// additional parameters. The glyph's size is the sheet's (centimetres),
// given when the element is made, never the tuning file's.

#include <cstdint>
#include <memory>
#include <vector>

#include "grlib/axes.h"
#include "grlib/dataprovider.h"
#include "grlib/element.h"
#include "sheetlib/sheetsettings.h"

// A butt strap centred on the origin: three horizontal strokes, the middle
// one b either side, the outer ones b/2 either side at ±d, where b is the
// size's half and d its sixth, each rounded up to whole device units.
struct VButtStrapGlyph {
    static void Draw(cairo_t* context, const VDrawingDevice& device, double size);
};

// Every visible point of the provider as a glyph, clipped to the area's
// left and right sides only, 0.02 cm wide strokes in the colour.
template <class Glyph>
class VGlyphGraph : public VElement {
public:
    // Axes and provider required ("Null pointer").
    VGlyphGraph(std::shared_ptr<VAxes> axes, std::shared_ptr<VDataProvider> provider, uint32_t colour,
                double size = kSheetGlyphSize);
    void Paint(cairo_t* context) override;

private:
    std::shared_ptr<VAxes> axes_;
    std::shared_ptr<VDataProvider> provider_;
    uint32_t colour_;
    double size_;
    std::vector<uint64_t> range_;
};

extern template class VGlyphGraph<VButtStrapGlyph>;
