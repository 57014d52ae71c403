// The operator's database dialogs on a display (run under xvfb-run):
//   - the query results dialog over 10 000 and 100 000 rows of 8 columns
//     from an embedded base: opening it beyond the query, a one-row change,
//     Ctrl+A and a Shift+click range with their count, GetSelection, a
//     screenful after a jump to the end, and the heap it holds per row;
//   - the open-base dialog over 1 000 known bases;
//   - an update of six scripts with a slow one, its scripts on the worker:
//     the longest stretch the window thread answers no event, and the time
//     from Cancel to the end of the update.
// Each figure is printed with its target, on one core.
//   xvfb-run -a build/bench/bench/databasedialogs_bench [sql folder]
#include <malloc.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <ibase.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "calclib/aprload/testing/waygenerator.h"
#include "dblib/baselist.h"
#include "dblib/dblib.h"
#include "dblib/dbupdate.h"
#include "dblib/maintenanceprompter.h"
#include "uilib/openbasedialog.h"
#include "uilib/progresswindow.h"
#include "uilib/queryresultsdialog.h"
#include "uilib/updatedbdialog.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

size_t HeapInUse() { return mallinfo2().uordblks; }

// Runs what the window thread has pending, idle handlers included.
void Settle()
{
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    for (int i = 0; i < 4; ++i) {
        while (loop.Pending())
            loop.Dispatch();
        wxTheApp->ProcessPendingEvents();
        loop.ProcessIdle();
    }
}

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

wxWindow* ListWindow(wxListCtrl& list)
{
    // The other child is the column header above it, a lower window.
    wxWindow* rows = nullptr;
    for (wxWindow* child : list.GetChildren())
        if (!rows || child->GetSize().GetHeight() > rows->GetSize().GetHeight())
            rows = child;
    return rows;
}

void Click(wxListCtrl& list, long row, bool shift)
{
    wxWindow* window = ListWindow(list);
    list.EnsureVisible(row);
    // The list takes no click before it has laid its rows out again.
    wxTheApp->ProcessIdle();
    wxRect rect;
    list.GetItemRect(row, rect);
    rect.Offset(-window->GetPosition());
    for (const wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent event(type);
        event.SetEventObject(window);
        event.SetPosition(wxPoint(rect.x + 5, rect.y + rect.height / 2));
        event.SetShiftDown(shift);
        event.SetLeftDown(type == wxEVT_LEFT_DOWN);
        window->ProcessWindowEvent(event);
    }
}

void PressCtrlA(wxListCtrl& list)
{
    wxWindow* window = ListWindow(list);
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.SetEventObject(window);
    key.m_keyCode = 'A';
    key.SetControlDown(true);
    window->ProcessWindowEvent(key);
}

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

const wchar_t* const kCaptions =
    L"road_name=Дорога;km=Км;m=М;speed=Скорость;kind=Вид;note=Примечание;stamp=Время;degree=Степень";

struct QueryFigures {
    double query = 0, open = 0, oneRow = 0, ctrlA = 0, range = 0, selection = 0, screenful = 0;
    size_t heap = 0;
};

