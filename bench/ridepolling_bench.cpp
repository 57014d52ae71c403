// The main window's side of a ride on a display (run under xvfb-run): the
// lists fed tick by tick through ProcessRideEvents with 50 messages a tick
// (deviations of every group, marks, objects, rail gaps, a separator now
// and then) until each list holds 100 000 rows, the time of a tick at
// 1 000, 10 000 and 100 000 rows and the cost and memory of a row; the idle
// timer run, also while the save of a 20 km recording runs on its worker;
// and the hand-over of a 26 MB sheet page to the print queue.
//   xvfb-run -a build/bench/bench/ridepolling_bench
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/log.h>
#include <wx/timer.h>

#include "bench/allocationcount.h"
#include "bench/mainframesetup.h"
#include "bench/resourceusage.h"
#include "bench/wxbench.h"
#include "baselib/appfolders.h"
#include "baselib/encoding.h"
#include "calclib/acquisition/ridedescr.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/dataset/riderecorder.h"
#include "calclib/dataset/testing/recordedsegment.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/ridecontrol/broadcast.h"
#include "mv/aprinfopanel.h"
#include "mv/core/commands.h"
#include "mv/core/partsaver.h"
#include "mv/ctrlarealist.h"
#include "mv/listctrl.h"
#include "mv/mainframe.h"
#include "mv/ovrlist.h"
#include "mv/printqueue.h"
#include "mv/wxlogtarget.h"
#include "mv/zazorlist.h"
#include "platform/locale.h"
#include "sheetlib/sheetimage.h"

