// The operator's database dialogs on a display (run under xvfb-run):
//   - the query results dialog over 10 000 and 100 000 rows of 8 columns
//     from an embedded base: opening it beyond the query, a one-row change,
//     Ctrl+A and a Shift+click range with their count, GetSelection, a
//     screenful after a jump to the end, and the heap it holds per row;
//   - the open-base dialog over 1 000 known bases;
//   - the report selection dialog over 100 templates and a base holding a
//     generated way of 300 km: opening it, and a report selected with its
//     parameters asked of that base;
//   - an update of six scripts with a slow one, its scripts on the worker:
//     the longest stretch the window thread answers no event, and the time
//     from Cancel to the end of the update.
// Each figure is printed with its target, on one core.
//   xvfb-run -a build/bench/bench/databasedialogs_bench [sql folder]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <ibase.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "bench/affinity.h"
#include "bench/resourceusage.h"
#include "bench/wxbench.h"
#include "baselib/encoding.h"
#include "baselib/log.h"
#include "calclib/aprload/testing/waygenerator.h"
#include "dblib/baselist.h"
#include "dblib/dblib.h"
#include "dblib/dbupdate.h"
#include "dblib/maintenanceprompter.h"
#include "uilib/openbasedialog.h"
#include "uilib/progresswindow.h"
#include "reportlib/testing/reporttemplatetext.h"
#include "uilib/queryresultsdialog.h"
#include "uilib/reportparametersgrid.h"
#include "uilib/reportselectdialog.h"
#include "uilib/reporttemplatetree.h"
#include "uilib/testing/listdriver.h"
#include "uilib/updatedbdialog.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Length of a duration in milliseconds, as a double.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Runs what the window thread has pending, idle handlers included.
void Settle()
{
    // A local loop, made active, lets Pending, Dispatch and ProcessIdle work while no main loop is
    // running. Four passes are made because handling one round of events or idle work can queue
    // more.
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    for (int i = 0; i < 4; ++i) {
        while (loop.Pending())
            loop.Dispatch();
        wxTheApp->ProcessPendingEvents();
        loop.ProcessIdle();
    }
}

// Handles an idle event on the window directly, so that work the dialog defers to idle time falls
// inside the timed span.
void SendIdle(wxWindow& window)
{
    wxIdleEvent idle;
    window.ProcessWindowEvent(idle);
}

template <typename F>
double TimeMs(F&& f)
{
    const auto start = Clock::now();
    f();
    return Ms(Clock::now() - start);
}

// A row that could not be clicked is reported rather than treated as fatal, so the remaining
// figures are still printed.
void Click(wxListCtrl& list, long row, bool shift)
{
    if (!testing_support::ClickListRow(list, row, shift))
        std::printf("  row %ld not clicked\n", row);
}

void PressCtrlA(wxListCtrl& list) { testing_support::PressListKey(list, 'A', wxMOD_CONTROL); }

// Generates the rows on the server in a single execute block, one row per loop pass, with the
// eight columns named in kCaptions. The caller owns the result, and the transaction is committed
// before the result is returned.
std::unique_ptr<VIBDataHandlerParameter> QueryRows(VIBDatabase& db, int rows)
{
    auto result = std::make_unique<VIBDataHandlerParameter>();
    VIBTransactionGuard tr(db);
    db.ExecuteStatementW(tr.Get(),
                         L"execute block returns (road_name varchar(40), km integer, m numeric(9, 2), speed integer, "
                         L"kind varchar(10), note varchar(60), stamp timestamp, degree smallint) as "
                         L"declare i integer = 0; begin while (i < " +
                             std::to_wstring(rows) +
                             L") do begin road_name = 'Дорога ' || mod(i, 17); km = i / 4; m = mod(i, 1000) + 0.25; "
                             L"speed = mod(i, 160); kind = 'ПР' || mod(i, 9); note = 'Отступление номер ' || i; "
                             L"stamp = current_timestamp; degree = mod(i, 4) + 1; suspend; i = i + 1; end end",
                         *result);
    tr.Commit();
    return result;
}

// Pairs of column name and caption, separated by semicolons, in the order of the query's columns.
const wchar_t* const kCaptions =
    L"road_name=Дорога;km=Км;m=М;speed=Скорость;kind=Вид;note=Примечание;stamp=Время;degree=Степень";

