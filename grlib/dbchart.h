#pragma once

// The chart a report draws straight from the database: a white page with
// the title in a header, one framed chart area with optional grids and a
// legend, and one graph per description fed by its own query. The report
// builder makes it on the report's database and transaction, sets the
// switches, adds the graphs, builds it at a size and writes it with
// WritePNG or WriteSVG (charttemplate.h does all of that but the writing
// from a template's chart element).

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dblib/ibdatabase.h"
#include "dblib/ibvalue.h"
#include "grlib/area.h"
#include "grlib/axes.h"
#include "grlib/drawing.h"
#include "grlib/element.h"

// One graph of a chart: its query (with the values bound to the query's "?"
// markers), its type ("BARCHART", "SQUARE", "XTEXT", "LINE" or "STICK",
// letter case ignored), its legend text (empty: not in the legend), its
// colour and its fill colour (bars and squares; the flagged points of lines
// and sticks), colours 0xRRGGBBAA.
struct VDBChartGraph {
    VDBChartGraph(const std::wstring& query, const std::wstring& type, const std::wstring& legend, uint32_t colour,
                  uint32_t fillColour, const VIBParameters& parameters = VIBParameters())
        : query(query), type(type), legend(legend), colour(colour), fillColour(fillColour), parameters(parameters)
    {
    }

    std::wstring query;
    std::wstring type;
    std::wstring legend;
    uint32_t colour;
    uint32_t fillColour;
    VIBParameters parameters;
};

class VDBChart : public VDrawing {
public:
    // Both required: "Null pointer" otherwise.
    VDBChart(std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction);
    ~VDBChart() override;

    // The vertical grid, its labels, the horizontal grid, its labels; all
    // off at first.
    void SetShowXLines(bool show) { xLines_ = show; }
    void SetShowXCoord(bool show) { xCoord_ = show; }
    void SetShowYLines(bool show) { yLines_ = show; }
    void SetShowYCoord(bool show) { yCoord_ = show; }
    bool GetShowXLines() const { return xLines_; }
    bool GetShowXCoord() const { return xCoord_; }
    bool GetShowYLines() const { return yLines_; }
    bool GetShowYCoord() const { return yCoord_; }
    void AddGraph(const VDBChartGraph& graph) { graphs_.push_back(graph); }
    const std::vector<VDBChartGraph>& GetGraphs() const { return graphs_; }

    // Builds the page at width × height pixels of a 96 dpi device: layers
    // "Background", "Frames", "GridLines", "Graph", "Legend" in painting
    // order; a header area width × 50 with the title; the chart area
    // (width - 50) × (height - 100) at (50, 50) with its frame, the grids
    // (horizontal before vertical), the legend and the graphs, each query run
    // as the graph is made; then the axes fitted to the data, x before y. A
    // type none of the five raises "Тип графика <type> не поддерживается"
    // with this file and line, and a query's error comes out as the provider
    // raises it; the chart is then of no use. A second Build starts anew.
    void Build(const std::wstring& title, double width, double height);

    // What Build made, for those that look at it; empty before.
    const std::shared_ptr<VArea>& GetHeaderArea() const { return headerArea_; }
    const std::shared_ptr<VArea>& GetChartArea() const { return chartArea_; }
    const std::shared_ptr<VAxes>& GetAxes() const { return axes_; }
    // The graph elements in the order of the graphs.
    const std::vector<std::shared_ptr<VElement>>& GetGraphElements() const { return graphElements_; }

private:
    std::shared_ptr<VIBDatabase> database_;
    std::shared_ptr<VIBTransaction> transaction_;
    std::vector<VDBChartGraph> graphs_;
    bool xLines_ = false;
    bool xCoord_ = false;
    bool yLines_ = false;
    bool yCoord_ = false;
    std::shared_ptr<VArea> headerArea_;
    std::shared_ptr<VArea> chartArea_;
    std::shared_ptr<VAxes> axes_;
    std::vector<std::shared_ptr<VElement>> graphElements_;
};
