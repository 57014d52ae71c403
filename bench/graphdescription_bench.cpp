// Graph descriptions, the catalogue and the station-track file name on one
// core: a graphics folder of 200 descriptions (1 to 10 areas, 1 to 8 graphs
// each) loaded as the graph template tree loads it (Load, GetName,
// GetFilter, GetGroup); a description of 10 areas and 80 graphs written and
// read back 1 000 times; FindName and FindExpression over every catalogue
// row; SaveMultiPagePDF of a parameter drawing (background, frame and
// page-number elements) over 100 km with 1 km pages; MakeFileName in a folder where the first 1 000 candidates exist.
// Prints the folder's load time, descriptions per second each way,
// look-ups per second, PDF pages per second and the search's time.
// Targets: the folder within 200 ms, at least 1 000 descriptions written and
// read per second, at least 1 000 000 look-ups per second, at least 50 PDF
// pages per second.
//   build/bench/bench/graphdescription_bench [folder]

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "baselib/encoding.h"
#include "grlib/graphdescription.h"
#include "grlib/graphparametercatalogue.h"
#include "calclib/aprinfo/aprinfo.h"
#include "grlib/area.h"
#include "grlib/axes.h"
#include "grlib/decorationelements.h"
#include "grlib/parameterdrawing.h"
#include "grlib/stationtrackfile.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