// All times are in milliseconds; heap is in bytes.
struct QueryFigures {
    double query = 0, open = 0, oneRow = 0, oneRowDrawn = 0, ctrlA = 0, range = 0, selection = 0, screenful = 0;
    size_t heap = 0;
};

QueryFigures BenchQueryResults(VIBDatabase& db, wxWindow* parent, int rows)
{
    QueryFigures f;
    std::unique_ptr<VIBDataHandlerParameter> result;
    // The query is timed on its own, so the open figure counts only the dialog.
    f.query = TimeMs([&] { result = QueryRows(db, rows); });
    // Taken after the query result exists, so the heap figure is what the dialog holds once it has
    // settled.
    const size_t heapBefore = HeapInUseBytes();
    std::unique_ptr<VQueryResultsDialog> dialog;
    f.open = TimeMs([&] {
        dialog = std::make_unique<VQueryResultsDialog>(parent, L"Строки", *result, kCaptions);
        dialog->Show();
        dialog->Update();
    });
    Settle();
    // The min keeps the unsigned difference at zero if the heap has shrunk below the earlier
    // reading.
    f.heap = HeapInUseBytes() - std::min(HeapInUseBytes(), heapBefore);
    wxListCtrl& list = *dialog->GetList();
    const auto status = [&] { return dialog->GetStatus()->GetLabel(); };
    // The row in view and the list laid out before the click is timed: the
    // change itself, then the rows drawn again.
    const auto ready = [&](long row) {
        // Scrolling and layout are done before the timer starts, so the timed click measures only
        // the selection change.
        list.EnsureVisible(row);
        Settle();
    };

    ready(3);
    f.oneRow = TimeMs([&] { Click(list, 3, false); });
    // Adds the time the list takes to redraw after the change.
    f.oneRowDrawn = f.oneRow + TimeMs([&] { list.Update(); });
    if (status() != L"Выбрано 1 из " + std::to_wstring(rows))
        std::printf("  unexpected status after a click: %s\n", status().utf8_str().data());
    // The idle event is inside the span, so a status update deferred to idle time is counted with
    // the key press.
    f.ctrlA = TimeMs([&] {
        PressCtrlA(list);
        SendIdle(*dialog);
    });
    list.Update();
    if (status() != L"Выбрано " + std::to_wstring(rows) + L" из " + std::to_wstring(rows))
        std::printf("  unexpected status after Ctrl+A: %s\n", status().utf8_str().data());
    // Row 3 becomes the anchor. With far = min(rows - 1, 9), which is 9 for each size measured,
    // the Shift+click selects rows 3 to 9, that is 7 rows, which is what far - 2 expects.
    Click(list, 3, false);
    const long far = std::min<long>(rows - 1, 9);
    ready(far);
    f.range = TimeMs([&] {
        Click(list, far, true);
        SendIdle(*dialog);
    });
    list.Update();
    if (status() != L"Выбрано " + std::to_wstring(far - 2) + L" из " + std::to_wstring(rows))
        std::printf("  unexpected status after Shift+click: %s\n", status().utf8_str().data());
    size_t selected = 0;
    f.selection = TimeMs([&] {
        // One flag per row; the selected rows are counted from the flags inside the timed span.
        const std::vector<bool> flags = dialog->GetSelection();
        selected = static_cast<size_t>(std::count(flags.begin(), flags.end(), true));
    });
    if (selected != static_cast<size_t>(far - 2))
        std::printf("  unexpected selection: %zu\n", selected);
    // Best of three jumps from the top (a shared machine's load).
    for (int run = 0; run < 3; ++run) {
        // Each run starts again from the top, so each timed jump scrolls the whole list to its
        // last row.
        list.EnsureVisible(0);
        list.Update();
        const double ms = TimeMs([&] {
            list.EnsureVisible(rows - 1);
            list.Refresh();
            list.Update();
        });
        f.screenful = run == 0 ? ms : std::min(f.screenful, ms);
    }
    dialog->Hide();
    // The dialog is destroyed and its pending events settled, so the next measurement does not pay
    // for them.
    dialog.reset();
    Settle();
    return f;
}

