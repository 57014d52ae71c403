/*
 * Assembles the report chart's drawing from the stored switches and graph descriptions. Build
 * discards any earlier layers and graph elements, lays out a header strip and a chart area, and
 * attaches frame, legend, grid and graph elements to named layers. All graphs share one VAxes, so
 * the axes are fitted only after the last provider is added. Each graph gets its own VQueryData on
 * the chart's database and transaction.
 */
#include "grlib/dbchart.h"

#include <cwctype>
#include <stdexcept>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "grlib/colour.h"
#include "grlib/decorationelements.h"
#include "grlib/graphelements.h"
#include "grlib/gridlines.h"
#include "grlib/linegraph.h"
#include "grlib/querydata.h"

namespace {

// This lets graph types match in any letter case, so "Line" becomes "LINE".
std::wstring Upper(std::wstring text)
{
    for (auto& c : text)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return text;
}

// Lengths of the page in pixels: the header's height and the free margin
// left of, above and below the chart area.
constexpr double kHeaderHeight = 50;
constexpr double kMargin = 50;
constexpr double kLineWidth = 0.2;  // mm, every graph and the frame

}  // namespace

VDBChart::VDBChart(std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction)
    : database_(std::move(database)), transaction_(std::move(transaction))
{
    // Both are checked here because every query that Build starts runs on them.
    if (!database_ || !transaction_)
        throw MakeNullPointerError(__FILE__, __LINE__);
}

VDBChart::~VDBChart() = default;

void VDBChart::Build(const std::wstring& title, double width, double height)
{
    SetResolution(96, 96);
    SetSize(width, height);
    // Clearing both makes a second Build start from an empty drawing instead of stacking a second
    // set of layers.
    layers_.clear();
    graphElements_.clear();
    // The layers are added in painting order, so the graphs cover the grids and the legend covers
    // the graphs.
    for (const wchar_t* name : {L"Background", L"Frames", L"GridLines", L"Graph", L"Legend"})
        AddLayer(name);

    FindLayer(L"Background")->AddElement(std::make_shared<VBackgroundElement>(0xFFFFFFFF));

    headerArea_ = std::make_shared<VArea>();
    headerArea_->SetSize(width, kHeaderHeight);
    headerArea_->SetPosition(0, 0);
    auto header = std::make_shared<VHeaderElement>(headerArea_, device_);
    header->AddLine(title);
    FindLayer(L"Frames")->AddElement(header);

    chartArea_ = std::make_shared<VArea>();
    // Only the left margin comes off the width, while the height loses both top and bottom; at 800
    // × 600 the area is 750 × 500 at (50, 50), just below the 50-pixel header.
    chartArea_->SetSize(width - kMargin, height - 2 * kMargin);
    chartArea_->SetPosition(kMargin, kMargin);
    axes_ = std::make_shared<VAxes>(chartArea_, device_);
    FindLayer(L"Frames")->AddElement(
        std::make_shared<VAreaFrameElement>(chartArea_, device_, kLineWidth, VAreaFrameElement::All));

    // The legend is made before the graphs and filled in the loop below.
    auto legend = std::make_shared<VLegendElement>(axes_, false);
    FindLayer(L"Legend")->AddElement(legend);

    const auto grids = FindLayer(L"GridLines");
    // The grids follow the switches as they stand when Build runs, so changing a switch later
    // takes another Build.
    if (yLines_)
        grids->AddElement(std::make_shared<VGridLinesYElement>(axes_, yCoord_, -1));
    if (xLines_)
        grids->AddElement(std::make_shared<VGridLinesXElement>(axes_, xCoord_));

    const auto graphLayer = FindLayer(L"Graph");
    for (const VDBChartGraph& graph : graphs_) {
        // Making the provider runs its query, so a query error stops Build at this graph with the
        // earlier graphs already attached.
        auto data = std::make_shared<VQueryData>(database_, transaction_, graph.query, graph.parameters);
        const std::wstring type = Upper(graph.type);
        std::shared_ptr<VElement> element;
        if (type == L"BARCHART") {
            element = std::make_shared<VBarGraph>(data, axes_, graph.colour, graph.fillColour, kLineWidth, 0, true);
        } else if (type == L"SQUARE") {
            element = std::make_shared<VSquareGraph>(data, axes_, graph.colour, graph.fillColour, kLineWidth,
                                                     VArea::ClipAll, true);
        } else if (type == L"XTEXT") {
            element = std::make_shared<VTextGraph>(data, axes_, 1, 5);
        } else if (type == L"LINE") {
            const std::pair<double, double> solid(0, 0);
            element = std::make_shared<VLineGraph>(data, axes_, graph.colour, graph.fillColour, kLineWidth,
                                                   VArea::ClipAll, solid, solid);
        } else if (type == L"STICK") {
            element = std::make_shared<VStickGraph>(data, axes_, graph.colour, graph.fillColour, kLineWidth,
                                                    VArea::ClipAll, true);
        } else {
            // An unknown type throws after the earlier graphs were attached, leaving the chart
            // half built.
            throw MakeRuntimeError(WStringToUtf8(L"Тип графика " + graph.type + L" не поддерживается"), __FILE__,
                                   __LINE__);
        }
        graphLayer->AddElement(element);
        graphElements_.push_back(element);
        // Empty legend text keeps a graph out of the legend; otherwise the text becomes the
        // provider's name before the legend receives it.
        if (!graph.legend.empty()) {
            data->SetName(graph.legend);
            legend->AddGraph(data, graph.colour);
        }
        // Every provider joins the axes whether or not it is in the legend, so all of them count
        // when fitting.
        axes_->AddProvider(data);
    }
    // Fitting after the loop lets the scales span every graph's data, x before y.
    axes_->FitScaleXToProviders();
    axes_->FitScaleYToProviders();
}