VGraphDescription MakeDescription(int areas, int graphsPerArea, int seed)
{
    const VGraphParameterCatalogue& catalogue = GetGraphParameterCatalogue();
    VGraphDescription d;
    d.name = L"Описание " + std::to_wstring(seed);
    d.group = seed % 3 == 0 ? L"" : L"Группа " + std::to_wstring(seed % 7);
    d.filter = L"main;office";
    for (int a = 0; a < areas; ++a) {
        VGraphAreaDescription area;
        area.name = L"Область " + std::to_wstring(a);
        area.relSize = 100 / areas;
        area.relPos = a * 100 / areas;
        area.axes.name = area.name;
        for (int g = 0; g < graphsPerArea; ++g) {
            VStaticGraphDescription graph;
            const auto& entry = catalogue[static_cast<std::size_t>((seed + a * 8 + g) % catalogue.size())];
            graph.name = entry.second;
            graph.dataType = entry.first;
            graph.width = 0.2 + 0.1 * g;
            area.axes.graphs.push_back(graph);
        }
        area.axes.tools.push_back(VGraphToolDescription());
        d.areas.push_back(area);
    }
    return d;
}

}  // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    const fs::path root = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "graphdescription_bench";
    fs::remove_all(root);
    fs::create_directories(root / "graphics");

    // The graphics folder of 200 descriptions.
    std::mt19937 random(80);
    for (int i = 0; i < 200; ++i) {
        const int areas = 1 + static_cast<int>(random() % 10);
        const int graphs = 1 + static_cast<int>(random() % 8);
        const fs::path path = root / "graphics" / ("d" + std::to_string(i) + ".xml");
        if (!WriteGraphDescription(MakeDescription(areas, graphs, i), Utf8ToWString(path.string()))) {
            return 1;
        }
    }
    auto start = Clock::now();
    std::size_t listed = 0;
    for (const auto& file : fs::directory_iterator(root / "graphics")) {
        VParameterDrawing drawing;
        drawing.Load(Utf8ToWString(file.path().string()));
        listed += drawing.GetName().size() + drawing.GetFilter().size() + drawing.GetGroup().size() > 0;
    }
    const double folder = Seconds(start);
    std::printf("folder of 200 descriptions loaded: %.1f ms (target 200 ms), %zu listed\n", folder * 1e3, listed);

    // One big description written and read back.
    const VGraphDescription big = MakeDescription(10, 8, 1);
    const std::wstring bigPath = Utf8ToWString((root / "big.xml").string());
    const int rounds = 1000;
    start = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        WriteGraphDescription(big, bigPath);
    }
    const double written = Seconds(start);
    start = Clock::now();
    bool equal = true;
    for (int i = 0; i < rounds; ++i) {
        VGraphDescription back;
        ReadGraphDescription(back, bigPath);
        equal = equal && back == big;
    }
    const double read = Seconds(start);
    std::printf("10 areas, 80 graphs: %.0f written/s, %.0f read/s (target 1 000 each)%s\n", rounds / written,
                rounds / read, equal ? "" : "  READ BACK DIFFERS");
    start = Clock::now();
    std::string text;
    for (int i = 0; i < rounds; ++i) {
        text = FormatGraphDescription(big);
    }
    std::printf("  of which formatting alone: %.0f/s; the file is %zu bytes (the write syncs it to disk)\n",
                rounds / Seconds(start), text.size());

    // Catalogue look-ups over every row, both ways.
    const VGraphParameterCatalogue& catalogue = GetGraphParameterCatalogue();
    std::size_t found = 0;
    const int passes = 2000;
    start = Clock::now();
    for (int p = 0; p < passes; ++p) {
        for (const auto& [expression, name] : catalogue) {
            found += !catalogue.FindName(expression).empty();
            found += !catalogue.FindExpression(name).empty();
        }
    }
    const double lookups = Seconds(start);
    std::printf("catalogue: %.0f look-ups/s over %zu rows (target 1 000 000), %zu found\n",
                2.0 * passes * catalogue.size() / lookups, catalogue.size(), found);

    // The multi-page PDF of 100 km in pages of 1 km: an A4 landscape page
    // whose one area is 1 000 m wide at its scale.
    {
        VParameterDrawing drawing;
        const double width = drawing.GetDevice()->ToPixelsX(29.7);
        const double height = drawing.GetDevice()->ToPixelsY(21.0);
        drawing.SetSize(width, height);
        drawing.AddLayer(L"Background");
        drawing.AddLayer(L"PageNumbers");
        auto area = std::make_shared<VArea>();
        area->SetPosition(drawing.GetDevice()->ToPixelsX(1.5), drawing.GetDevice()->ToPixelsY(1));
        area->SetSize(drawing.GetDevice()->ToPixelsX(25), height - drawing.GetDevice()->ToPixelsY(2));
        auto axes = std::make_shared<VAxes>(area, drawing.GetDevice());
        axes->SetScaleX(40);  // 25 cm at 40 m/cm
        drawing.axes.push_back(axes);
        drawing.FindLayer(L"Background")->AddElement(std::make_shared<VBackgroundElement>(0xffffffffu));
        drawing.FindLayer(L"Background")->AddElement(std::make_shared<VAreaFrameElement>(area, drawing.GetDevice(), 0.2, 15));
        drawing.FindLayer(L"PageNumbers")->AddElement(std::make_shared<VPageNumberElement>(area, drawing.GetDevice(), drawing.pageNumber));
        drawing.aprinfo = std::make_shared<VAprinfo>(1);
        drawing.aprinfo->absCoordBase = 0;
        drawing.aprinfo->absCoordEnd = 100000 - 200;  // with the 100 m either side: 100 km
        start = Clock::now();
        drawing.SaveMultiPagePDF((root / "pages.pdf").string());
        const double pdf = Seconds(start);
        std::printf("multi-page PDF: %llu pages of %.0f m, %.0f pages/s (target 50)\n",
                    static_cast<unsigned long long>(drawing.GetPageCount()), drawing.GetPageLength(),
                    static_cast<double>(drawing.GetPageCount()) / pdf);
    }

    // The station-track name with the first 1 000 candidates taken.
    fs::create_directories(root / "tracks");
    for (uint64_t i = 0; i < 1000; ++i) {
        std::ofstream(root / "tracks" / WStringToUtf8(L"St1234_5_" + ToBase36(1700000000 + i) + L".vzq"));
    }
    VStationTrackFile track;
    track.roadCode = L"1";
    track.stationCode = L"1234";
    track.wayCode = L"5";
    track.clock = [] { return int64_t{1700000000}; };
    start = Clock::now();
    track.MakeFileName(Utf8ToWString((root / "tracks").string()));
    std::printf("station-track name past 1 000 existing files: %.2f ms (%s)\n", Seconds(start) * 1e3,
                WStringToUtf8(track.file.GetPath()).substr((root / "tracks").string().size() + 1).c_str());
    fs::remove_all(root);
    return 0;
}
