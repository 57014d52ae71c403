#pragma once

// The event strip of the kilometre sheets and the labels in the right
// margin: each event a column of seven rotated texts at its coordinate,
// pushed along so no two columns overlap; events that do not fit stay
// unmarked for the next page. Beside the areas: the column headings, the
// names of the areas, the page's title and the two summary lines.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "grlib/area.h"
#include "grlib/axes.h"
#include "grlib/drawingdevice.h"
#include "grlib/element.h"
#include "grlib/recordproviders.h"
#include "grlib/textprovider.h"

// The column of each event from its pixel x, in the order given: each next
// column at least `step` pixels further on (to the left when reversed) from
// the first free position (0, or the width when reversed). An event whose
// column falls outside [0, width] is skipped (nullopt) and frees nothing.
std::vector<std::optional<double>> PlaceEventColumns(const std::vector<double>& xs, double width, double step,
                                                     bool reversed);

// The columns of the events; marks each drawn event in its provider.
class VKVLPEventElement : public VElement {
public:
    VKVLPEventElement(std::shared_ptr<VMVEventInfoData> events, std::shared_ptr<VAxes> axes);
    void Paint(cairo_t* context) override;

private:
    std::shared_ptr<VAxes> axes_;
    std::shared_ptr<VMVEventInfoData> events_;
    std::vector<uint64_t> range_;
    std::vector<double> xs_;
};

// The headings of the columns in a thin frame 8 mm right of the area. The
// sixth reads "Кол" under the instruction "ЦП-617" and "Балл" under the
// others; the instruction is the ride's, given when the element is made.
class VKVLPEventAreaName : public VElement {
public:
    VKVLPEventAreaName(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device, double width,
                       bool instructionCP617);
    void Paint(cairo_t* context) override;

private:
    std::shared_ptr<VArea> area_;
    std::shared_ptr<VDrawingDevice> device_;
    double width_;
    bool cp617_;
};

// An area's name, centred on its height, in the same frame.
class VKVLPAreaNameElement : public VElement {
public:
    VKVLPAreaNameElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device, const std::wstring& name,
                         double width);
    void Paint(cairo_t* context) override;

private:
    std::shared_ptr<VArea> area_;
    std::wstring name_;
    std::shared_ptr<VDrawingDevice> device_;
    double width_;
};

// The first text upward beside the area, ending 1 mm below its top, or
// starting 1 mm above its bottom when longer than the area.
class VKVLPPeregonElement : public VElement {
public:
    VKVLPPeregonElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device,
                        std::shared_ptr<VTextProvider> texts);
    void Paint(cairo_t* context) override;

private:
    std::shared_ptr<VArea> area_;
    std::shared_ptr<VDrawingDevice> device_;
    std::shared_ptr<VTextProvider> texts_;
};

// The first two texts upward at the area's right edge, when there are two.
class VKVLPSummaryElement : public VElement {
public:
    VKVLPSummaryElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device,
                        std::shared_ptr<VTextProvider> texts);
    void Paint(cairo_t* context) override;

private:
    std::shared_ptr<VArea> area_;
    std::shared_ptr<VDrawingDevice> device_;
    std::shared_ptr<VTextProvider> texts_;
};
