// The railway-structure trees and the station dialogs on one core, under a
// virtual X server, over a database generated with bound values in one
// transaction: one distance maintaining 10 000 ways of one direction (one
// coordinate period and one distance section each) and a park way with
// 10 000 objects; and 50 generated data files. Figures, each the best of
// several runs, beside their targets (the lag an operator would notice):
//   - the direction's first expansion, its statement and the appending of
//     the 10 000 way periods apart: 100 ms (the tree shows the first batch
//     of children at once and appends the others on idle events: their
//     number, the longest and all of them are printed after);
//   - a second expansion, which asks nothing: 1 ms;
//   - the distance's 10 000 sections in the road tree, statement and
//     appending apart: 100 ms;
//   - selecting the direction, 10 000 sections put in order: 50 ms;
//   - the object list over the 10 000 objects, built and shown: 300 ms;
//   - the export-settings confirmation: 30 ms a file.
// Beside the expansions, the minor page faults of their best run: on a
// virtual machine a page first touched costs tens of microseconds, and the
// database engine sorts 10 000 rows in memory it maps afresh each time (its
// own mappings: the statement run alone, its rows dropped, has as many).
//   xvfb-run -a build/bench/bench/structuretrees_bench [folder]

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <wx/app.h>
#include <wx/frame.h>

#include "bench/wxbench.h"
#include "baselib/encoding.h"
#include "baselib/log.h"
#include "calclib/aprload/testing/waygenerator.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/testing/generateddatafile.h"
#include "calclib/dataset/testing/smallride.h"
#include "calclib/options/testing/scopedoptions.h"
#include "dblib/ibdatabase.h"
#include "uilib/directiontree.h"
#include "uilib/objectlistdialog.h"
#include "uilib/roadtree.h"
#include "uilib/sdmiexportdialog.h"
#include "uilib/structurequeries.h"
#include "uilib/textrowslist.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing_support::InsertRow;

constexpr int kWays = 10000;
constexpr int kObjects = 10000;
constexpr int kFiles = 50;
const wchar_t* const kDirection = L"90001";

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The processor time of the process (the embedded database engine runs in
// it), in ms: what a loaded machine distorts less than the wall clock.
double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The best wall-clock and processor times of `runs` runs of the work, in
// ms; `prepare` runs before each, outside the times.
struct Best {
    double wall = 1e300;
    double cpu = 1e300;
    long faults = 0;  // of the run with the least processor time
    // Of the same run, when the work fills a tree's node: where its time
    // went.
    VStructureTree::VFillTimes fill;
};

// The minor page faults of the process so far: on a virtual machine each
// costs tens of microseconds, so memory first touched is a cost of its own.
long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

Best BestOf(int runs, const std::function<void()>& work, const std::function<void()>& prepare = nullptr,
            const VStructureTree* filled = nullptr)
{
    Best best;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        const double cpu = CpuMs();
        const long faults = MinorFaults();
        const auto start = Clock::now();
        work();
        best.wall = std::min(best.wall, Ms(Clock::now() - start));
        const double used = CpuMs() - cpu;
        if (used < best.cpu) {
            best.cpu = used;
            best.faults = MinorFaults() - faults;
            if (filled)
                best.fill = filled->GetLastFillTimes();
        }
    }
    return best;
}

// The children a tree keeps pending after a first expansion, appended by
// idle events as the window's event loop would send them: the steps, the
// longest (the longest the window stays deaf) and all of them, in ms.
struct Idle {
    int steps = 0;
    double longest = 0;
    double all = 0;
};

Idle AppendOnIdle(VStructureTree& tree)
{
    Idle idle;
    while (tree.HasPendingChildren() && idle.steps < 100000) {
        const auto start = Clock::now();
        wxTheApp->ProcessIdle();
        const double ms = Ms(Clock::now() - start);
        ++idle.steps;
        idle.longest = std::max(idle.longest, ms);
        idle.all += ms;
    }
    return idle;
}

void PrintIdle(const char* tree, size_t shown, const Idle& idle)
{
    std::printf("%s: %zu children shown at once, the others appended by %d idle events of at most %.1f ms, "
                "%.1f ms in all\n",
                tree, shown, idle.steps, idle.longest, idle.all);
}

