#pragma once

// Looking at a built sheet from a test: where an area lies in percent of the
// graph field, how many elements of a kind a layer holds, the constant lines
// of an axes, the events; and what a test puts in: the frames of a kilometre
// to set measured values on, a deviation, a rail-type record.

#include <cstddef>
#include <string>
#include <vector>

#include "calclib/intake/mvparameter.h"
#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/overstep.h"
#include "grlib/area.h"
#include "grlib/drawing.h"
#include "grlib/layer.h"
#include "grlib/recordproviders.h"
#include "sheetlib/extrasheet.h"

namespace testing_support {

// An area's top and height in percent of the graph field (21.0 cm less the
// margins of 0.4 and 0.1 cm, at 300 dpi); within 0.05 of the sizer's.
struct VAreaPlacement {
    double y = 0;
    double height = 0;
};

inline VAreaPlacement PlacementOf(const VArea& area)
{
    const double pixelsPerCm = 300 / 2.54;
    const double field = 21.0 - 0.4 - 0.1;
    return {(area.GetTop() / pixelsPerCm - 0.4) / field * 100, area.GetHeight() / pixelsPerCm / field * 100};
}

// The area's width in percent of the field (29.7 cm less the left margin of
// 1.0 cm and the right one of 1.5 cm).
inline double WidthPercentOf(const VArea& area)
{
    const double pixelsPerCm = 300 / 2.54;
    return area.GetWidth() / pixelsPerCm / (29.7 - 1.0 - 1.5) * 100;
}

template <class Element>
size_t CountElements(const VDrawing& drawing, const wchar_t* layer)
{
    const auto found = drawing.FindLayer(layer);
    size_t count = 0;
    for (size_t i = 0; i < found->GetElementCount(); ++i)
        if (dynamic_cast<const Element*>(found->GetElement(i).get()))
            ++count;
    return count;
}

inline size_t CountElements(const VDrawing& drawing, const wchar_t* layer)
{
    return drawing.FindLayer(layer)->GetElementCount();
}

// The values and labels of the constant lines on the named axes, in order.
inline std::vector<std::pair<double, std::wstring>> LinesOf(const std::vector<VSheetConstantLine>& lines,
                                                            const std::wstring& axes)
{
    std::vector<std::pair<double, std::wstring>> found;
    for (const VSheetConstantLine& line : lines)
        if (line.axes == axes)
            found.emplace_back(line.value, line.label);
    return found;
}

// A frame of a kilometre the test made, to set values on before drawing.
inline VMvParameter& FrameOf(const VMVKmData& km, size_t i)
{
    return const_cast<VMvParameter&>(km.GetFrame(i));
}

// The events as (coordinate, second text, kind), in their order.
struct VEventRow {
    double coord;
    std::wstring text;
    uint64_t kind;
    bool operator==(const VEventRow&) const = default;
};

inline std::vector<VEventRow> EventRows(const VMVEventInfoData& events)
{
    std::vector<VEventRow> rows;
    for (uint64_t i = 0; i < events.GetCount(); ++i)
        rows.push_back({events.GetEvent(i).coord, events.GetEvent(i).text[1], events.GetFlags(i)});
    return rows;
}

// A deviation of the type and degree over x ± 2 m, judged by the options.
inline std::shared_ptr<VBasicOverstep> MakeTestOverstep(std::shared_ptr<const VDetectOptions> options, uint32_t type,
                                                        int64_t degree, double x)
{
    VOverstepData d;
    d.type = type;
    d.degree = degree;
    d.begin = x - 2;
    d.end = x + 2;
    d.coord = x;
    d.options = std::move(options);
    return std::make_shared<VBasicOverstep>(d);
}

// A rail-type record of the a-priori data.
inline VAprinfoRailRecord MakeRailRecord(double base, double end, const wchar_t* text)
{
    VAprinfoRailRecord r;
    r.base = base;
    r.end = end;
    r.value = 1;
    r.descr = text;
    return r;
}

}  // namespace testing_support