// Writes a base list of the given length to dir, one DatabaseN line per base with
// semicolon-separated fields, then times reading it and showing the dialog over it, best of three.
double BenchOpenBase(wxWindow* parent, const fs::path& dir, int bases)
{
    std::string text;
    for (int i = 0; i < bases; ++i)
        text += "Database" + std::to_string(i + 1) + "=База " + std::to_string(i) + ";srv" + std::to_string(i % 7) +
                ";/bases/b" + std::to_string(i) + ".fdb;/rides/" + std::to_string(i) + ";7;30\n";
    const fs::path path = dir / ".databases";
    // The temporary stream is flushed and closed at the end of this statement, before the file is
    // read.
    std::ofstream(path) << text;
    double ms = 0;
    for (int run = 0; run < 3; ++run) {
        const double t = TimeMs([&] {
            VBaseListFile file(StringToWString(path.string()));
            VOpenBaseDialog dialog(parent, file);
            dialog.Show();
            dialog.Update();
            dialog.Hide();
        });
        ms = run == 0 ? t : std::min(ms, t);
        Settle();
    }
    return ms;
}

struct ReportSelectFigures {
    double open = 0;
    double select = 0;
    int parameterRows = 0;
};

// 100 templates in two folders, ten groups; each has three parameters, one
// a list, one asking the base for the way's kilometres.
ReportSelectFigures BenchReportSelect(const std::shared_ptr<VIBDatabase>& db, wxWindow* parent, const fs::path& dir)
{
    // Even i goes to own and odd i to user, with group g(i % 10); so own holds g0, g2 … g8 and
    // user holds g1 … g9, ten templates each. For example, i = 13 goes to user/g3/t13.xml.
    for (int i = 0; i < 100; ++i) {
        const fs::path folder = dir / "templates" / (i % 2 ? "user" : "own") / ("g" + std::to_string(i % 10));
        fs::create_directories(folder);
        const std::vector<testing_support::TemplateParameter> parameters = {
            {"title", "Заголовок", "Ведомость", "", ""},
            {"kind", "Вид", "1", "1;2;3", ""},
            {"km", "Километр", "", "", "select distinct km from tpl_nst_km order by km"},
        };
        std::ofstream(folder / ("t" + std::to_string(i) + ".xml"), std::ios::binary)
            << testing_support::MakeReportTemplateText({{"name", "Ведомость " + std::to_string(i)},
                                                        {"group", "Группа " + std::to_string(i % 10)},
                                                        {"filter", "mv"}},
                                                       parameters);
    }
    ReportSelectFigures f;
    const std::wstring own = StringToWString((dir / "templates" / "own").string());
    const std::wstring user = StringToWString((dir / "templates" / "user").string());
    for (int run = 0; run < 3; ++run) {
        std::unique_ptr<VReportSelectDialog> dialog;
        const double open = TimeMs([&] {
            dialog = std::make_unique<VReportSelectDialog>(parent, L"Проверка априорных данных", own, user, db, L"mv",
                                                           true);
            dialog->Show();
            dialog->Update();
        });
        VReportTemplateTree& tree = *dialog->GetTree();
        wxTreeItemIdValue cookie;
        // The first group under the root and the first report in it; the timed select then
        // includes filling the parameters grid.
        const wxTreeItemId group = tree.GetFirstChild(tree.GetRootItem(), cookie);
        tree.Expand(group);
        const wxTreeItemId report = tree.GetFirstChild(group, cookie);
        const double select = TimeMs([&] {
            tree.SelectItem(report);
            dialog->Update();
        });
        f.open = run == 0 ? open : std::min(f.open, open);
        f.select = run == 0 ? select : std::min(f.select, select);
        // Taken from the last run; every run uses the same templates.
        f.parameterRows = dialog->GetGrid()->GetNumberRows();
        dialog->Hide();
        dialog.reset();
        Settle();
    }
    return f;
}

// Agrees to stop the update.
class AgreeingOperator : public VHeadlessPrompter {
public:
    // Answers yes to any question it is asked, whatever the text or the default.
    bool AskYesNo(const std::wstring&, const std::wstring&, bool) override { return true; }
};

// Writes one alter_v.sql for each version v from 1391 to kRequiredSchemaVersion. Each script
// creates t_v and records v in srv_version; the script for slowVersion also counts to loops in an
// execute block before recording its version.
void WriteScripts(const fs::path& sql, int slowVersion, long long loops)
{
    for (int v = 1391; v <= kRequiredSchemaVersion; ++v) {
        std::string body = "create table t_" + std::to_string(v) + " (x integer);\n";
        if (v == slowVersion)
            body += "set term ^;\nexecute block as declare i bigint = 0; begin while (i < " + std::to_string(loops) +
                    ") do i = i + 1; end^\nset term ;^\n";
        body += "insert into srv_version (version) values (" + std::to_string(v) + ");\n";
        std::ofstream(sql / ("alter_" + std::to_string(v) + ".sql")) << body;
    }
}

