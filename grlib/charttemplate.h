#pragma once

// A chart element of a report template turned into a built VDBChart. The
// report builder reads the template and hands its attributes over as plain
// lists.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dblib/ibdatabase.h"
#include "dblib/ibvalue.h"
#include "grlib/dbchart.h"

// Attributes of a template element as name and value, in document order.
using VChartAttributes = std::vector<std::pair<std::wstring, std::wstring>>;

// One "graph" child of a chart element: "sql", "type", "legend", "color",
// "fill_color", and the values the report binds to the markers of its SQL.
struct VChartTemplateGraph {
    VChartAttributes attributes;
    VIBParameters parameters;
};

// A chart element of a report template: "width", "height", "title",
// "show_x_lines", "show_x_coord", "show_y_lines", "show_y_coord", and its
// "graph" children in document order.
struct VChartTemplate {
    VChartAttributes attributes;
    std::vector<VChartTemplateGraph> graphs;
};

// Makes and builds the chart of a template element: width 800 and height
// 600 unless given (a whole number of pixels from 1 to 32767, cairo's
// largest image side, else a runtime error naming the attribute), the title (empty unless given), each switch on when
// its attribute is "1" and off for any other value (left as the chart has it
// when absent), and one graph per child that has "sql" (the others are
// skipped) with "type" "SQUARE", an empty "legend", "color" 0x00FF00FF and
// "fill_color" 0x00FF0050 unless given, colours read by ParseColour. The
// errors of Build come out unchanged.
std::unique_ptr<VDBChart> MakeChartFromTemplate(std::shared_ptr<VIBDatabase> database,
                                                std::shared_ptr<VIBTransaction> transaction,
                                                const VChartTemplate& chart);
