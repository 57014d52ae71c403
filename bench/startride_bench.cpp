// The start-of-ride dialog on one core (the first it was started with) under
// a virtual display:
//   xvfb-run -a taskset -c 3 build/bench/bench/startride_bench [sql folder]
// a base of one 300 km way (300 switches, 30 stations) at today's date: the
// object list's three statements, the dialog built, loaded, filled and shown
// to its first idle event; an object list of 10 000 ways (30 switches and 3
// stations each) made in memory, the tree of the page shown filled and the
// route page's when first shown; the check of the input over a table of
// states; a route of 1 000 sections written and read against the 10 000
// ways. Each figure beside its target.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/notebook.h>

#include "bench/affinity.h"
#include "bench/wxbench.h"
#include "baselib/encoding.h"
#include "baselib/singleton.h"
#include "baselib/strlib.h"
#include "calclib/acquisition/mvconfig.h"
#include "calclib/acquisition/ridedescr.h"
#include "calclib/aprload/testing/waygenerator.h"
#include "calclib/options/detectoptions.h"
#include "dblib/dblib.h"
#include "mv/core/routeeditor.h"
#include "mv/core/routefile.h"
#include "mv/core/startridevalidation.h"
#include "mv/core/testing/wayobjectlist.h"
#include "mv/startridedialog.h"
#include "platform/locale.h"