// Sets srv_version back to 1390 and drops any t_v table a previous update left behind, so each
// BenchUpdate starts from the same base. The relation name is compared in upper case because
// Firebird stores unquoted names that way.
void ResetBase(VIBDatabase& db)
{
    VIBTransactionGuard tr(db);
    VIBDataHandler none;
    db.ExecuteStatementW(tr.Get(), L"delete from srv_version", none);
    db.ExecuteStatementW(tr.Get(), L"insert into srv_version (version) values (1390)", none);
    tr.Commit();
    for (int v = 1391; v <= kRequiredSchemaVersion; ++v) {
        VIBTransactionGuard drop(db);
        VIBDataHandlerParameter found;
        db.ExecuteStatementW(drop.Get(),
                             L"select count(*) from rdb$relations where rdb$relation_name = 'T_" + std::to_wstring(v) + L"'",
                             found);
        // Only an existing table is dropped; each version's check and drop is committed on its
        // own.
        if (found.GetField(0, 0).GetInteger() > 0)
            db.ExecuteStatementW(drop.Get(), L"drop table t_" + std::to_wstring(v), none);
        drop.Commit();
    }
}

struct UpdateFigures {
    double seconds = 0;
    double longestGapMs = 0;
    // Stays -1 when no Cancel was sent.
    double cancelToEndMs = -1;
    int reached = 0;
};

