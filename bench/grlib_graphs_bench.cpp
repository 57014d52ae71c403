// The graph elements and the report chart on one core. A line graph over the
// 400 000 points of a 100 km ride at 0.25 m (a VVectorData, every 2000th
// stretch of 200 points flagged) painted window by window, 1 km a window,
// into an A4 landscape image at 96 dpi with both grids and a legend; the
// same points as sticks and as bars; then a report chart of five graphs over
// a fixture table of 50 000 rows on the embedded engine, built and written
// as PNG. Prints milliseconds per painted window for each element (the best
// of three runs by processor time), and for the chart its queries and its
// build-and-write apart.
// Targets: a 1 km window of the line graph with grids and legend within
// 3 ms; the chart built and written within 1 s beyond its queries.
//   build/bench/bench/grlib_graphs_bench [folder]
// A folder given keeps the database and a picture of the first window.

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <ibase.h>

#include "bench/resourceusage.h"
#include "dblib/dblib.h"
#include "grlib/cairocontext.h"
#include "grlib/colour.h"
#include "grlib/containerdata.h"
#include "grlib/dbchart.h"
#include "grlib/decorationelements.h"
#include "grlib/graphelements.h"
#include "grlib/gridlines.h"
#include "grlib/linegraph.h"
#include "grlib/querydata.h"
#include "grlib/testing/charttable/charttable.h"

namespace {

constexpr uint64_t kPoints = 400000;
constexpr double kStep = 0.25;
constexpr int kWindows = 100;
constexpr uint64_t kChartRows = 50000;

// The ordered searches over a vector provider's points, so that a window
// maps only its own points (the vector provider itself answers the whole
// range). Bars get the width of one pixel at this scale.
class OrderedView : public VXOrderedDataProvider {
public:
    explicit OrderedView(const VVectorData& data, double sizeX = 0) : data_(data), sizeX_(sizeX) {}
    uint64_t GetCount() const override { return data_.GetCount(); }
    double GetX(uint64_t i) const override { return data_.GetX(i); }
    double GetY(uint64_t i) const override { return data_.GetY(i); }
    double GetSizeX(uint64_t) const override { return sizeX_; }
    uint64_t GetFlags(uint64_t i) const override { return data_.GetFlags(i); }
    double GetMinY() const override { return data_.GetMinY(); }
    double GetMaxY() const override { return data_.GetMaxY(); }

private:
    const VVectorData& data_;
    double sizeX_;
};

double BestOfThree(const std::function<void()>& work)
{
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        const double cpu = ThreadProcessorSeconds();
        work();
        const double t = ThreadProcessorSeconds() - cpu;
        if (run == 0 || t < best)
            best = t;
    }
    return best;
}

// An A4 landscape page at 96 dpi with one area inside margins of 1 cm
// (1.5 cm on the left for the y labels), the axes showing 1 km across it.
struct Sheet {
    Sheet()
        : device(std::make_shared<VDrawingDevice>()),
          area(std::make_shared<VArea>()),
          width(RoundPageSize(device->ToPixelsX(29.7))),
          height(RoundPageSize(device->ToPixelsY(21.0))),
          surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)),
          context(cairo_create(surface))
    {
        area->SetPosition(std::floor(device->ToPixelsX(1.5)), std::floor(device->ToPixelsY(1)));
        area->SetSize(device->ToPixelsX(27.2), device->ToPixelsY(18.5));
        axes = std::make_shared<VAxes>(area, device);
        axes->SetScaleX(1000 / 27.2);
        axes->SetScaleY(5);
        PrepareContext(context);
    }
    ~Sheet()
    {
        cairo_destroy(context);
        cairo_surface_destroy(surface);
    }
    // Paints the element for every window of the ride (or the first
    // `windows`), a white page under each; ms per window.
    double PerWindow(const std::vector<VElement*>& elements, int windows = kWindows)
    {
        const double seconds = BestOfThree([&] {
            for (int w = 0; w < windows; ++w) {
                axes->SetOriginX(w * 1000.0);
                cairo_set_source_rgb(context, 1, 1, 1);
                cairo_paint(context);
                for (VElement* e : elements) {
                    e->BeginPaint(context);
                    e->Paint(context);
                    e->EndPaint(context);
                }
            }
            cairo_surface_flush(surface);
        });
        return seconds * 1000 / windows;
    }

    std::shared_ptr<VDrawingDevice> device;
    std::shared_ptr<VArea> area;
    std::shared_ptr<VAxes> axes;
    int width;
    int height;
    cairo_surface_t* surface;
    cairo_t* context;
};

