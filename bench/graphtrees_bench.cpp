// The trees of graph descriptions and report templates and the report
// parameter grid on one core, under a virtual X server:
//   - VGraphTreeCtrl::Update over 200 descriptions (1 to 10 areas, 1 to 8
//     graphs, ten groups, half in the program's folder, half in the user's);
//   - VGraphicsTree::Fill of 50 areas of 20 graphs, and an area added after
//     the first one (every area item after it renumbered);
//   - VGraphSetupDialog on the file of that description: opened to its
//     first paint, 100 switches between a graph item and an area item, and
//     "ОК" writing the file back;
//   - VReportTemplateTree::LoadTemplates over 200 templates in two folders;
//   - VReportParametersGrid::SetReport on 500 parameters (250 with lists of
//     20 values) and on 50 parameters whose values a query of the fixture
//     database gives, and 1 000 edits through the cell editor.
// Each figure is the best of several runs, beside its target, the lag an
// operator would notice: graph tree 300 ms, graphics tree 50 ms and 5 ms an
// insert, the dialog 300 ms to its first paint and 30 ms a switch, 200 templates 400 ms, 500 parameters 100 ms, an edit 1 ms.
//   xvfb-run -a build/bench/bench/graphtrees_bench [folder]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/button.h>
#include <wx/textctrl.h>

#include "bench/wxbench.h"
#include "baselib/encoding.h"
#include "baselib/log.h"
#include "calclib/aprload/testing/waygenerator.h"
#include "dblib/ibdatabase.h"
#include "grlib/graphdescription.h"
#include "reportlib/testing/reportdatabase.h"
#include "reportlib/testing/reporttemplatetext.h"
#include "reportlib/xmlreportbuilder.h"
#include "uilib/graphicstree.h"
#include "uilib/graphsetupdialog.h"
#include "uilib/graphtreectrl.h"
#include "uilib/reportparametersgrid.h"
#include "uilib/reporttemplatetree.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Keeps the fraction of a millisecond, so times shorter than 1 ms print as values such as 0.37 and
// not as zero.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The best time of `runs` runs of the work, in ms.
double BestMs(int runs, const std::function<void()>& work)
{
    // Starting at 1e300 means the first run always replaces it; with `runs` of zero the result
    // stays 1e300.
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        // Only the fastest run counts, so one run slowed by other work on the machine does not
        // raise the reported figure.
        best = std::min(best, Ms(Clock::now() - start));
    }
    return best;
}

// Areas are stacked by integer percentages: with 3 areas relSize is 33 and relPos is 0, 33 and 66,
// so the last percent stays empty. Groups repeat every ten indices, and graphs are named only by
// their position, so each area repeats the same names.
VGraphDescription MakeBenchDescription(int index, int areas, int graphs)
{
    VGraphDescription d;
    d.name = L"График " + std::to_wstring(index);
    d.group = L"Группа " + std::to_wstring(index % 10);
    d.filter = L"main; office";
    for (int a = 0; a < areas; ++a) {
        VGraphAreaDescription area(L"Область " + std::to_wstring(a));
        area.axes = VGraphAxesDescription(area.name);
        area.relPos = a * 100 / areas;
        area.relSize = 100 / areas;
        for (int g = 0; g < graphs; ++g)
            area.axes.graphs.emplace_back(L"Параметр " + std::to_wstring(g));
        d.areas.push_back(std::move(area));
    }
    return d;
}

void GraphTree(const fs::path& root, wxWindow* parent)
{
    // The fixed seed makes every run write the same 200 sizes, so figures from different runs
    // compare.
    std::mt19937 random(96);
    for (const char* folder : {"program", "user"})
        fs::create_directories(root / folder);
    for (int i = 0; i < 200; ++i) {
        const int areas = 1 + static_cast<int>(random() % 10);
        const int graphs = 1 + static_cast<int>(random() % 8);
        // Odd indices go to "user" and even ones to "program", so each folder holds 100 files.
        const fs::path path = root / (i % 2 ? "user" : "program") / ("d" + std::to_string(i) + ".xml");
        WriteGraphDescription(MakeBenchDescription(i, areas, graphs), Utf8ToWString(path.string()));
    }
    // The tree is made by class name and then created in a second step with Create, so its parent
    // and size are set there.
    auto* tree = wxDynamicCast(wxCreateDynamicObject("VGraphTreeCtrl"), VGraphTreeCtrl);
    tree->Create(parent, wxID_ANY, wxDefaultPosition, wxSize(300, 600), wxTR_HAS_BUTTONS);
    tree->SetFolders(Utf8ToWString((root / "program").string()), Utf8ToWString((root / "user").string()));
    tree->SetFilter(L"main");
    // Update runs five times on the same tree; the item count printed below is the one left by the
    // last Update.
    const double update = BestMs(5, [tree] { tree->Update(); });
    std::printf("graph tree: Update over 200 descriptions %.1f ms (target 300 ms), %zu items\n", update,
                static_cast<std::size_t>(tree->GetCount()));
    tree->Destroy();
}