// The statement run on its own, its rows kept as a tree keeps them, or
// fetched and dropped (the engine's part alone).
Best Statement(VIBDatabase& db, const VBoundQuery& statement, bool keepRows)
{
    return BestOf(5, [&] {
        VIBDataHandlerParameter kept;
        VIBDataHandler dropped;
        VIBTransactionGuard transaction(db);
        db.ExecuteStatementW(transaction.Get(), statement.text, keepRows ? kept : dropped, statement.parameters);
        transaction.Commit();
    });
}

void PrintFill(const char* tree, const VStructureTree::VFillTimes& fill, const Best& engine)
{
    std::printf("%s: the same expansion's statement %.1f ms (the engine alone, rows fetched and dropped, %.1f ms, "
                "page faults %ld), reading its rows %.1f ms, making and appending the children shown at once "
                "%.1f ms\n",
                tree, fill.statement, engine.wall, engine.faults, fill.rows, fill.appending);
}

void GenerateStructure(VIBDatabase& db)
{
    VIBTransaction tr;
    db.StartTransaction(tr);
    InsertRow(db, tr, L"enu_dir_type", {L"id", L"name"}, VIBParameters().AddInteger(0).AddString(L"Главный ход"));
    InsertRow(db, tr, L"adm_road", {L"id", L"code", L"name"},
           VIBParameters().AddInteger(1).AddString(L"91").AddString(L"Опытная"));
    InsertRow(db, tr, L"adm_direction", {L"id", L"adm_road_id", L"enu_dir_type_id", L"code", L"name"},
           VIBParameters().AddInteger(1).AddInteger(1).AddInteger(0).AddString(kDirection).AddString(
               L"Нижнеозёрск - Верхнеозёрск"));
    InsertRow(db, tr, L"enu_dist_name", {L"id", L"name"}, VIBParameters().AddInteger(1).AddString(L"ПЧ"));
    InsertRow(db, tr, L"adm_nod", {L"id", L"adm_road_id", L"code", L"name"},
           VIBParameters().AddInteger(1).AddInteger(1).AddInteger(9).AddString(L"Озёрский"));
    InsertRow(db, tr, L"adm_distantion", {L"id", L"adm_nod_id", L"enu_dist_name_id", L"code", L"name"},
           VIBParameters().AddInteger(1).AddInteger(1).AddInteger(1).AddString(L"1").AddString(L"Озёрская"));
    std::tm from{}, to{}, sectionsFrom{}, sectionsTo{};
    ParseIsoDate(L"2020-01-01", from);
    ParseIsoDate(L"2100-01-01", to);
    ParseIsoDate(L"2024-01-01", sectionsFrom);
    ParseIsoDate(L"2024-12-31", sectionsTo);
    for (int i = 1; i <= kWays; ++i) {
        wchar_t code[16];
        std::swprintf(code, 16, L"%05d", i);
        const int startKm = 1 + i % 50;
        InsertRow(db, tr, L"adm_way",
               {L"id", L"adm_direction_id", L"code", L"start_km", L"start_m", L"end_km", L"end_m", L"date_start",
                L"date_end"},
               VIBParameters()
                   .AddInteger(i)
                   .AddInteger(1)
                   .AddString(code)
                   .AddInteger(startKm)
                   .AddDouble(0)
                   .AddInteger(startKm + 10)
                   .AddDouble(0)
                   .AddDate(from)
                   .AddDate(to));
        InsertRow(db, tr, L"tpl_dist_section_period", {L"id", L"adm_way_id", L"start_date", L"end_date"},
               VIBParameters().AddInteger(i).AddInteger(i).AddDate(sectionsFrom).AddDate(sectionsTo));
        InsertRow(db, tr, L"tpl_dist_section",
               {L"tpl_dist_section_period_id", L"adm_distantion_id", L"start_km", L"start_m", L"end_km", L"end_m"},
               VIBParameters().AddInteger(i).AddInteger(1).AddInteger(startKm).AddDouble(0).AddInteger(
                   startKm + 10).AddDouble(0));
    }
    InsertRow(db, tr, L"adm_station", {L"id", L"code", L"name", L"adm_road_id"},
           VIBParameters().AddInteger(1).AddInteger(9101).AddString(L"Озёрск").AddInteger(1));
    InsertRow(db, tr, L"stw_park", {L"id", L"adm_station_id", L"name"},
           VIBParameters().AddInteger(1).AddInteger(1).AddString(L"Чётный"));
    InsertRow(db, tr, L"stw_way", {L"id", L"stw_park_id", L"code"},
           VIBParameters().AddInteger(1).AddInteger(1).AddString(L"1"));
    InsertRow(db, tr, L"enu_object_type", {L"id", L"stype"}, VIBParameters().AddInteger(1).AddString(L"Светофор"));
    for (int i = 1; i <= kObjects; ++i) {
        InsertRow(db, tr, L"stw_object", {L"id", L"enu_object_type_id", L"name"},
               VIBParameters().AddInteger(i).AddInteger(1).AddString(L"Н" + std::to_wstring(i)));
        InsertRow(db, tr, L"stw_point_to_object",
               {L"id", L"stw_object_id", L"stw_way_id", L"km", L"m", L"height", L"height_apr"},
               VIBParameters().AddInteger(i).AddInteger(i).AddInteger(1).AddInteger(i / 10).AddInteger(i % 10 * 100)
                   .AddDouble(i % 7 ? 12.5 : 0).AddDouble(12));
    }
    db.CommitTransaction(tr);
}