void CreateDatabase(const std::string& path)
{
    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = 0;
    isc_tr_handle tr = 0;
    const std::string sql =
        "CREATE DATABASE '" + path + "' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1251";
    isc_dsql_execute_immediate(status, &handle, &tr, 0, sql.c_str(), SQL_DIALECT_V6, nullptr);
    if (status[0] == 1 && status[1])
        throw std::runtime_error("CREATE DATABASE: " + GetStatusText(status));
    isc_detach_database(status, &handle);
}

}  // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    const fs::path dir = argc > 1 ? fs::path(argv[1])
                                  : fs::temp_directory_path() / ("grlib_graphs_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir / "lock");
    setenv("FIREBIRD_LOCK", (dir / "lock").c_str(), 1);

    VVectorData data;
    data.Reserve(kPoints);
    for (uint64_t i = 0; i < kPoints; ++i) {
        const double x = i * kStep;
        data.AddPoint(x, 20 * std::sin(x / 50) + 5 * std::sin(x / 7), (i / 200) % 10 == 9 ? 1 : 0);
    }
    data.SetName(L"Уровень");
    auto ordered = std::make_shared<OrderedView>(data);
    ordered->SetName(L"Уровень");
    auto bars = std::make_shared<OrderedView>(data, 1.0);
    auto whole = std::shared_ptr<VVectorData>(&data, [](VVectorData*) {});

    Sheet sheet;
    const std::pair<double, double> solid(0, 0), dashed(1, 1);
    VGridLinesXElement gridX(sheet.axes, true);
    VGridLinesYElement gridY(sheet.axes, true, -1);
    VLegendElement legend(sheet.axes, true);
    sheet.axes->SetCaption(L"Уровень, мм");
    legend.AddGraph(ordered, 0x3333FFFF);
    VLineGraph line(ordered, sheet.axes, 0x3333FFFF, 0xFF0000FF, 0.2, 12, solid, dashed);
    VLineGraph lineWhole(whole, sheet.axes, 0x3333FFFF, 0xFF0000FF, 0.2, 12, solid, dashed);
    VStickGraph sticks(ordered, sheet.axes, 0x008000FF, 0xFF0000FF, 0.2, 15, false);
    VBarGraph barGraph(bars, sheet.axes, 0x993366FF, 0xFFCC3380, 0.2, 15, false);

    std::printf("A4 landscape at 96 dpi (%d x %d), area %.0f x %.0f px, %llu points at %.2f m, %d windows of 1 km\n",
                sheet.width, sheet.height, sheet.area->GetWidth(), sheet.area->GetHeight(),
                static_cast<unsigned long long>(kPoints), kStep, kWindows);
    const double blank = sheet.PerWindow({});
    std::printf("%-52s %8.3f ms per window\n", "white page alone", blank);
    struct Row {
        const char* name;
        std::vector<VElement*> elements;
        int windows;
    } rows[] = {
        {"x grid with labels", {&gridX}, kWindows},
        {"y grid with labels", {&gridY}, kWindows},
        {"legend with caption", {&legend}, kWindows},
        {"line graph (4000 points, flagged runs dashed)", {&line}, kWindows},
        {"line graph + both grids + legend", {&gridY, &gridX, &line, &legend}, kWindows},
        {"stick graph (4000 sticks)", {&sticks}, kWindows},
        {"bar graph (4000 bars of 1 m)", {&barGraph}, kWindows},
        {"line graph over the whole VVectorData (400 000)", {&lineWhole}, 5},
    };
    for (const auto& r : rows) {
        const double ms = sheet.PerWindow(r.elements, r.windows);
        std::printf("%-52s %8.3f ms per window (%.3f without the page)\n", r.name, ms, ms - blank);
    }

    if (argc > 1) {
        // The last window of the line graph with its grids and legend, to look at.
        sheet.PerWindow({&gridY, &gridX, &line, &legend}, 1);
        cairo_surface_write_to_png(sheet.surface, (dir / "window.png").c_str());
    }

    int rc = 0;
    try {
        const std::string path = (dir / "chart.fdb").string();
        CreateDatabase(path);
        auto db = std::make_shared<VIBDatabase>();
        db->Connect("", path.c_str(), "SYSDBA", "masterkey", true);
        testing_support::CreateChartTable(*db, "GR_POINTS", kChartRows);
        auto tr = std::make_shared<VIBTransaction>();
        db->StartTransaction(*tr);
        const std::vector<VDBChartGraph> graphs = {
            {L"SELECT X, Y, FLAGS FROM GR_POINTS ORDER BY X", L"LINE", L"Линия", 0x3333FFFF, 0xFF0000FF},
            {L"SELECT X, Y / 2 AS Y, SIZE_X FROM GR_POINTS ORDER BY X", L"BARCHART", L"Столбцы", 0x008000FF,
             0x00800050},
            {L"SELECT X + 3 AS X, -Y AS Y, FLAGS FROM GR_POINTS ORDER BY X", L"STICK", L"Палки", 0x993366FF,
             0xFFCC33FF},
            {L"SELECT X, Y - 10 AS Y, SIZE_X, 5.0 AS SIZE_Y FROM GR_POINTS ORDER BY X", L"SQUARE", L"", 0x00FF00FF,
             0x00FF0050},
            {L"SELECT X, Y + 10 AS Y FROM GR_POINTS ORDER BY X", L"LINE", L"Вторая", 0xFF00FFFF, 0xFF00FFFF},
        };
        // Each run times the five queries alone, then the chart built (which
        // runs them again) and written; beyond the queries is the build less
        // the queries of the same run, plus the writing. The best of five.
        double queries = 1e9, build = 1e9, write = 1e9, beyond = 1e9;
        size_t bytes = 0;
        for (int run = 0; run < 5; ++run) {
            const auto t0 = std::chrono::steady_clock::now();
            for (const auto& g : graphs)
                VQueryData(db, tr, g.query);
            const auto t1 = std::chrono::steady_clock::now();
            VDBChart chart(db, tr);
            chart.SetShowXLines(true);
            chart.SetShowXCoord(true);
            chart.SetShowYLines(true);
            chart.SetShowYCoord(true);
            for (const auto& g : graphs)
                chart.AddGraph(g);
            chart.Build(L"Пять графиков по 50 000 строк", 800, 600);
            const auto t2 = std::chrono::steady_clock::now();
            std::ostringstream png;
            chart.WritePNG(png);
            const auto t3 = std::chrono::steady_clock::now();
            bytes = png.str().size();
            auto seconds = [](auto from, auto to) { return std::chrono::duration<double>(to - from).count(); };
            queries = std::min(queries, seconds(t0, t1));
            build = std::min(build, seconds(t1, t2));
            write = std::min(write, seconds(t2, t3));
            beyond = std::min(beyond, std::max(0.0, seconds(t1, t2) - seconds(t0, t1)) + seconds(t2, t3));
        }
        std::printf("chart of 5 graphs over %llu rows (800 x 600): the queries %.3f s, Build (queries included)"
                    " %.3f s, WritePNG %.3f s (%zu bytes); built and written beyond the queries %.3f s\n",
                    static_cast<unsigned long long>(kChartRows), queries, build, write, bytes, beyond);
        db->CommitTransaction(*tr);
        db->Disconnect();
    } catch (const std::exception& e) {
        std::printf("chart: %s\n", e.what());
        rc = 1;
    }
    fb_shutdown(0, fb_shutrsn_app_stopped);
    if (argc <= 1)
        fs::remove_all(dir);
    return rc;
}