void GraphicsTree(wxWindow* parent)
{
    const VGraphDescription big = MakeBenchDescription(0, 50, 20);
    double fill = 1e300, insert = 1e300;
    for (int run = 0; run < 5; ++run) {
        // Each run works on its own copy, because the tree keeps a pointer to it, and `big` stays
        // the same for the next run.
        VGraphDescription d = big;
        auto* tree = new VGraphicsTree(parent, &d, wxID_ANY);
        auto start = Clock::now();
        tree->Fill();
        fill = std::min(fill, Ms(Clock::now() - start));
        // The selection decides where AddArea is timed: just after area 0, with the 49 later area
        // items behind it.
        tree->SelectItem(tree->GetAreaItem(0));
        start = Clock::now();
        tree->AddArea();
        insert = std::min(insert, Ms(Clock::now() - start));
        // The tree is destroyed while `d`, to which it points, is still in scope.
        tree->Destroy();
    }
    std::printf("graphics tree: Fill of 50 areas x 20 graphs %.1f ms (target 50 ms), an area after the first "
                "%.2f ms (target 5 ms)\n",
                fill, insert);
}

void SetupDialog(const fs::path& root)
{
    fs::create_directories(root);
    const std::wstring path = Utf8ToWString((root / "big.xml").string());
    // The dialog below opens this file and writes it back when OK is pressed.
    WriteGraphDescription(MakeBenchDescription(0, 50, 20), path);
    double open = 1e300, switches = 1e300, save = 1e300;
    for (int run = 0; run < 3; ++run) {
        auto start = Clock::now();
        auto* dialog = new VGraphSetupDialog(nullptr, Utf8ToWString(root.string()), path, L"main");
        // Show, Update and ProcessIdle together flush the pending paint and idle work, so the open
        // time runs up to the first paint.
        dialog->Show();
        dialog->Update();
        wxTheApp->ProcessIdle();
        open = std::min(open, Ms(Clock::now() - start));

        VGraphicsTree* tree = dialog->GetTree();
        // The same two items are used for every switch: graph 5 of area 10 and area 20.
        const wxTreeItemId graph = tree->GetGraphItem(10, 5);
        const wxTreeItemId area = tree->GetAreaItem(20);
        start = Clock::now();
        for (int i = 0; i < 100; ++i) {
            // Even i selects the graph and odd i the area, so the 100 selections are 50 of each,
            // each followed by Update to repaint.
            tree->SelectItem(i % 2 ? area : graph);
            dialog->Update();
        }
        switches = std::min(switches, Ms(Clock::now() - start) / 100);

        wxButton* ok = dynamic_cast<wxButton*>(dialog->FindWindow(wxID_OK));
        // A click on OK is simulated by sending the button event to the button's own handler.
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        click.SetEventObject(ok);
        start = Clock::now();
        ok->GetEventHandler()->ProcessEvent(click);
        save = std::min(save, Ms(Clock::now() - start));
        // A run whose OK did not end the dialog with wxID_OK stops the benchmark instead of
        // reporting a save time.
        if (dialog->GetReturnCode() != wxID_OK)
            throw std::runtime_error("the setup dialog did not save");
        dialog->Destroy();
        // A destroyed top-level window in wxWidgets is deleted only at idle time, so ProcessIdle
        // removes it before the next run opens another.
        wxTheApp->ProcessIdle();
    }
    std::printf("setup dialog on 50 areas x 20 graphs: to the first paint %.1f ms (target 300 ms), a switch between "
                "a graph and an area %.2f ms (target 30 ms), OK %.1f ms\n",
                open, switches, save);
}

void TemplateTree(const fs::path& root, wxWindow* parent)
{
    for (int i = 0; i < 200; ++i) {
        // i % 10 has the same parity as i, so "first" gets g0, g2, g4, g6 and g8 and "second" gets
        // the odd ones, each subfolder holding 20 templates.
        const fs::path folder = root / (i % 2 ? "second" : "first") / ("g" + std::to_string(i % 10));
        fs::create_directories(folder);
        std::vector<testing_support::TemplateParameter> parameters;
        for (int p = 0; p < 5; ++p)
            parameters.push_back({"p" + std::to_string(p), "Параметр " + std::to_string(p), "1", "1;2;3", ""});
        // Binary mode writes the template text byte for byte, with no line-ending translation.
        std::ofstream(folder / ("t" + std::to_string(i) + ".xml"), std::ios::binary)
            << testing_support::MakeReportTemplateText({{"name", "Ведомость " + std::to_string(i)},
                                                        {"group", "Группа " + std::to_string(i % 10)},
                                                        {"filter", "main;station"}},
                                                       parameters);
    }
    auto* tree = new VReportTemplateTree(parent, wxID_ANY);
    const std::wstring first = Utf8ToWString((root / "first").string());
    const std::wstring second = Utf8ToWString((root / "second").string());
    // The same tree is loaded three times, and the fastest load counts.
    const double load = BestMs(3, [&] { tree->LoadTemplates(first, second, L"station", false); });
    std::printf("report tree: LoadTemplates over 200 templates %.1f ms (target 400 ms)\n", load);
    tree->Destroy();
}