QueryFigures BenchQueryResults(VIBDatabase& db, wxWindow* parent, int rows)
{
    QueryFigures f;
    std::unique_ptr<VIBDataHandlerParameter> result;
    f.query = TimeMs([&] { result = QueryRows(db, rows); });
    const size_t heapBefore = HeapInUse();
    std::unique_ptr<VQueryResultsDialog> dialog;
    f.open = TimeMs([&] {
        dialog = std::make_unique<VQueryResultsDialog>(parent, L"Строки", *result, kCaptions);
        dialog->Show();
        dialog->Update();
    });
    Settle();
    f.heap = HeapInUse() - std::min(HeapInUse(), heapBefore);
    wxListCtrl& list = *dialog->GetList();
    const auto status = [&] { return dialog->GetStatus()->GetLabel(); };

    f.oneRow = TimeMs([&] {
        Click(list, 3, false);
        list.Update();
    });
    if (status() != L"Выбрано 1 из " + std::to_wstring(rows))
        std::printf("  unexpected status after a click: %s\n", status().utf8_str().data());
    f.ctrlA = TimeMs([&] {
        PressCtrlA(list);
        SendIdle(*dialog);
        list.Update();
    });
    if (status() != L"Выбрано " + std::to_wstring(rows) + L" из " + std::to_wstring(rows))
        std::printf("  unexpected status after Ctrl+A: %s\n", status().utf8_str().data());
    Click(list, 3, false);
    const long far = std::min<long>(rows - 1, 9);
    f.range = TimeMs([&] {
        Click(list, far, true);
        SendIdle(*dialog);
        list.Update();
    });
    if (status() != L"Выбрано " + std::to_wstring(far - 2) + L" из " + std::to_wstring(rows))
        std::printf("  unexpected status after Shift+click: %s\n", status().utf8_str().data());
    size_t selected = 0;
    f.selection = TimeMs([&] {
        const std::vector<bool> flags = dialog->GetSelection();
        selected = static_cast<size_t>(std::count(flags.begin(), flags.end(), true));
    });
    if (selected != static_cast<size_t>(far - 2))
        std::printf("  unexpected selection: %zu\n", selected);
    f.screenful = TimeMs([&] {
        list.EnsureVisible(rows - 1);
        list.Refresh();
        list.Update();
    });
    dialog->Hide();
    dialog.reset();
    Settle();
    return f;
}

double BenchOpenBase(wxWindow* parent, const fs::path& dir, int bases)
{
    std::string text;
    for (int i = 0; i < bases; ++i)
        text += "Database" + std::to_string(i + 1) + "=База " + std::to_string(i) + ";srv" + std::to_string(i % 7) +
                ";/bases/b" + std::to_string(i) + ".fdb;/rides/" + std::to_string(i) + ";7;30\n";
    const fs::path path = dir / ".databases";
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

// Agrees to stop the update.
class AgreeingOperator : public VHeadlessPrompter {
public:
    bool AskYesNo(const std::wstring&, const std::wstring&, bool) override { return true; }
};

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
        if (found.GetField(0, 0).GetInteger() > 0)
            db.ExecuteStatementW(drop.Get(), L"drop table t_" + std::to_wstring(v), none);
        drop.Commit();
    }
}

struct UpdateFigures {
    double seconds = 0;
    double longestGapMs = 0;
    double cancelToEndMs = -1;
    int reached = 0;
};

