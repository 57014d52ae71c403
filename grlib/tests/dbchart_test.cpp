/*
 * Builds charts from SQL queries against a test table and checks what VDBChart makes of them. It
 * covers one drawing element per graph chosen by the type name, the five layers, the header and
 * chart areas, the grid switches, the legend, errors, bound parameters, building from a
 * VChartTemplate, and PNG and SVG output. DBChartTest fills the table and opens one transaction
 * per test, then rolls it back, so no test sees another's rows. The tests read layers, areas and
 * elements only after Build, and a second Build replaces what the first made.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "baselib/testing/tempdir.h"
#include "dblib/testing/fbtest.h"
#include "grlib/charttemplate.h"
#include "grlib/dbchart.h"
#include "grlib/decorationelements.h"
#include "grlib/graphelements.h"
#include "grlib/gridlines.h"
#include "grlib/linegraph.h"
#include "grlib/querydata.h"
#include "grlib/testing/charttable/charttable.h"
#include "grlib/testing/pngcompare.h"

namespace dbchart_test {

// X and Y in ascending X are enough for every graph type used here except XTEXT, which also gets a
// LABEL column.
const std::wstring kPoints = L"SELECT X, Y FROM GR_POINTS ORDER BY X";

// A fresh database with twelve chart points, and the chart's transaction.
class DBChartTest : public testing_support::BaseFixture {
protected:
    void SetUp() override
    {
        BaseFixture::SetUp();
        testing_support::CreateChartTable(*db_, "GR_POINTS", 12);
        transaction_ = std::make_shared<VIBTransaction>();
        // Every chart in a test shares this transaction.
        db_->StartTransaction(*transaction_);
    }
    void TearDown() override
    {
        // Rolling back discards whatever a test wrote, whether it passed or failed.
        db_->RollbackAfterFailure(*transaction_);
        BaseFixture::TearDown();
    }
    // Each call gives a new chart that has not been built yet.
    std::unique_ptr<VDBChart> Chart() { return std::make_unique<VDBChart>(db_, transaction_); }

    std::shared_ptr<VIBTransaction> transaction_;
};

TEST_F(DBChartTest, OneElementPerTypeWhateverItsCase)
{
    auto chart = Chart();
    // The type name matches in any case: line, BarChart, SQUARE, xtext and Stick each map to their
    // element, in the order the graphs were added.
    chart->AddGraph(VDBChartGraph(kPoints, L"line", L"", 0xFF0000FF, 0x0000FFFF));
    chart->AddGraph(VDBChartGraph(kPoints, L"BarChart", L"", 0, 0));
    chart->AddGraph(VDBChartGraph(kPoints, L"SQUARE", L"", 0, 0));
    chart->AddGraph(VDBChartGraph(L"SELECT X, Y, LABEL FROM GR_POINTS ORDER BY X", L"xtext", L"", 0, 0));
    chart->AddGraph(VDBChartGraph(kPoints, L"Stick", L"", 0, 0));
    chart->Build(L"", 800, 600);
    const auto& elements = chart->GetGraphElements();
    ASSERT_EQ(elements.size(), 5u);
    EXPECT_NE(dynamic_cast<VLineGraph*>(elements[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<VBarGraph*>(elements[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<VSquareGraph*>(elements[2].get()), nullptr);
    EXPECT_NE(dynamic_cast<VTextGraph*>(elements[3].get()), nullptr);
    EXPECT_NE(dynamic_cast<VStickGraph*>(elements[4].get()), nullptr);
    const auto graphs = chart->FindLayer(L"Graph");
    ASSERT_EQ(graphs->GetElementCount(), 5u);
    // The Graph layer holds the same element objects as GetGraphElements, not copies.
    EXPECT_EQ(graphs->GetElement(0), elements[0]);
}

TEST_F(DBChartTest, AnUnsupportedTypeIsNamedInTheError)
{
    auto chart = Chart();
    chart->AddGraph(VDBChartGraph(kPoints, L"LINE", L"", 0, 0));
    chart->AddGraph(VDBChartGraph(kPoints, L"PIE", L"", 0, 0));
    try {
        chart->Build(L"", 800, 600);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // The message starts with the unsupported type's name followed by the source file, so
        // rfind at position 0 checks only that prefix.
        EXPECT_EQ(std::string(e.what()).rfind("Тип графика PIE не поддерживается dbchart.cpp:", 0), 0u) << e.what();
    }
}

TEST_F(DBChartTest, LayersAreasAndGridsAsSwitched)
{
    auto chart = Chart();
    chart->AddGraph(VDBChartGraph(kPoints, L"LINE", L"", 0, 0));
    chart->Build(L"Заголовок", 800, 600);
    // With no grid switch set, GridLines stays empty, while Frames holds two elements.
    ASSERT_EQ(chart->GetLayerCount(), 5u);
    EXPECT_EQ(chart->GetWidth(), 800);
    EXPECT_EQ(chart->GetHeight(), 600);
    // 96 pixels per inch divided by 2.54 cm per inch, about 37.8 pixels per centimetre.
    EXPECT_DOUBLE_EQ(chart->GetDevice()->xResolution, 96 / 2.54);
    const wchar_t* names[] = {L"Background", L"Frames", L"GridLines", L"Graph", L"Legend"};
    const size_t counts[] = {1, 2, 0, 1, 1};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(chart->FindLayer(names[i])->GetElementCount(), counts[i]) << i;
    const auto& header = *chart->GetHeaderArea();
    EXPECT_EQ(header.GetWidth(), 800);
    EXPECT_EQ(header.GetHeight(), 50);
    EXPECT_EQ(header.GetLeft(), 0);
    EXPECT_EQ(header.GetTop(), 0);
    const auto& area = *chart->GetChartArea();
    // The chart area is the page less 50 pixels on the left and 100 of the height, below the
    // 50-pixel header: 800 − 50 = 750 wide and 600 − 100 = 500 high.
    EXPECT_EQ(area.GetWidth(), 750);
    EXPECT_EQ(area.GetHeight(), 500);
    EXPECT_EQ(area.GetLeft(), 50);
    EXPECT_EQ(area.GetTop(), 50);
    // The axes fitted to the points: x 0 to 110 and y 0 to 39.9 visible.
    const auto& axes = *chart->GetAxes();
    EXPECT_LE(axes.GetMinX(), 0);
    EXPECT_GE(axes.GetMaxX(), 110);
    EXPECT_LE(axes.GetMinY(), 0);
    EXPECT_GE(axes.GetMaxY(), 39.9);

    auto both = Chart();
    both->SetShowXLines(true);
    both->SetShowYLines(true);
    // A chart with no graphs still builds, here with both grids on.
    both->Build(L"", 800, 600);
    const auto grids = both->FindLayer(L"GridLines");
    ASSERT_EQ(grids->GetElementCount(), 2u);
    // The y grid is added before the x grid.
    EXPECT_NE(dynamic_cast<VGridLinesYElement*>(grids->GetElement(0).get()), nullptr);
    EXPECT_NE(dynamic_cast<VGridLinesXElement*>(grids->GetElement(1).get()), nullptr);
}

TEST_F(DBChartTest, ASecondBuildStartsAnew)
{
    auto chart = Chart();
    chart->SetShowYLines(true);
    chart->AddGraph(VDBChartGraph(kPoints, L"LINE", L"Л", 0, 0));
    chart->Build(L"", 800, 600);
    // Built again at 400 × 300, the chart keeps one graph and one grid, and its area shrinks to
    // 400 − 50 = 350 wide.
    chart->Build(L"", 400, 300);
    EXPECT_EQ(chart->GetLayerCount(), 5u);
    EXPECT_EQ(chart->FindLayer(L"Graph")->GetElementCount(), 1u);
    EXPECT_EQ(chart->FindLayer(L"GridLines")->GetElementCount(), 1u);
    EXPECT_EQ(chart->GetChartArea()->GetWidth(), 350);
    EXPECT_EQ(chart->GetGraphElements().size(), 1u);
}

TEST_F(DBChartTest, AGraphWithoutLegendIsDrawnButNotListed)
{
    auto chart = Chart();
    chart->AddGraph(VDBChartGraph(kPoints, L"LINE", L"Путь 1", 0, 0));
    chart->AddGraph(VDBChartGraph(kPoints, L"STICK", L"", 0, 0));
    chart->Build(L"", 800, 600);
    EXPECT_EQ(chart->FindLayer(L"Graph")->GetElementCount(), 2u);
    const auto* legend = dynamic_cast<VLegendElement*>(chart->FindLayer(L"Legend")->GetElement(0).get());
    ASSERT_NE(legend, nullptr);
    // Only the graph with a legend text is counted.
    EXPECT_EQ(legend->GetGraphCount(), 1u);
    const auto* stick = dynamic_cast<VStickGraph*>(chart->GetGraphElements().at(1).get());
    ASSERT_NE(stick, nullptr);
}

TEST_F(DBChartTest, QueryErrorsComeOutOfBuild)
{
    auto chart = Chart();
    // A query without a Y column fails when Build runs it, not when the graph is added.
    chart->AddGraph(VDBChartGraph(L"SELECT X FROM GR_POINTS", L"LINE", L"", 0, 0));
    EXPECT_THROW(chart->Build(L"", 800, 600), std::runtime_error);
    // A chart without a database or without a transaction is refused when it is constructed.
    EXPECT_THROW(VDBChart(nullptr, transaction_), std::runtime_error);
    EXPECT_THROW(VDBChart(db_, nullptr), std::runtime_error);
}

// Values from the report reach the queries as bound parameters.
TEST_F(DBChartTest, GraphParametersAreBound)
{
    auto chart = Chart();
    // A lone quote as the second value would break the statement if it were pasted into the SQL
    // text, so building without error shows that the values travel as parameters.
    chart->AddGraph(VDBChartGraph(L"SELECT X, Y FROM GR_POINTS WHERE X < ? AND LABEL <> ? ORDER BY X", L"LINE",
                                  L"", 0, 0, VIBParameters().AddDouble(35).AddString(L"'")));
    chart->Build(L"", 800, 600);
    const auto* line = chart->GetGraphElements().at(0).get();
    ASSERT_NE(line, nullptr);
    VChartTemplate t;
    // A template graph pairs its attribute map with its own parameters; here one placeholder gets
    // one value.
    t.graphs.push_back({{{L"sql", L"SELECT X, Y FROM GR_POINTS WHERE X < ?"}}, VIBParameters().AddDouble(35)});
    EXPECT_NO_THROW(MakeChartFromTemplate(db_, transaction_, t));
}

TEST_F(DBChartTest, TemplateDefaultsAndAttributes)
{
    VChartTemplate empty;
    empty.graphs.push_back({{{L"type", L"LINE"}}, VIBParameters()});  // no sql: skipped
    auto chart = MakeChartFromTemplate(db_, transaction_, empty);
    // Without attributes the page is 800 × 600, and every grid and coordinate switch is off.
    EXPECT_EQ(chart->GetWidth(), 800);
    EXPECT_EQ(chart->GetHeight(), 600);
    EXPECT_FALSE(chart->GetShowXLines());
    EXPECT_FALSE(chart->GetShowXCoord());
    EXPECT_FALSE(chart->GetShowYLines());
    EXPECT_FALSE(chart->GetShowYCoord());
    EXPECT_TRUE(chart->GetGraphs().empty());

    VChartTemplate full;
    // Height is read after trimming spaces, and only "1" turns a switch on, so "yes" leaves the y
    // lines off.
    full.attributes = {{L"width", L"640"},       {L"height", L" 480 "},     {L"title", L"График"},
                       {L"show_x_lines", L"1"}, {L"show_x_coord", L"1"}, {L"show_y_lines", L"yes"},
                       {L"show_y_coord", L"0"}};
    full.graphs.push_back({{{L"sql", kPoints}}, VIBParameters()});
    full.graphs.push_back({{{L"sql", kPoints}, {L"type", L"line"}, {L"legend", L"Л"}, {L"color", L"0x112233FF"},
                            {L"fill_color", L"0x445566ff"}},
                           VIBParameters()});
    chart = MakeChartFromTemplate(db_, transaction_, full);
    EXPECT_EQ(chart->GetWidth(), 640);
    EXPECT_EQ(chart->GetHeight(), 480);
    EXPECT_TRUE(chart->GetShowXLines());
    EXPECT_TRUE(chart->GetShowXCoord());
    EXPECT_FALSE(chart->GetShowYLines());
    EXPECT_FALSE(chart->GetShowYCoord());
    ASSERT_EQ(chart->GetGraphs().size(), 2u);
    const VDBChartGraph& first = chart->GetGraphs()[0];
    EXPECT_EQ(first.type, L"SQUARE");
    EXPECT_EQ(first.legend, L"");
    EXPECT_EQ(first.colour, 0x00FF00FFu);
    EXPECT_EQ(first.fillColour, 0x00FF0050u);
    const VDBChartGraph& second = chart->GetGraphs()[1];
    // The type keeps the case it was given, while colours are parsed as hex in either case, so
    // 0x445566ff becomes 0x445566FF.
    EXPECT_EQ(second.type, L"line");
    EXPECT_EQ(second.legend, L"Л");
    EXPECT_EQ(second.colour, 0x112233FFu);
    EXPECT_EQ(second.fillColour, 0x445566FFu);
    // Of the switches, only show_x_lines is on, so one grid element is built.
    EXPECT_EQ(chart->FindLayer(L"GridLines")->GetElementCount(), 1u);

    // Each value must fail: empty, not a number, zero, negative, with a unit, and 40000.
    for (const wchar_t* bad : {L"", L"abc", L"0", L"-5", L"12px", L"40000"}) {
        VChartTemplate t;
        t.attributes = {{L"height", bad}};
        try {
            MakeChartFromTemplate(db_, transaction_, t);
            ADD_FAILURE() << "no error for a height of \"" << bad << "\"";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Неверное значение атрибута height: ", 0), 0u) << e.what();
        }
    }
}

// LINE, BARCHART, STICK and SQUARE over the fixture points with both grids
// and no texts at all, compared with the image kept beside the tests.
TEST_F(DBChartTest, AChartWithoutTextsMatchesItsGoldenImage)
{
    auto chart = Chart();
    chart->SetShowXLines(true);
    chart->SetShowYLines(true);
    // The queries add FLAGS, SIZE_X and SIZE_Y columns and shift or scale X and Y, so the four
    // graphs do not sit on top of one another.
    chart->AddGraph(VDBChartGraph(L"SELECT X, Y, FLAGS FROM GR_POINTS ORDER BY X", L"LINE", L"", 0x3333FFFF,
                                  0xFF00FFFF));
    chart->AddGraph(VDBChartGraph(L"SELECT X + 2 AS X, Y / 2 AS Y, 3.0 AS SIZE_X FROM GR_POINTS ORDER BY X",
                                  L"BARCHART", L"", 0x008000FF, 0x00800050));
    chart->AddGraph(VDBChartGraph(L"SELECT X + 7 AS X, -Y AS Y, FLAGS FROM GR_POINTS ORDER BY X", L"STICK", L"",
                                  0x993366FF, 0xFFCC33FF));
    chart->AddGraph(VDBChartGraph(L"SELECT X, Y - 10 AS Y, SIZE_X, 5.0 AS SIZE_Y FROM GR_POINTS ORDER BY X",
                                  L"SQUARE", L"", 0x00FF00FF, 0x00FF0050));
    chart->Build(L"", 400, 300);
    testing_support::TempDir dir;
    // The PNG goes to a temporary directory, and MatchesGolden compares it with the stored image.
    chart->SavePNG(dir.file("chart.png"));
    EXPECT_TRUE(testing_support::MatchesGolden(dir.file("chart.png"), "grlib/tests/golden/db_chart.png"));
}

// A chart with every text, written as PNG into a stream as the reports do.
TEST_F(DBChartTest, ALabelledChartIsWrittenAsPNG)
{
    VChartTemplate t;
    t.attributes = {{L"title", L"Отступления по километрам"}, {L"show_x_lines", L"1"}, {L"show_x_coord", L"1"},
                    {L"show_y_lines", L"1"}, {L"show_y_coord", L"1"}};
    t.graphs.push_back({{{L"sql", L"SELECT X - 3 AS X, Y / 2 AS Y, SIZE_X, LABEL FROM GR_POINTS ORDER BY X"}, {L"type", L"BARCHART"},
                         {L"legend", L"Столбцы"}},
                        VIBParameters()});
    t.graphs.push_back({{{L"sql", L"SELECT X, Y, FLAGS FROM GR_POINTS ORDER BY X"}, {L"type", L"LINE"},
                         {L"legend", L"Линия"}, {L"color", L"0x3333FFFF"}, {L"fill_color", L"0xFF0000FF"}},
                        VIBParameters()});
    // The XTEXT graph renames SHORT_LABEL to LABEL, the column name the text graph reads.
    t.graphs.push_back({{{L"sql", L"SELECT X, 0 AS Y, SHORT_LABEL AS LABEL FROM GR_POINTS ORDER BY X"},
                         {L"type", L"XTEXT"}},
                        VIBParameters()});
    auto chart = MakeChartFromTemplate(db_, transaction_, t);
    std::ostringstream png;
    chart->WritePNG(png);
    const std::string bytes = png.str();
    ASSERT_GT(bytes.size(), 1000u);
    // A PNG file's signature has the letters PNG at bytes 1 to 3.
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    // Setting MV_KEEP_CHART to a path keeps a copy of the bytes there for inspection.
    if (const char* keep = std::getenv("MV_KEEP_CHART")) {
        std::ofstream(keep, std::ios::binary) << bytes;
    }
    std::ostringstream svg;
    chart->WriteSVG(svg);
    EXPECT_NE(svg.str().find("<svg"), std::string::npos);
}

}  // namespace dbchart_test
