// The start-of-ride dialog on one core (the first it was started with) under
// a virtual display:
//   xvfb-run -a taskset -c 3 build/bench/bench/startride_bench [sql folder]
// a base of one 300 km way (300 switches, 30 stations) at today's date: the
// object list's three statements, the dialog built, loaded, filled and shown
// to its first idle event; an object list of 10 000 ways (30 switches and 3
// stations each) made in memory, the tree of the page shown filled and
// shown, the route page's when first shown, and the idle events appending
// the ways a tree keeps pending; the check of the input over a table of
// states; a route of 1 000 sections written and read against the 10 000
// ways. Each figure beside its target.
#include <algorithm>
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

// A span by the wall clock and by processor time, in ms, from its start.
struct Stopwatch {
    Clock::time_point wall = Clock::now();
    double cpu = CpuMs();
};

// The best (least) of the spans kept.
struct Figure {
    double wall = 1e9;
    double cpu = 1e9;
    void Keep(const Stopwatch& from)
    {
        wall = std::min(wall, Ms(Clock::now() - from.wall));
        cpu = std::min(cpu, CpuMs() - from.cpu);
    }
};

// The ways a tree keeps pending, appended by idle events as the window's
// event loop sends them: the steps, the longest (the longest the window
// stays deaf) and all of them; Keep holds the best run's.
struct Idle {
    int steps = 0;
    Figure longest;
    Figure all;
    void Keep(const Idle& run)
    {
        if (run.all.cpu < all.cpu)
            *this = run;
    }
};

Idle AppendOnIdle(VBatchedTree& tree)
{
    Idle idle;
    idle.longest = {0, 0};
    idle.all = {0, 0};
    while (tree.HasPendingChildren() && idle.steps < 100000) {
        const Stopwatch watch;
        wxTheApp->ProcessIdle();
        const double wall = Ms(Clock::now() - watch.wall);
        const double cpu = CpuMs() - watch.cpu;
        ++idle.steps;
        idle.longest.wall = std::max(idle.longest.wall, wall);
        idle.longest.cpu = std::max(idle.longest.cpu, cpu);
        idle.all.wall += wall;
        idle.all.cpu += cpu;
    }
    return idle;
}

// The window's events run until nothing is left to do.
void Settle()
{
    for (int turn = 0; turn < 100; ++turn) {
        wxTheApp->Yield(true);
        if (!wxTheApp->ProcessIdle())
            break;
    }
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

    // Trees of 10 000 ways filled from a list in memory, in a dialog shown
    // with its trees empty: the tree of the page shown filled (its first
    // ways appended and laid out), then with the window's next turn of
    // events (its painting, and one idle event, which appends a batch);
    // the route page's tree alike when that page is first shown; then the
    // idle events that append the ways kept pending.
    VWayObjectList big = testing_support::MakeWayObjectList(10000, 30);
    size_t bigPoints = 0;
    for (const auto& entry : big)
        bigPoints += entry.points.size();
    Figure filled, shown, routeFilled, routeShown;
    Idle rest, routeRest;
    size_t first = 0;
    for (int run = 0; run < 3; ++run) {
        auto* dialog = new VMvStartRideDialog(nullptr, db, &big, false);
        dialog->Show();
        Settle();
        Stopwatch watch;
        dialog->FillTrees(nullptr);
        filled.Keep(watch);
        first = dialog->GetMainTree()->GetChildrenCount(dialog->GetMainTree()->GetRootItem(), false);
        wxTheApp->Yield(true);
        shown.Keep(watch);
        rest.Keep(AppendOnIdle(*dialog->GetMainTree()));
        watch = Stopwatch();
        dialog->GetWayPages()->SetSelection(2);
        routeFilled.Keep(watch);
        wxTheApp->Yield(true);
        routeShown.Keep(watch);
        routeRest.Keep(AppendOnIdle(*dialog->GetRouteObjectsTree()));
        dialog->Destroy();
        wxTheApp->Yield(true);
    }
    std::printf("trees of 10 000 ways (%zu points), %zu ways shown at once, by the wall clock (processor time):\n",
                bigPoints, first);
    std::printf("  the page shown: filled %.1f ms (%.1f), with its painting and first idle event %.1f ms (%.1f) "
                "(target 100 ms)\n",
                filled.wall, filled.cpu, shown.wall, shown.cpu);
    std::printf("  the others appended by %d idle events of at most %.1f ms (%.1f), %.1f ms (%.1f) in all\n",
                rest.steps, rest.longest.wall, rest.longest.cpu, rest.all.wall, rest.all.cpu);
    std::printf("  the route page when first shown: filled %.1f ms (%.1f), with its painting and first idle event "
                "%.1f ms (%.1f); the others by %d idle events of at most %.1f ms (%.1f), %.1f ms (%.1f) in all\n",
                routeFilled.wall, routeFilled.cpu, routeShown.wall, routeShown.cpu, routeRest.steps,
                routeRest.longest.wall, routeRest.longest.cpu, routeRest.all.wall, routeRest.all.cpu);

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