void DirectionTree(const std::shared_ptr<VIBDatabase>& db, wxWindow* parent)
{
    auto* tree = new VDirectionTree(parent, wxID_ANY, wxDefaultPosition, wxSize(300, 600));
    tree->SetDatabase(db);
    const wxTreeItemId root = tree->AddRoot(L"Пути");
    const wxTreeItemId kind = tree->AppendItem(root, L"Главные пути", -1, -1, new VDirectionTree::VWayKindItemData(0));
    const wxTreeItemId direction =
        tree->AppendItem(kind, kDirection, -1, -1, new VDirectionTree::VDirectionItemData(kDirection, L"", 0));
    tree->SetItemHasChildren(direction, true);
    tree->Expand(root);
    tree->Expand(kind);

    const VBoundQuery periodsQuery = MakeWayPeriodsQuery(kDirection, kAllRoadsFilter);
    const Best query = Statement(*db, periodsQuery, true);
    const Best engine = Statement(*db, periodsQuery, false);
    const Best first = BestOf(
        5, [&] { tree->Expand(direction); },
        [&] {
            tree->Collapse(direction);
            tree->DeleteChildren(direction);
            tree->SetItemHasChildren(direction, true);
        },
        tree);
    const size_t shown = tree->GetChildrenCount(direction, false);
    const Idle rest = AppendOnIdle(*tree);
    const size_t periods = tree->GetChildrenCount(direction, false);
    const Best second = BestOf(20, [&] { tree->Expand(direction); }, [&] { tree->Collapse(direction); });
    std::printf("direction tree: first expansion of %zu way periods %.1f ms, processor %.1f ms (target 100 ms): "
                "its statement %.1f ms and the rest %.1f ms; page faults %ld; the statement run alone %.1f ms, "
                "processor %.1f ms, page faults %ld\n",
                periods, first.wall, first.cpu, first.fill.statement, first.wall - first.fill.statement,
                first.faults, query.wall, query.cpu, query.faults);
    PrintFill("direction tree", first.fill, engine);
    PrintIdle("direction tree", shown, rest);
    std::printf("direction tree: a second expansion %.3f ms, processor %.3f ms (target 1 ms)\n", second.wall,
                second.cpu);

    const Best select = BestOf(5, [&] { tree->SelectItem(direction); }, [&] { tree->SelectItem(root); });
    std::printf("direction tree: selecting the direction, %zu sections in order %.1f ms, processor %.1f ms "
                "(target 50 ms)\n",
                tree->GetSectionSelection().sections.size(), select.wall, select.cpu);
    // Right after a first expansion, most children pending: their item data
    // are made for the selection.
    const Best pendingSelect = BestOf(
        5, [&] { tree->SelectItem(direction); },
        [&] {
            tree->SelectItem(root);
            tree->Collapse(direction);
            tree->DeleteChildren(direction);
            tree->SetItemHasChildren(direction, true);
            tree->Expand(direction);
        });
    std::printf("direction tree: selecting the direction right after its first expansion, %zu sections in order "
                "%.1f ms, processor %.1f ms (target 50 ms)\n",
                tree->GetSectionSelection().sections.size(), pendingSelect.wall, pendingSelect.cpu);
    tree->Destroy();
}