UpdateFigures BenchUpdate(const std::shared_ptr<VIBDatabase>& db, wxWindow* parent, const fs::path& dir, bool cancel)
{
    ResetBase(*db);
    UpdateFigures f;
    VUpdateDBDialog dialog(parent, db, 1390, StringToWString((dir / "config").string()));
    VUpdateDBRequest request = dialog.GetRequest();
    request.sqlFolder = StringToWString((dir / "sql").string());

    Clock::time_point last = Clock::now();
    Clock::time_point cancelled{};
    bool running = true;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const Clock::time_point now = Clock::now();
        if (running)
            f.longestGapMs = std::max(f.longestGapMs, Ms(now - last));
        last = now;
        if (!cancel || cancelled != Clock::time_point{})
            return;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* progress = dynamic_cast<VProgressWindow*>(window);
                progress && progress->GetTextLine(0)->GetLabel() == L"Обновление до версии 1393") {
                cancelled = Clock::now();
                wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
                click.SetEventObject(progress->GetCancelButton());
                progress->GetCancelButton()->ProcessWindowEvent(click);
                return;
            }
    });
    timer.Start(1);
    const auto start = Clock::now();
    last = start;
    UpdateDatabaseStructure(request, GetOperatorPrompter());
    const auto end = Clock::now();
    running = false;
    timer.Stop();
    f.seconds = std::chrono::duration<double>(end - start).count();
    if (cancelled != Clock::time_point{})
        f.cancelToEndMs = Ms(end - cancelled);
    f.reached = GetSchemaVersion(*db);
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string sqlFolder = argc > 1 ? argv[1] : std::string(MV_SQL_DIR);
    // One core, as the targets are given.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    sched_setaffinity(0, sizeof(one), &one);

    const fs::path dir = fs::temp_directory_path() / ("databasedialogs_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir / "lock");
    fs::create_directories(dir / "sql");
    fs::create_directories(dir / "config");
    setenv("FIREBIRD_LOCK", (dir / "lock").c_str(), 1);
    setenv("HOME", dir.c_str(), 1);
    unsetenv("USERPROFILE");
    VLog::Instance().SetHistoryLimit(16);

    wxApp::SetInstance(new wxApp);
    int wxArgc = 1;
    char name[] = "databasedialogs_bench";
    char* wxArgv[] = {name, nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 2;
    }
    wxTheApp->CallOnInit();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    wxTheApp->SetTopWindow(frame);
    frame->Show();
    AgreeingOperator agreeing;
    int rc = 0;
    {
        const VOperatorPrompterScope scope(agreeing);
        auto db = std::make_shared<VIBDatabase>();
        testing_support::CreateSchemaDatabase(*db, (dir / "bench.fdb").string(), sqlFolder);

        std::printf("query results dialog, 8 columns (targets: open beyond the query 200 ms at 100 000 rows and at most\n"
                    "twice the 10 000-row time; a selection change 1 ms; GetSelection 20 ms; a screenful 16 ms;\n"
                    "16 bytes a row):\n");
        QueryFigures figures[2];
        const int sizes[2] = {10000, 100000};
        for (int i = 0; i < 2; ++i) {
            QueryFigures& f = figures[i];
            f = BenchQueryResults(*db, frame, sizes[i]);
            std::printf("  %6d rows: query %.1f ms, open %.2f ms, one-row change %.3f ms, Ctrl+A %.3f ms, "
                        "Shift+click range %.3f ms, GetSelection %.2f ms, screenful at the end %.2f ms, "
                        "heap held %zu bytes\n",
                        sizes[i], f.query, f.open, f.oneRow, f.ctrlA, f.range, f.selection, f.screenful, f.heap);
        }
        std::printf("  open at 100 000 / open at 10 000: %.2f; heap a row beyond the result: %.2f bytes\n",
                    figures[1].open / std::max(figures[0].open, 1e-3),
                    (static_cast<double>(figures[1].heap) - static_cast<double>(figures[0].heap)) / (sizes[1] - sizes[0]));

        std::printf("open-base dialog over 1 000 bases (target 100 ms): %.1f ms\n", BenchOpenBase(frame, dir, 1000));

        // About a second of script where the slow one runs.
        WriteScripts(dir / "sql", 1393, 200000000);
        const UpdateFigures whole = BenchUpdate(db, frame, dir, false);
        std::printf("update of six scripts on the worker: %.2f s to version %d, the window thread's longest stretch "
                    "without an event %.1f ms (target 50 ms)\n",
                    whole.seconds, whole.reached, whole.longestGapMs);
        WriteScripts(dir / "sql", 1393, 100000000000LL);
        const UpdateFigures stopped = BenchUpdate(db, frame, dir, true);
        std::printf("update cancelled in the slow script: Cancel to the end %.1f ms, base at version %d, longest "
                    "stretch without an event %.1f ms\n",
                    stopped.cancelToEndMs, stopped.reached, stopped.longestGapMs);
        if (whole.reached != kRequiredSchemaVersion || stopped.reached != 1392)
            rc = 1;
        db->Disconnect();
    }
    frame->Destroy();
    wxTheApp->ProcessIdle();
    wxEntryCleanup();
    fb_shutdown(0, fb_shutrsn_app_stopped);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return rc;
}