namespace startride_bench {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The processor time of the calling thread, in ms: what a shared machine
// distorts less than the wall clock.
double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

int Main(int argc, char** argv)
{
    platform::SetupProcessLocale();
    PinToStartedCore(0);
    const std::string sql = argc > 1 ? argv[1] : MV_SQL_DIR;
    wxbench::Session session("startride_bench", {.home = true, .headless = true});
    if (!session.Ready())
        return 1;
    const std::string& home = session.Home();
    VSingleton<VMvConfig>::Instance().BuildRoutes = true;
    VSingleton<VMvConfig>::SetInitialized();
    VSingleton<VDetectOptions>::SetInitialized();

    auto db = std::make_shared<VIBDatabase>();
    testing_support::CreateSchemaDatabase(*db, std::string(home) + "/base.fdb", sql);
    testing_support::GenerateWays(*db, {300}, VTime());

    // The three statements alone.
    VWayObjectList list;
    std::wstring error;
    auto t0 = Clock::now();
    LoadWayObjects(*db, VTime(), true, nullptr, list, error);
    const double load = Ms(Clock::now() - t0);
    size_t points = 0;
    for (const auto& entry : list)
        points += entry.points.size();
    std::printf("object list of the 300 km base: %.1f ms for 3 statements (%.1f ms each), %zu entries, %zu points, "
                "%zu switches, %zu stations\n",
                load, load / 3, list.size(), points, list.empty() ? 0 : list[0].switches.size(),
                list.empty() ? 0 : list[0].stations.size());

    // The dialog built, loaded, filled and shown to its first idle event.
    double open = 1e9;
    for (int run = 0; run < 3; ++run) {
        VWayObjectList objects;
        t0 = Clock::now();
        auto* dialog = new VMvStartRideDialog(nullptr, db, &objects, false);
        dialog->PrepareToShow();
        bool idle = false;
        dialog->Bind(wxEVT_IDLE, [&idle](wxIdleEvent&) { idle = true; });
        dialog->Show();
        for (int turn = 0; !idle && turn < 100000; ++turn) {
            wxTheApp->Yield(true);
            wxTheApp->ProcessIdle();
        }
        open = std::min(open, Ms(Clock::now() - t0));
        dialog->Destroy();
        wxTheApp->Yield(true);
    }
    std::printf("dialog opened over the 300 km base: %.1f ms (target 300 ms)\n", open);

    // Trees of 10 000 ways filled from a list in memory.
    VWayObjectList big = testing_support::MakeWayObjectList(10000, 30);
    size_t bigPoints = 0;
    for (const auto& entry : big)
        bigPoints += entry.points.size();
    double trees = 1e9, routePage = 1e9, treesCpu = 1e9, routePageCpu = 1e9;
    for (int run = 0; run < 3; ++run) {
        auto* dialog = new VMvStartRideDialog(nullptr, db, &big, false);
        t0 = Clock::now();
        double c0 = CpuMs();
        dialog->FillTrees(nullptr);
        trees = std::min(trees, Ms(Clock::now() - t0));
        treesCpu = std::min(treesCpu, CpuMs() - c0);
        t0 = Clock::now();
        c0 = CpuMs();
        dialog->GetWayPages()->SetSelection(2);
        routePage = std::min(routePage, Ms(Clock::now() - t0));
        routePageCpu = std::min(routePageCpu, CpuMs() - c0);
        dialog->Destroy();
        wxTheApp->Yield(true);
    }
    std::printf("trees of 10 000 ways (%zu points): %.1f ms (%.1f ms of processor time) for the page shown (target "
                "100 ms), %.1f ms (%.1f) more for the route page when first shown\n",
                bigPoints, trees, treesCpu, routePage, routePageCpu);

    // The check of the input over its table of states.
    VRouteItem section = MakeWholeWaySection(big[0].way);
    std::vector<VRouteItem> route;
    VRouteEditor(route).AddWay(big[1].way);
    std::vector<VStartRideState> states(4);
    for (auto& s : states) {
        s.currentSection = &section;
        s.route = &route;
        s.kmText = L"12";
        s.mText = L"400";
    }
    states[1].mode = kSelectionRoute;
    states[2].mode = kSelectionStationWay;
    states[3].kmText = L"12a";
    const int rounds = 200000;
    size_t ok = 0;
    t0 = Clock::now();
    for (int i = 0; i < rounds; ++i)
        ok += ValidateStartRide(states[i % states.size()]).ok;
    const double validation = Ms(Clock::now() - t0) * 1000.0 / rounds;
    std::printf("a validation: %.3f µs (target 20 µs; %zu of %d passed)\n", validation, ok, rounds);

    // A route of 1 000 sections written and read against the 10 000 ways.
    std::vector<VRouteItem> long_;
    VRouteEditor editor(long_);
    for (size_t i = 0; i < 1000; ++i) {
        const VWayObjects& entry = big[(i * 7919) % big.size()];
        editor.AddPoint(entry.way, *entry.switches[i % entry.switches.size()]);
        editor.AddPoint(entry.way, *entry.stations[i % entry.stations.size()]->axisPoint);
    }
    const std::wstring path = Utf8ToWString(std::string(home) + "/route.MCH");
    double write = 1e9, read = 1e9;
    size_t readSections = 0;
    std::wstring readMessage;
    for (int run = 0; run < 5; ++run) {
        t0 = Clock::now();
        if (!VRouteFile::Save(path, long_, error))
            std::printf("route not written (%zu sections): %s\n", long_.size(), WStringToUtf8(error).c_str());
        write = std::min(write, Ms(Clock::now() - t0));
        t0 = Clock::now();
        const VRouteFileRead r = VRouteFile::Load(path, big);
        read = std::min(read, Ms(Clock::now() - t0));
        readSections = r.route.size();
        readMessage = r.message;
    }
    if (readSections != long_.size()) {
        // What the reader said and what the file begins with, to see which
        // side went wrong.
        std::string head;
        ReadFileBytes(path, head);
        std::printf("route read back short: %s\nthe file begins: %s\n", WStringToUtf8(readMessage).substr(0, 400).c_str(),
                    WStringToUtf8(TextToWStringLenient(head.substr(0, 200))).c_str());
    }
    std::printf("route of 1 000 sections: written %.2f ms, read %.2f ms (%zu sections; target 50 ms)\n", write, read,
                readSections);
    return 0;
}

}  // namespace startride_bench

int main(int argc, char** argv) { return startride_bench::Main(argc, argv); }