void ParameterGrid(const fs::path& root, wxFrame* frame, const std::string& sqlFolder)
{
    auto database = std::make_shared<VIBDatabase>();
    // The fixture database file lives under root, so it goes when the benchmark folder is cleared.
    testing_support::CreateSchemaDatabase(*database, (root / "bench.fdb").string(), sqlFolder);
    testing_support::CreateReportTables(*database, 20);

    std::string list;
    for (int v = 0; v < 20; ++v)
        list += (v ? ";" : "") + std::string("значение ") + std::to_string(v);
    std::vector<testing_support::TemplateParameter> many, queried;
    for (int p = 0; p < 500; ++p)
        many.push_back({"p" + std::to_string(p), "Параметр " + std::to_string(p), "значение 1", p % 2 ? list : "", ""});
    for (int p = 0; p < 50; ++p)
        queried.push_back({"q" + std::to_string(p), "Запрос " + std::to_string(p), "", "",
                           "select name from report_rows order by id"});
    const auto manyReport = testing_support::WriteAndLoadReportTemplate(
        (root / "many.xml").string(), testing_support::MakeReportTemplateText({{"name", "Много"}}, many));
    const auto queriedReport = testing_support::WriteAndLoadReportTemplate(
        (root / "queried.xml").string(), testing_support::MakeReportTemplateText({{"name", "Запросы"}}, queried));

    auto* grid = new VReportParametersGrid(frame, wxID_ANY);
    // Layout gives the grid its size in the frame before any rows are timed.
    frame->Layout();
    // SetReport replaces the grid's rows each time, so both figures are measured on the same grid.
    const double manyMs = BestMs(5, [&] { grid->SetReport(manyReport, database); });
    const double queriedMs = BestMs(5, [&] { grid->SetReport(queriedReport, database); });
    std::printf("parameter grid: 500 parameters %.1f ms, %.0f us a row (target 100 ms); 50 queried %.1f ms, "
                "%.0f us a row\n",
                manyMs, manyMs * 1e3 / 500, queriedMs, queriedMs * 1e3 / 50);

    // Edits of the free-text rows through the cell editor, as typed.
    grid->SetReport(manyReport, database);
    const int edits = 1000;
    const auto start = Clock::now();
    for (int e = 0; e < edits; ++e) {
        // (e * 2) % 500 hits only even rows, 0 to 498, the free-text ones; the 1 000 edits visit
        // each of those 250 rows four times.
        const int row = (e * 2) % 500;
        grid->SetGridCursor(row, 0);
        grid->EnableCellEditControl();
        wxGridCellEditor* editor = grid->GetCellEditor(row, 0);
        // The text is set only when the editor's control is a wxTextCtrl.
        if (auto* field = dynamic_cast<wxTextCtrl*>(editor->GetControl()))
            field->SetValue(L"текст " + std::to_wstring(e));
        // DecRef releases the reference GetCellEditor handed back.
        editor->DecRef();
        grid->CommitEdit();
    }
    const double editMs = Ms(Clock::now() - start) / edits;
    std::printf("parameter grid: an edit %.3f ms (target 1 ms), last value \"%s\"\n", editMs,
                WStringToUtf8(manyReport->GetParameterValue(998 % 500)).c_str());
    grid->Destroy();
}

}  // namespace

int main(int argc, char** argv)
{
    // Only errors are logged, so log output of lower levels is not written during the timed parts.
    VLog::Instance().SetLevel(VLOG_ERROR);
    return wxbench::RunInFrame("graphtrees_bench", argc, argv, [](wxFrame* frame, const fs::path& root) {
        // The parts run in this order; each writes under its own subfolder of root except the
        // graphics tree, which writes no files.
        GraphTree(root / "graphs", frame);
        GraphicsTree(frame);
        SetupDialog(root / "setup");
        TemplateTree(root / "templates", frame);
        // MV_SQL_DIR is passed as the folder of SQL from which the fixture schema is created.
        ParameterGrid(root, frame, MV_SQL_DIR);
    });
}