namespace ridepolling_bench {

using Clock = std::chrono::steady_clock;
using wxbench::Percentile;

double Us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

class Deviation : public VBasicOverstep {
public:
    explicit Deviation(int group) : group_(group) {}
    int GetGroup() const override { return group_; }
    bool RestrictsSpeed() const override { return false; }

private:
    int group_;
};

// 50 messages: 8 rows for each of the four deviation lists, the control
// areas and the rail gaps, one each for the two event lists. Every 200th
// tick ends with a part boundary.
std::deque<VMvMessageData> Tick(int tick)
{
    std::deque<VMvMessageData> messages;
    const VWayCoord at(tick / 10, static_cast<float>(tick % 1000));
    for (int i = 0; i < 8; ++i)
        for (int group : {1, 2, 5, 6, 8}) {
            VMvMessageData m(kMessageDeviation, L"", at);
            m.deviation = std::make_shared<Deviation>(group);
            messages.push_back(std::move(m));
        }
    for (int i = 0; i < 8; ++i) {
        VMvMessageData gap(kMessageRailGap, L"", at);
        gap.railGap.side = i % 2 ? 1 : -1;
        gap.railGap.gap = 12.5f;
        gap.railGap.wayCoord = at;
        messages.push_back(std::move(gap));
    }
    messages.emplace_back(kMessageMark, L"метка", at);
    messages.emplace_back(tick % 200 == 199 ? kMessagePartBoundary : kMessageNotice, L"мост", at);
    return messages;
}

struct Window {
    std::vector<double> ticks;
    std::size_t rowsBefore = 0;
    std::size_t rowsAfter = 0;
};

// The timer's run as the window's timer event gives it.
double TimerRun(VMvMainFrame& frame, wxTimer& timer)
{
    wxTimerEvent event(timer);
    const auto t0 = Clock::now();
    frame.GetEventHandler()->ProcessEvent(event);
    return Us(Clock::now() - t0);
}

int Main()
{
    platform::SetupProcessLocale();
    wxbench::Session session("ridepolling_bench", {.home = true, .headless = true, .eventLoop = true});
    if (!session.Ready())
        return 1;
    delete wxLog::SetActiveTarget(new VWxLogTarget);

    auto* frame = new VMvMainFrame(wxbench::MainFrameSetup(), L"Мирвал");
    frame->Show();
    // Every deviation listed, whatever its rank: the lists take the setting
    // from the window's ride, not from the program's settings.
    frame->GetCurrentRide()->config.IndicateOvrs = 5;
    wxTimer probe(frame, kIdTimer);

    // The lists, tick by tick.
    const VMvListCtrl& measured = *frame->GetOvrList(0);
    const std::size_t sizes[] = {1000, 10000, 100000};
    Window windows[3];
    const std::size_t heapBefore = HeapInUseBytes();
    std::size_t totalRows = 0;
    double longestFeed = 0;
    uint64_t tickAllocations = 0;
    uint64_t ticks = 0;
    // Each tick lists 8 deviations in the first list: twice the ticks that
    // take are a list that has stopped growing.
    constexpr int kMaxTicks = 2 * 100000 / 8;
    for (int tick = 0; measured.GetRowCount() < 100000; ++tick) {
        if (tick == kMaxTicks) {
            std::fprintf(stderr,
                         "ridepolling_bench: the first deviation list holds %zu rows after %d ticks of 8 "
                         "deviations each; stopped\n",
                         measured.GetRowCount(), tick);
            delete frame;
            return 1;
        }
        std::deque<VMvMessageData> messages = Tick(tick);
        const std::size_t before = measured.GetRowCount();
        const uint64_t allocationsBefore = AllocationCount();
        const auto t0 = Clock::now();
        frame->ProcessRideEvents(std::move(messages));
        // The lists scroll to their new rows once the tick's burst is over:
        // that work belongs to the tick.
        wxTheApp->ProcessPendingEvents();
        const double us = Us(Clock::now() - t0);
        tickAllocations += AllocationCount() - allocationsBefore;
        ++ticks;
        longestFeed = std::max(longestFeed, us);
        for (int i = 0; i < 3; ++i)
            if (before + 1000 >= sizes[i] && before < sizes[i] + 1000) {
                windows[i].ticks.push_back(us);
                if (windows[i].rowsBefore == 0)
                    windows[i].rowsBefore = before;
                windows[i].rowsAfter = measured.GetRowCount();
            }
    }
    const std::vector<const VMvListCtrl*> lists = {
        frame->GetOvrList(0),     frame->GetOvrList(1),   frame->GetOvrList(2),
        frame->GetOvrList(3),     frame->GetCtrlAreaList(), frame->GetZazorList(),
        frame->GetAprInfoPanel()->GetMarkList(), frame->GetAprInfoPanel()->GetObjectList()};
    for (const VMvListCtrl* list : lists)
        if (list)
            totalRows += list->GetRowCount();
    const double bytesPerRow = static_cast<double>(HeapInUseBytes() - heapBefore) / static_cast<double>(totalRows);
    std::printf("50-message tick (every group, marks, objects, rail gaps):\n");
    double perRow[3] = {};
    for (int i = 0; i < 3; ++i) {
        const Window& w = windows[i];
        const double median = Percentile(w.ticks, 0.5);
        const double rowsPerTick =
            static_cast<double>(w.rowsAfter - w.rowsBefore) / static_cast<double>(w.ticks.size()) * 50.0 / 8.0;
        perRow[i] = median / rowsPerTick;
        std::printf("  at %6zu rows a list: median %7.1f us, p99 %7.1f us   target <= 1000 us; %.2f us a row\n",
                    sizes[i], median, Percentile(w.ticks, 0.99), perRow[i]);
    }
    std::printf("  row cost at 100 000 against 1 000: %.2fx   target <= 1.5x\n", perRow[2] / perRow[0]);
    std::printf("  %zu rows in the lists, %.0f bytes a row; longest tick %.1f us; %.1f allocations a tick\n",
                totalRows, bytesPerRow, longestFeed,
                static_cast<double>(tickAllocations) / static_cast<double>(ticks));

    // The idle timer run.
    std::vector<double> idle;
    idle.reserve(2000);
    const uint64_t idleAllocationsBefore = AllocationCount();
    for (int i = 0; i < 2000; ++i)
        idle.push_back(TimerRun(*frame, probe));
    const double idleAllocations = static_cast<double>(AllocationCount() - idleAllocationsBefore) / 2000.0;
    std::printf("idle timer run: median %.1f us, p99 %.1f us   target <= 100 us; %.1f allocations a run\n",
                Percentile(idle, 0.5), Percentile(idle, 0.99), idleAllocations);

    // A 20 km recording saved on the worker while the timer runs.
    testing_support::RemoveSegmentFolders();
    VAprinfo way = testing_support::MakeWay(1, 21);
    way.dirCode = L"15201";
    way.wayName = L"1";
    VRecordingStart start;
    start.rideStart.Assign(1700000000);
    std::wstring folder;
    {
        VRideRecorder recorder;
        recorder.AddSegment(way, start);
        for (int i = 0; i < 80000; ++i)
            recorder.WriteFrame(testing_support::MakeRecorderFrame(i, 100.0 + i * 0.25));
        recorder.FinalizeAll();
        folder = recorder.GetLastSegmentFolder();
    }
    VPartSaveJob job;
    job.folder = folder;
    job.outputFolder = Utf8ToWString(session.Home());
    job.fallbackFolder = Utf8ToWString(session.Home());
    job.context.writeZeros = 0;
    const auto saveStart = Clock::now();
    frame->GetSaveWorker().Add(job);
    double longestDuringSave = 0;
    int runs = 0;
    while (frame->GetSaveWorker().IsBusy()) {
        if (Clock::now() - saveStart > std::chrono::minutes(10)) {
            std::fprintf(stderr,
                         "ridepolling_bench: the save of the 20 km recording still runs after 10 min; stopped\n");
            delete frame;
            testing_support::RemoveSegmentFolders();
            return 1;
        }
        longestDuringSave = std::max(longestDuringSave, TimerRun(*frame, probe));
        ++runs;
        wxMilliSleep(25);
    }
    std::printf("timer during the save of a 20 km recording (%.1f s, %d runs): longest %.1f us   target <= 5000 us\n",
                Us(Clock::now() - saveStart) / 1e6, runs, longestDuringSave);

    // The hand-over of a 26 MB page.
    std::vector<double> puts;
    for (int i = 0; i < 20; ++i) {
        VPrintQueue queue(kSheetDocumentName, nullptr);
        VSheetPagePtr page = std::make_shared<VSheetImage>(VRGBImage(3000, 3000));
        const auto t0 = Clock::now();
        queue.Put(page);
        puts.push_back(Us(Clock::now() - t0));
    }
    std::printf("Put of a %.0f MB page: median %.2f us, longest %.2f us   target <= 100 us\n", 3000.0 * 3000 * 3 / 1e6,
                Percentile(puts, 0.5), Percentile(puts, 1.0));

    delete frame;
    testing_support::RemoveSegmentFolders();
    return 0;
}

}  // namespace ridepolling_bench

int main() { return ridepolling_bench::Main(); }
