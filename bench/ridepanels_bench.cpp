// The two value panels of a ride on a display (run under xvfb-run): one
// update of the ride information panel and the measured-parameter panel
// as the polling timer makes it (the record made from the last frame,
// then both panels), with a frame whose every value changes each tick, and
// with a frame that repeats the last one (no row is written). Target: an
// update of both panels within 2 ms on one core.
//   xvfb-run -a build/bench/bench/ridepanels_bench [ticks]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "bench/affinity.h"
#include "bench/wxbench.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/ridecontrol/positionanalyser.h"
#include "mv/core/rideinfo.h"
#include "mv/paraminfopanel.h"
#include "mv/rideinfopanel.h"
#include "platform/locale.h"

namespace ridepanels_bench {

using Clock = std::chrono::steady_clock;

// The target is for the mean of an update; Print compares it against the mean alone.
constexpr double kTargetMs = 2.0;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A frame whose every shown value differs from the tick before.
VMvParameter Frame(int tick)
{
    VMvParameter p;
    // v grows by 0.37 each tick, so every derived value differs from the tick before. For example,
    // tick 2 gives 0.85.
    const float v = static_cast<float>(tick) * 0.37f + 0.11f;
    p.wayCoord = VWayCoord(tick / 1000, static_cast<float>(tick % 1000));
    p.speed = v;
    p.corrected = tick % 2 == 0;
    p.orderSpeeds.SetSpeed(0, 40 + tick % 100);
    p.orderSpeeds.SetSpeed(1, 30 + tick % 50);
    // The temporary speed goes into slot 0, 1 or 2 in turn.
    p.tempSpeeds.SetSpeed(tick % 3, 25 + tick % 40);
    p.testRunSpeeds.SetSpeed(0, 10 + tick % 30);
    p.normWidth = 1520.0f + static_cast<float>(tick % 7);
    p.normLevel = static_cast<float>(tick % 11);
    p.spalaType = tick % 3;
    p.dpp = static_cast<uint32_t>(tick) * 3u;
    p.wayPassed = tick * 1.5;
    p.raSysCoord = static_cast<uint32_t>(tick);
    // Each slot gets v times its own factor, 1.0, 1.5, 2.0 and so on, so no two slots show the
    // same number within a tick.
    VFloatSlot* slots[] = {&p.pitLeft,      &p.pitRight,      &p.richLeft,      &p.richRight,     &p.tempLeft,
                           &p.tempRight,    &p.wearLeft,      &p.wearRight,     &p.zazorLeft,     &p.zazorRight,
                           &p.magZazorLeft, &p.magZazorRight, &p.uskVert,       &p.uskHor,        &p.uskLinear,
                           &p.widthFront,   &p.width,         &p.widthBack,     &p.latitude,      &p.longitude,
                           &p.level,        &p.gradient,      &p.curv,          &p.kurs,          &p.kren,
                           &p.tangage,      &p.ppr.width,     &p.ppr.iznLeft,   &p.ppr.iznRight,  &p.ppr.iznIntLeft,
                           &p.ppr.iznIntRight, &p.ppr.iznExtLeft, &p.ppr.iznExtRight, &p.pprIznVertLeft,
                           &p.pprIznVertRight, &p.ppr.podLeft, &p.ppr.podRight, &p.ppr.nakLeft, &p.ppr.nakRight,
                           &p.shnl02,       &p.shnr02,        &p.shnl07,        &p.shnr07,        &p.shnl15,
                           &p.shnr15,       &p.railLenLeft,   &p.railLenRight,  &p.uskBuksXLeft,  &p.uskBuksYLeft,
                           &p.uskBuksZLeft, &p.uskBuksXRight, &p.uskBuksYRight, &p.uskBuksZRight};
    float step = 1.0f;
    for (VFloatSlot* slot : slots) {
        slot->value = v * step;
        step += 0.5f;
    }
    p.gpsLatitude.value = 0.9 + tick * 1e-5;
    p.gpsLongitude.value = 0.6 + tick * 1e-5;
    p.gpsAltitude.value = 150.0 + tick * 0.1;
    return p;
}

struct Figures {
    double mean = 0;
    double p99 = 0;
    double worst = 0;
};

// Percentile at 1.0 gives the maximum. The mean divides by the count, which is at least 100
// because of the floor on ticks in Main.
Figures Summarise(const std::vector<double>& ms)
{
    Figures f;
    for (double x : ms)
        f.mean += x;
    f.mean /= static_cast<double>(ms.size());
    f.p99 = wxbench::Percentile(ms, 0.99);
    f.worst = wxbench::Percentile(ms, 1.0);
    return f;
}

void Print(const char* what, const Figures& f)
{
    // The ok/OVER verdict rests on the mean only. The p99 and worst figures are printed for
    // reading.
    std::printf("%-44s mean %.3f ms, p99 %.3f ms, worst %.3f ms (target: mean within %.1f ms) %s\n", what, f.mean,
                f.p99, f.worst, kTargetMs, f.mean <= kTargetMs ? "ok" : "OVER");
}

int Main(int argc, char** argv)
{
    // Defaults to 5 000 ticks and never goes below 100.
    const int ticks = argc > 1 ? std::max(100, std::atoi(argv[1])) : 5000;
    platform::SetupProcessLocale();
    const int core = PinToStartedCore(0);
    // The session runs an event loop. If it is not ready, Main returns 1 before any window is
    // made.
    wxbench::Session session("ridepanels_bench", {.eventLoop = true});
    if (!session.Ready())
        return 1;
    // The panels and sizer are children of this frame and go with it when Destroy runs at the end.
    auto* frame = new wxFrame(nullptr, wxID_ANY, L"ridepanels_bench");
    auto* rideInfo = new VMvRideInfoPanel(frame, 2);
    auto* params = new VMvParamInfoPanel(frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(rideInfo, 0, wxEXPAND);
    sizer->Add(params, 1, wxEXPAND);
    frame->SetSizerAndFit(sizer);
    frame->Show();
    // Processing the pending events lets the first layout and paint finish before any update is
    // timed.
    wxTheApp->ProcessPendingEvents();

    VPositionInfo position;
    position.dirCode = L"27001";
    position.dirName = L"Москва - Тверь";
    position.pchText = L"ПЧ-3";
    position.pchName = L"Московская";
    std::vector<double> changing;
    std::vector<double> same;
    std::vector<double> positions;
    std::vector<VMvParameter> frames;
    frames.reserve(static_cast<std::size_t>(ticks));
    // All frames are built before the timed loop, so constructing them is not measured.
    for (int tick = 0; tick < ticks; ++tick)
        frames.push_back(Frame(tick));
    for (int tick = 0; tick < ticks; ++tick) {
        const VMvParameter& last = frames[static_cast<std::size_t>(tick)];
        auto t0 = Clock::now();
        // The first update sees a frame that changed everything. The second builds the record
        // again from the same frame, timing the path where no row is written.
        const VMvRideInfo info = MakeRideInfo(last);
        rideInfo->UpdateRideInfo(info);
        params->Update(info);
        changing.push_back(Ms(Clock::now() - t0));
        t0 = Clock::now();
        const VMvRideInfo again = MakeRideInfo(last);
        rideInfo->UpdateRideInfo(again);
        params->Update(again);
        same.push_back(Ms(Clock::now() - t0));
        // Both position texts change every tick, so UpdatePosition always has two rows to rewrite.
        position.wayName = std::to_wstring(tick);
        position.stationText = L"Перегон " + std::to_wstring(tick);
        t0 = Clock::now();
        rideInfo->UpdatePosition(position);
        positions.push_back(Ms(Clock::now() - t0));
        // Queued events are processed every 50 ticks, outside the timed spans, so repaint work
        // does not pile up.
        if (tick % 50 == 0)
            wxTheApp->ProcessPendingEvents();
    }
    std::printf("ridepanels_bench: %d ticks, one core (%d)\n", ticks, core);
    Print("both panels, every value changed:", Summarise(changing));
    Print("both panels, the same frame again:", Summarise(same));
    Print("position texts, two rows changed:", Summarise(positions));
    frame->Destroy();
    // Processing the pending events after Destroy lets the frame actually be deleted before Main
    // returns.
    wxTheApp->ProcessPendingEvents();
    return 0;
}

}  // namespace ridepanels_bench

int main(int argc, char** argv) { return ridepanels_bench::Main(argc, argv); }