UpdateFigures BenchUpdate(const std::shared_ptr<VIBDatabase>& db, wxWindow* parent, const fs::path& dir, bool cancel)
{
    ResetBase(*db);
    UpdateFigures f;
    // The request the dialog builds for a base at version 1390 is reused, pointed at the scripts
    // written here.
    VUpdateDBDialog dialog(parent, db, 1390, StringToWString((dir / "config").string()));
    VUpdateDBRequest request = dialog.GetRequest();
    request.sqlFolder = StringToWString((dir / "sql").string());

    Clock::time_point last = Clock::now();
    Clock::time_point cancelled{};
    bool running = true;
    wxTimer timer;
    // Ticks every millisecond on the window thread. A tick can only run while that thread is
    // dispatching events, so the largest gap between ticks is the longest stretch with no event
    // handled.
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const Clock::time_point now = Clock::now();
        // After the update returns, running is false, so later ticks no longer count toward the
        // gap.
        if (running)
            f.longestGapMs = std::max(f.longestGapMs, Ms(now - last));
        last = now;
        // A Cancel is sent at most once, and only in a cancelling run.
        if (!cancel || cancelled != Clock::time_point{})
            return;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* progress = dynamic_cast<VProgressWindow*>(window);
                progress && progress->GetTextLine(0)->GetLabel() == L"Обновление до версии 1393") {
                cancelled = Clock::now();
                wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
                click.SetEventObject(progress->GetCancelButton());
                // The button event goes through the button's own handlers, as a real click would.
                progress->GetCancelButton()->ProcessWindowEvent(click);
                return;
            }
    });
    timer.Start(1);
    const auto start = Clock::now();
    last = start;
    // Runs the update with whatever operator prompter is current; in main that is the agreeing one
    // installed for the block.
    UpdateDatabaseStructure(request, GetOperatorPrompter());
    const auto end = Clock::now();
    running = false;
    timer.Stop();
    f.seconds = std::chrono::duration<double>(end - start).count();
    if (cancelled != Clock::time_point{})
        f.cancelToEndMs = Ms(end - cancelled);
    // The version actually reached, read back from the base.
    f.reached = GetSchemaVersion(*db);
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    // Without an argument, the scripts for the schema come from MV_SQL_DIR.
    const std::string sqlFolder = argc > 1 ? argv[1] : std::string(MV_SQL_DIR);
    // One core, as the targets are given: the first of those the benchmark
    // was started on.
    PinToStartedCore(0);

    // A folder per process id, so two runs at once do not share bases, lock files or settings.
    const fs::path dir = fs::temp_directory_path() / ("databasedialogs_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir / "lock");
    fs::create_directories(dir / "sql");
    fs::create_directories(dir / "config");
    // The environment is set before the session and the base are created, so both pick it up.
    setenv("FIREBIRD_LOCK", (dir / "lock").c_str(), 1);
    setenv("HOME", dir.c_str(), 1);
    unsetenv("USERPROFILE");
    VLog::Instance().SetHistoryLimit(16);

    wxbench::Session session("databasedialogs_bench");
    // Exit status 2 when no display session could be made, apart from 1 for wrong update results.
    if (!session.Ready())
        return 2;
    wxFrame* frame = session.ShowFrame();
    AgreeingOperator agreeing;
    int rc = 0;
    {
        // The agreeing operator is installed only for this block, which ends before the session
        // does.
        const VOperatorPrompterScope scope(agreeing);
        auto db = std::make_shared<VIBDatabase>();
        // The base is built from the scripts in sqlFolder; WriteScripts and ResetBase later work
        // on its srv_version table.
        testing_support::CreateSchemaDatabase(*db, (dir / "bench.fdb").string(), sqlFolder);

        std::printf("query results dialog, 8 columns (targets: open beyond the query 200 ms at 100 000 rows and at most\n"
                    "twice the 10 000-row time; a selection change 1 ms; GetSelection 20 ms; a screenful 16 ms;\n"
                    "16 bytes a row):\n");
        // The first dialog pays for what the toolkit makes once (fonts,
        // themes): one over 100 rows, not counted.
        BenchQueryResults(*db, frame, 100);
        QueryFigures figures[2];
        const int sizes[2] = {10000, 100000};
        for (int i = 0; i < 2; ++i) {
            QueryFigures& f = figures[i];
            f = BenchQueryResults(*db, frame, sizes[i]);
            std::printf("  %6d rows: query %.1f ms, open %.2f ms, one-row change %.3f ms (%.2f ms drawn), Ctrl+A "
                        "%.3f ms, Shift+click range %.3f ms, GetSelection %.2f ms, screenful at the end %.2f ms, "
                        "heap held %zu bytes (%.2f a row)\n",
                        sizes[i], f.query, f.open, f.oneRow, f.oneRowDrawn, f.ctrlA, f.range, f.selection,
                        f.screenful, f.heap, static_cast<double>(f.heap) / sizes[i]);
        }
        // The max keeps an open time of zero from dividing by zero.
        std::printf("  open at 100 000 / open at 10 000: %.2f\n", figures[1].open / std::max(figures[0].open, 1e-3));

        std::printf("open-base dialog over 1 000 bases (target 100 ms): %.1f ms\n", BenchOpenBase(frame, dir, 1000));

        std::tm day{};
        day.tm_year = 124;
        day.tm_mon = 0;
        day.tm_mday = 1;
        // Puts a generated 300 km way into the base, so the report parameter's kilometre query
        // returns rows.
        testing_support::GenerateWays(*db, {300}, VTime(day));
        const ReportSelectFigures select = BenchReportSelect(db, frame, dir);
        std::printf("report selection over 100 templates and a 300 km way (target 300 ms): open %.1f ms, a report "
                    "selected with its parameters %.1f ms (%d rows)\n",
                    select.open, select.select, select.parameterRows);

        // About a second of script where the slow one runs.
        WriteScripts(dir / "sql", 1393, 20000000);
        // The slow script here runs a count of 20 000 000, with no Cancel.
        const UpdateFigures whole = BenchUpdate(db, frame, dir, false);
        std::printf("update of six scripts on the worker: %.2f s to version %d, the window thread's longest stretch "
                    "without an event %.1f ms (target 50 ms)\n",
                    whole.seconds, whole.reached, whole.longestGapMs);
        // A far longer count, so the update is still inside the slow script when the timer presses
        // Cancel.
        WriteScripts(dir / "sql", 1393, 100000000000LL);
        const UpdateFigures stopped = BenchUpdate(db, frame, dir, true);
        std::printf("update cancelled in the slow script: Cancel to the end %.1f ms, base at version %d, longest "
                    "stretch without an event %.1f ms\n",
                    stopped.cancelToEndMs, stopped.reached, stopped.longestGapMs);
        // The run fails when the full update misses the required version or the cancelled one does
        // not stop at 1392.
        if (whole.reached != kRequiredSchemaVersion || stopped.reached != 1392)
            rc = 1;
        db->Disconnect();
    }
    session.End();
    // The base is disconnected and the display session ended before the Firebird client is shut
    // down.
    fb_shutdown(0, fb_shutrsn_app_stopped);
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing at exit.
    fs::remove_all(dir, ec);
    return rc;
}