void RoadTree(const std::shared_ptr<VIBDatabase>& db, wxWindow* parent)
{
    auto* tree = new VRoadTree(parent, wxID_ANY, wxDefaultPosition, wxSize(300, 600));
    tree->SetDatabase(db);
    const wxTreeItemId root = tree->AddRoot(L"Дороги");
    const wxTreeItemId road = tree->AppendItem(root, L"91 Опытная", -1, -1, new VRoadTree::VRoadItemData(L"91", L"Опытная"));
    tree->SetItemHasChildren(road, true);
    tree->Expand(root);
    tree->Expand(road);
    wxTreeItemIdValue cookie;
    const wxTreeItemId distance = tree->GetFirstChild(road, cookie);
    if (!distance.IsOk()) {
        std::printf("road tree: no distance listed\n");
        tree->Destroy();
        return;
    }
    const VBoundQuery sectionsQuery = MakeDistantionSectionsQuery(L"91", L"1");
    const Best query = Statement(*db, sectionsQuery, true);
    const Best engine = Statement(*db, sectionsQuery, false);
    const Best sections = BestOf(
        5, [&] { tree->Expand(distance); },
        [&] {
            tree->Collapse(distance);
            tree->DeleteChildren(distance);
            tree->SetItemHasChildren(distance, true);
        },
        tree);
    const size_t shown = tree->GetChildrenCount(distance, false);
    const Idle rest = AppendOnIdle(*tree);
    std::printf("road tree: the distance's %zu sections %.1f ms, processor %.1f ms (target 100 ms): its "
                "statement %.1f ms and the rest %.1f ms; page faults %ld; the statement run alone %.1f ms, "
                "processor %.1f ms, page faults %ld\n",
                tree->GetChildrenCount(distance, false), sections.wall, sections.cpu, sections.fill.statement,
                sections.wall - sections.fill.statement, sections.faults, query.wall, query.cpu, query.faults);
    PrintFill("road tree", sections.fill, engine);
    PrintIdle("road tree", shown, rest);
    tree->Destroy();
}

void ObjectList(const std::shared_ptr<VIBDatabase>& db, wxWindow* parent)
{
    size_t shown = 0;
    const Best list = BestOf(3, [&] {
        auto* dialog = new VObjectListDialog(parent, L"bench.vzt", db, {}, L"1", L"1");
        dialog->Show();
        dialog->Update();
        shown = dialog->GetList()->GetRows().size();
        dialog->Destroy();
    });
    std::printf("object list: %zu objects built and shown %.1f ms, processor %.1f ms (target 300 ms)\n", shown,
                list.wall, list.cpu);
}

void Confirmation(const fs::path& root, wxWindow* parent)
{
    testing_support::ScopedOptions options;
    testing_support::SetDetectOption(L"VPS", L"ВПС-1");
    testing_support::SetDetectOption(L"VPS_EKASUI", L"CAR1");
    std::vector<std::wstring> files;
    for (int i = 0; i < kFiles; ++i) {
        const auto ride = testing_support::MakeSmallRide(200, 1.0);
        ride->SetCarDescription(L"ВПС-" + std::to_wstring(i), L"001", i % 5 ? L"CAR" + std::to_wstring(i) : L"АБВ-1",
                                L"Завод", L"М1", L"Иванов", L"");
        const std::wstring path = Utf8ToWString((root / ("ride" + std::to_string(i) + ".vzt")).string());
        if (!testing_support::SaveGeneratedDataFile(*ride, path))
            throw std::runtime_error("a data file was not written");
        files.push_back(path);
    }
    const Best all = BestOf(3, [&] { VSDMI_ExportDialog::VSettingsConfirmationDialog dialog(parent, files); });
    std::printf("export confirmation: %d files %.1f ms, processor %.1f ms: %.2f ms a file, processor %.2f ms "
                "(target 30 ms)\n",
                kFiles, all.wall, all.cpu, all.wall / kFiles, all.cpu / kFiles);
}

}  // namespace

int main(int argc, char** argv)
{
    VLog::Instance().SetLevel(VLOG_ERROR);
    return wxbench::RunInFrame("structuretrees_bench", argc, argv, [](wxFrame* frame, const fs::path& root) {
        auto db = std::make_shared<VIBDatabase>();
        testing_support::CreateSchemaDatabase(*db, (root / "bench.fdb").string(), MV_SQL_DIR);
        const auto start = Clock::now();
        GenerateStructure(*db);
        std::printf("generated %d ways and %d objects in %.1f s\n", kWays, kObjects, Ms(Clock::now() - start) / 1e3);
        DirectionTree(db, frame);
        RoadTree(db, frame);
        ObjectList(db, frame);
        Confirmation(root, frame);
        db->Disconnect();
    });
}
