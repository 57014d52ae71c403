// The main window's start-up, option reloads and shutdown on a display
// (run under xvfb-run): a profile of its own with an embedded base at
// structure version 1396, ".mirval", the four option files and 1 000 logs
// older than 30 days in the log folder; the start timed from the
// constructor to the window shown (the engine's first attach of the process
// timed apart, before), one option reload, a burst of 200 writes into the
// configuration folder with the watcher on (the GUI thread's longest stop
// while it handles them), and the shutdown. Best of three runs.
//   xvfb-run -a build/bench/bench/mainwindow_bench [sql folder]
#include <utime.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/log.h>

#include "bench/mainframesetup.h"
#include "bench/wxbench.h"
#include "baselib/appfolders.h"
#include "baselib/encoding.h"
#include "baselib/singleton.h"
#include "calclib/aprload/testing/waygenerator.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/optionfiles.h"
#include "calclib/ridecontrol/broadcast.h"
#include "dblib/baselist.h"
#include "dblib/dbfunc.h"
#include "dblib/ibdatabase.h"
#include "mv/mainframe.h"
#include "mv/wxlogtarget.h"
#include "platform/locale.h"

#ifndef MV_SQL_DIR
#define MV_SQL_DIR "sql"
#endif

namespace mainwindow_bench {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Write(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The old logs the start removes.
void WriteOldLogs(const fs::path& folder, int count)
{
    const time_t old = std::time(nullptr) - 40 * 24 * 3600;
    const utimbuf times{old, old};
    for (int i = 0; i < count; ++i) {
        const fs::path log = folder / ("mv[20240101.000000." + std::to_string(i) + "].log");
        Write(log, "old log\n");
        utime(log.c_str(), &times);
    }
}

// Dispatches the window thread's events until `done` or the time is up; the
// longest single dispatch.
template <class Done>
double Pump(wxGUIEventLoop& loop, Done done, std::chrono::milliseconds limit)
{
    double longest = 0;
    const auto end = Clock::now() + limit;
    while (!done() && Clock::now() < end) {
        const auto t0 = Clock::now();
        const bool any = loop.Pending();
        if (any)
            loop.Dispatch();
        wxTheApp->ProcessPendingEvents();
        longest = std::max(longest, Ms(Clock::now() - t0));
        if (!any)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return longest;
}

struct Run {
    double start = 0, reload = 0, burst = 0, burstStop = 0, shutdown = 0;
    uint64_t reloads = 0;
};

Run RunOnce(const fs::path& logs, const fs::path& config)
{
    WriteOldLogs(logs, 1000);
    VMvFrameSetup setup = wxbench::MainFrameSetup();
    setup.broadcast = [](uint16_t, const std::wstring& text) { BroadcastUdpMessage(9, text, "127.0.0.1"); };

    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    Run run;
    auto t0 = Clock::now();
    auto* frame = new VMvMainFrame(std::move(setup), L"Мирвал");
    frame->Show();
    run.start = Ms(Clock::now() - t0);
    Pump(loop, [] { return false; }, std::chrono::milliseconds(300));

    constexpr int kReloads = 20;
    t0 = Clock::now();
    for (int i = 0; i < kReloads; ++i)
        frame->ReloadOptionFiles();
    run.reload = Ms(Clock::now() - t0) / kReloads;

    frame->StartOptionsWatcher();
    const uint64_t before = VSingleton<VCalcOptions>::Generation();
    std::thread writer([&config] {
        for (int i = 0; i < 200; ++i)
            Write(config / "burst.txt", std::to_string(i));
    });
    t0 = Clock::now();
    // Until no reload came for half a second.
    uint64_t seen = before;
    auto quietSince = Clock::now();
    run.burstStop = Pump(
        loop,
        [&] {
            const uint64_t now = VSingleton<VCalcOptions>::Generation();
            if (now != seen) {
                seen = now;
                quietSince = Clock::now();
            }
            return Clock::now() - quietSince > std::chrono::milliseconds(500);
        },
        std::chrono::seconds(30));
    writer.join();
    run.burst = Ms(quietSince - t0);
    run.reloads = VSingleton<VCalcOptions>::Generation() - before;

    // The start-up notice has long been sent.
    t0 = Clock::now();
    delete frame;
    run.shutdown = Ms(Clock::now() - t0);
    return run;
}

int Main(int argc, char** argv)
{
    platform::SetupProcessLocale();
    const std::string sql = argc > 1 ? argv[1] : MV_SQL_DIR;
    wxbench::Session session("mainwindow_bench", {.home = true, .headless = true});
    if (!session.Ready())
        return 1;
    const std::string& home = session.Home();
    delete wxLog::SetActiveTarget(new VWxLogTarget);

    const VAppFolders& folders = VAppFolders::Instance();
    const fs::path config(WStringToUtf8(folders.GetConfigFolder().GetPath()));
    const fs::path logs(WStringToUtf8(folders.GetLogFolder().GetPath()));
    const std::string base = home + "/base.fdb";
    {
        VIBDatabase db;
        testing_support::CreateSchemaDatabase(db, base, sql);
        db.Disconnect();
    }
    VBaseListEntry entry;
    entry.name = L"Бенчмарк";
    entry.database = Utf8ToWString(base);
    entry.ridesFolder = Utf8ToWString(home);
    Write(config / ".databases", "Database=" + WStringToUtf8(entry.ToString()) + "\r\n");
    Write(config / ".mirval", "Maximized=0\r\nDebugLogging=0\r\n");
    LoadOptionFiles(folders.GetConfigFolder().GetPath());

    // The engine's first attach in the process, apart from the start.
    auto t0 = Clock::now();
    {
        auto db = std::make_shared<VIBDatabase>();
        ConnectDatabase(db, std::make_shared<VBaseListEntry>(entry));
        db->Disconnect();
    }
    const double firstAttach = Ms(Clock::now() - t0);

    Run best;
    best.start = best.reload = best.burstStop = best.shutdown = 1e9;
    for (int i = 0; i < 3; ++i) {
        const Run run = RunOnce(logs, config);
        best.start = std::min(best.start, run.start);
        best.reload = std::min(best.reload, run.reload);
        best.shutdown = std::min(best.shutdown, run.shutdown);
        if (run.burstStop < best.burstStop) {
            best.burstStop = run.burstStop;
            best.burst = run.burst;
            best.reloads = run.reloads;
        }
    }
    std::printf("engine's first attach:       %8.1f ms (apart from the start)\n", firstAttach);
    std::printf("start-up to window shown:    %8.1f ms   target <= 1000 ms\n", best.start);
    std::printf("one option reload:           %8.2f ms   target <= 5 ms per event\n", best.reload);
    std::printf("burst of 200 writes:         %8.1f ms to the last reload, %llu reloads, %.2f ms per write\n",
                best.burst, static_cast<unsigned long long>(best.reloads), best.burst / 200);
    std::printf("  longest stop of the GUI:   %8.1f ms   target <= 50 ms\n", best.burstStop);
    std::printf("shutdown:                    %8.1f ms   target <= 200 ms\n", best.shutdown);
    return 0;
}

}  // namespace mainwindow_bench

int main(int argc, char** argv) { return mainwindow_bench::Main(argc, argv); }
