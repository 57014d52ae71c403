// The ride lists over a working day, on a display (run under xvfb-run):
// each list alone in a frame appended row by row to 100 000 rows
// (deviations of every rank, kilometres, rail gaps, control areas, a part
// boundary every 10 000 rows), the cost of an append at rows 10 to 1 000
// against 99 000 to 100 000 and the heap a row takes beyond the record it
// keeps; then the main window fed as its timer feeds it, ten messages a
// tick until its first deviation list holds 100 000 rows, and a burst of
// 1 000 messages.
//   xvfb-run -a build/bench/bench/ridelists_bench
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/log.h>

#include "bench/mainframesetup.h"
#include "bench/resourceusage.h"
#include "bench/wxbench.h"
#include "baselib/singleton.h"
#include "calclib/acquisition/mvconfig.h"
#include "calclib/chain/zazorextractor.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/overstep_analysis.h"
#include "calclib/ridecontrol/ridemessages.h"
#include "mv/ctrlarealist.h"
#include "mv/kmlist.h"
#include "mv/mainframe.h"
#include "mv/ovrlist.h"
#include "mv/wxlogtarget.h"
#include "mv/zazorlist.h"
#include "platform/locale.h"

namespace ridelists_bench {

using Clock = std::chrono::steady_clock;
using wxbench::Percentile;

constexpr std::size_t kRows = 100000;
constexpr std::size_t kSeparatorEvery = 10000;
// The appends, and the main window's ticks, tried at most before a list
// that does not reach kRows (one that leaves rows out) ends the benchmark.
constexpr std::size_t kMostTries = 4 * kRows;

double Us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Deviations of every rank: degrees 0 to 4, close to the upper bound or
// not, restricting now and then, of the groups of the four lists.
std::shared_ptr<VBasicOverstep> MakeDeviation(std::size_t i, int group)
{
    VOverstepData data;
    data.begin = data.end = data.coord = static_cast<double>(i) * 7.0;
    data.wayCoord = VWayCoord(static_cast<int32_t>(i / 100), static_cast<float>(i % 1000));
    data.type = static_cast<uint32_t>(1 + i % 12);
    data.degree = static_cast<int64_t>(i % 5);
    data.closeToUpper = i % 3 == 0;
    data.value = 14.5 + static_cast<double>(i % 7);
    data.length = 12;
    data.norm = 10;
    data.prkSpeeds = VSpeeds(120, 80);
    if (i % 17 == 0)
        data.restrictedSpeeds = VSpeeds(60, 60);
    auto d = std::make_shared<VOverstepAnalysis>(data, group, static_cast<int64_t>(i % 50), 0);
    d->AddComment(L"мост");
    return d;
}

std::shared_ptr<VMVKmData> MakeKm(std::size_t i)
{
    VMVKmPlace place;
    place.km.km = static_cast<int32_t>(i);
    place.km.base = static_cast<double>(i) * 1000.0;
    place.km.end = place.km.base + 1000.0;
    place.pchText = L"ПЧ-" + std::to_wstring(i / 40);
    place.pchuText = L"ПЧУ-" + std::to_wstring(i / 10);
    auto km = std::make_shared<VMVKmData>(place);
    for (double x : {place.km.base, place.km.end - 0.25}) {
        auto frame = std::make_shared<VMvParameter>();
        frame->absCoord = frame->correctedAbsCoord = x;
        km->AddFrame(frame);
    }
    for (std::size_t k = 0; k < 6; ++k)
        km->AddOverstep(MakeDeviation(i * 6 + k, 1));
    return km;
}

VZazorRecord MakeGap(std::size_t i)
{
    VZazorRecord r;
    // Left and right 0.5 m apart, then the next place 25 m on.
    r.side = i % 2 ? 1 : -1;
    r.gap = 12.5f + static_cast<float>(i % 9);
    r.coordinate = static_cast<double>(i / 2) * 25.0 + (i % 2) * 0.5;
    r.counter = static_cast<uint32_t>(r.coordinate * 4);
    r.wayCoord = VWayCoord(static_cast<int32_t>(r.coordinate / 1000), static_cast<float>(std::fmod(r.coordinate, 1000)));
    r.direction = 1;
    r.orientation = 1;
    return r;
}

// Appends through `add` until the list holds kRows rows, a separator every
// kSeparatorEvery rows; prints the cost of an append near the start and the
// end and the heap a row takes. False, said on stderr, when the list has not
// reached kRows after kMostTries appends.
bool AppendRows(const char* name, VMvListCtrl& list, const std::function<void(std::size_t)>& add)
{
    std::vector<double> early;
    std::vector<double> late;
    const std::size_t heapBefore = HeapInUseBytes();
    for (std::size_t i = 0; list.GetRowCount() < kRows; ++i) {
        if (i == kMostTries) {
            std::fprintf(stderr, "ridelists_bench: the %s list holds %zu rows after %zu appends; stopped\n", name,
                         list.GetRowCount(), kMostTries);
            return false;
        }
        const std::size_t before = list.GetRowCount();
        if (before > 0 && before % kSeparatorEvery == 0 && list.GetRow(before - 1).at(0) != L"-----") {
            list.AddSeparator();
            continue;
        }
        const auto t0 = Clock::now();
        add(i);
        const double us = Us(Clock::now() - t0);
        if (before >= 10 && before < 1000)
            early.push_back(us);
        else if (before >= kRows - 1000)
            late.push_back(us);
        if (i % 1000 == 0)
            wxTheApp->ProcessPendingEvents();
    }
    const double bytes = static_cast<double>(HeapInUseBytes() - heapBefore) / static_cast<double>(list.GetRowCount());
    double meanEarly = 0;
    double meanLate = 0;
    for (double v : early)
        meanEarly += v / static_cast<double>(early.size());
    for (double v : late)
        meanLate += v / static_cast<double>(late.size());
    std::printf("%-16s append: rows 10-1 000 %6.2f us (median %6.2f), rows 99 000-100 000 %6.2f us (median %6.2f);"
                " %.2fx   target <= 1.3x; %5.0f bytes a row   target <= 1024\n",
                name, meanEarly, Percentile(early, 0.5), meanLate, Percentile(late, 0.5), meanLate / meanEarly, bytes);
    return true;
}

std::deque<VMvMessageData> Messages(std::size_t first, std::size_t count,
                                    const std::vector<std::shared_ptr<VBasicOverstep>>& deviations,
                                    const std::vector<std::shared_ptr<VMVKmData>>& kms)
{
    std::deque<VMvMessageData> messages;
    for (std::size_t i = first; i < first + count; ++i) {
        const VWayCoord at(static_cast<int32_t>(i / 100), static_cast<float>(i % 1000));
        switch (i % 10) {
        case 7: {
            VMvMessageData m(kMessageKilometre, L"", at);
            m.kilometre = kms[i % kms.size()];
            messages.push_back(std::move(m));
            break;
        }
        case 8:
        case 9: {
            VMvMessageData m(kMessageRailGap, L"", at);
            m.railGap = MakeGap(i);
            messages.push_back(std::move(m));
            break;
        }
        default: {
            VMvMessageData m(kMessageDeviation, L"", at);
            m.deviation = deviations[i % deviations.size()];
            messages.push_back(std::move(m));
        }
        }
        if (i % kSeparatorEvery == kSeparatorEvery - 1)
            messages.emplace_back(kMessagePartBoundary, L"", at);
    }
    return messages;
}

int Main()
{
    platform::SetupProcessLocale();
    setvbuf(stdout, nullptr, _IOLBF, 0);
    wxbench::Session session("ridelists_bench", {.home = true, .headless = true, .eventLoop = true});
    if (!session.Ready())
        return 1;
    delete wxLog::SetActiveTarget(new VWxLogTarget);

    // The records the rows come from: a pool the lists share, so that the
    // heap counted is the rows' own.
    std::vector<std::shared_ptr<VBasicOverstep>> deviations;
    const int groups[] = {1, 2, 5, 6};
    for (std::size_t i = 0; i < 1000; ++i)
        deviations.push_back(MakeDeviation(i, groups[i % 4]));
    std::vector<std::shared_ptr<VBasicOverstep>> areas;
    for (std::size_t i = 0; i < 100; ++i)
        areas.push_back(MakeDeviation(i, 8));
    std::vector<std::shared_ptr<VMVKmData>> kms;
    for (std::size_t i = 0; i < 100; ++i)
        kms.push_back(MakeKm(i));

    std::printf("Each list alone, appended to %zu rows (a separator every %zu):\n", kRows, kSeparatorEvery);
    bool filled = true;
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, L"ridelists_bench", wxDefaultPosition, wxSize(1200, 800));
        frame->Show();
        auto* ovr = new VMvOvrList(frame, wxID_ANY);
        filled = filled && AppendRows("deviations", *ovr, [&](std::size_t i) {
                     ovr->AddOverstep(deviations[i % deviations.size()], 5);
                 });
        ovr->Destroy();
        auto* km = new VMvKmList(frame, wxID_ANY);
        filled = filled && AppendRows("kilometres", *km, [&](std::size_t i) { km->AddKm(*kms[i % kms.size()]); });
        km->Destroy();
        auto* area = new VMvCtrlAreaList(frame, wxID_ANY);
        filled = filled && AppendRows("control areas", *area, [&](std::size_t i) { area->AddArea(areas[i % areas.size()]); });
        area->Destroy();
        auto* zazor = new VMvZazorList(frame, wxID_ANY);
        filled = filled && AppendRows("rail gaps", *zazor, [&](std::size_t i) { zazor->AddGap(MakeGap(i)); });
        zazor->Destroy();
        frame->Destroy();
        wxTheApp->ProcessPendingEvents();
    }
    if (!filled)
        return 1;

    auto* frame = new VMvMainFrame(wxbench::MainFrameSetup(), L"Мирвал");
    frame->Show();
    VSingleton<VMvConfig>::Instance().IndicateOvrs = 5;

    // Ticks of ten messages as the timer hands them over.
    const VMvListCtrl& measured = *frame->GetOvrList(0);
    std::vector<double> early;
    std::vector<double> late;
    std::size_t next = 0;
    for (std::size_t tick = 0; measured.GetRowCount() < kRows; ++tick) {
        if (tick == kMostTries) {
            std::fprintf(stderr, "ridelists_bench: the main window's first deviation list holds %zu rows after %zu"
                                 " ticks; stopped\n",
                         measured.GetRowCount(), kMostTries);
            delete frame;
            return 1;
        }
        std::deque<VMvMessageData> messages = Messages(next, 10, deviations, kms);
        next += 10;
        const std::size_t before = measured.GetRowCount();
        const auto t0 = Clock::now();
        frame->ProcessRideEvents(std::move(messages));
        const double us = Us(Clock::now() - t0);
        if (before >= 10 && before < 1000)
            early.push_back(us);
        else if (before >= kRows - 1000)
            late.push_back(us);
        if (tick % 100 == 0)
            wxTheApp->ProcessPendingEvents();
    }
    std::printf("Main window, a tick of 10 messages (deviations of every rank, a kilometre, two rail gaps):\n");
    std::printf("  at 10-1 000 rows: median %.3f ms, p99 %.3f ms; at 99 000-100 000 rows: median %.3f ms,"
                " p99 %.3f ms   target <= 1 ms\n",
                Percentile(early, 0.5) / 1000, Percentile(early, 0.99) / 1000, Percentile(late, 0.5) / 1000,
                Percentile(late, 0.99) / 1000);
    std::vector<double> bursts;
    for (int i = 0; i < 5; ++i) {
        std::deque<VMvMessageData> messages = Messages(next, 1000, deviations, kms);
        next += 1000;
        const auto t0 = Clock::now();
        frame->ProcessRideEvents(std::move(messages));
        bursts.push_back(Us(Clock::now() - t0) / 1000);
        wxTheApp->ProcessPendingEvents();
    }
    std::printf("  a burst of 1 000 messages at 100 000 rows: median %.2f ms, longest %.2f ms   target <= 30 ms\n",
                Percentile(bursts, 0.5), Percentile(bursts, 1.0));
    std::printf("  (the panels' update is measured where the panels are built)\n");

    delete frame;
    return 0;
}

}  // namespace ridelists_bench

int main() { return ridelists_bench::Main(); }
