#pragma once

// The polyline of a provider's points through an axes, in two styles: points
// whose flag word is 0 in the normal colour and dash, the others in the
// flagged colour and dash (a doubtful stretch of a measured curve shows
// dashed). The conventions of decorationelements.h hold.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "grlib/axes.h"
#include "grlib/dataprovider.h"
#include "grlib/element.h"

// One stroke of a line graph: the points from..to joined in index order, in
// the style of the flag word.
struct VLineStroke {
    uint64_t from = 0;
    uint64_t to = 0;
    uint64_t flags = 0;

    bool operator==(const VLineStroke&) const = default;
};

// Calls stroke (VLineStroke) for each stroke that painting the points
// first..last makes: a stroke ends wherever the flag word changes and at the
// last point, each piece k -> k + 1 in the style of point k; a last stroke
// holding only the last point (drawing nothing) follows in that point's
// style. Nothing is stored.
template <typename Stroke>
void ForEachLineStroke(const VDataProvider& provider, uint64_t first, uint64_t last, Stroke&& stroke)
{
    uint64_t from = first;
    uint64_t previous = provider.GetFlags(first);
    for (uint64_t i = first + 1; i <= last; ++i) {
        const uint64_t flags = provider.GetFlags(i);
        if (flags != previous || i == last) {
            stroke(VLineStroke{from, i, previous});
            from = i;
        }
        previous = flags;
    }
    stroke(VLineStroke{last, last, provider.GetFlags(last)});
}

// The same strokes in a vector.
std::vector<VLineStroke> CutIntoStrokes(const VDataProvider& provider, uint64_t first, uint64_t last);

class VLineGraph : public VElement {
public:
    // Dashes are (on, off) in millimetres, (0, 0) solid; the area is entered
    // with the clip flags.
    VLineGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, const uint32_t& colour,
               const uint32_t& flaggedColour, double width, int clip, const std::pair<double, double>& dash,
               const std::pair<double, double>& flaggedDash);
    // Only the visible index range is mapped and drawn.
    void Paint(cairo_t* context) override;

private:
    void ApplyStyle(cairo_t* context, uint64_t flags) const;

    std::shared_ptr<VDataProvider> provider_;
    std::shared_ptr<VAxes> axes_;
    uint32_t colour_;
    uint32_t flaggedColour_;
    std::pair<double, double> dash_;
    std::pair<double, double> flaggedDash_;
    double width_;
    int clip_;
    std::vector<uint64_t> range_;
};
