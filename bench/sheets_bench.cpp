// The kilometre sheets of a generated 100 km ride: every kilometre (4000
// frames, 40 deviations) through the sheet processor with its three sheets
// (geometry, additional parameters by 436 and by 2230), every output on (page
// record, per-kilometre PDF, page image, print image), the single PDFs at the
// end. Prints, on one core: a test sheet's kilometre drawn into a PNG
// (painting and encoding apart); for each real sheet its DrawKm, the
// allocations of one DrawKm and its kilometre to PNG, developer mode off and
// on; the processor's time per kilometre and its ratio to a ride at 200 km/h
// (18 s a kilometre), the longest Put, the single PDFs' time and the peak
// memory after 10 and after 100 km.
//
//   build/bench/bench/sheets_bench [km] [folder under which its own is made]

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <cairo.h>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/singleton.h"
#include "calclib/intake/mvparameter.h"
#include "platform/locale.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/ride/testing/generatedride.h"
#include "calclib/situation/situation.h"
#include "grlib/pngwriter.h"
#include "grlib/recordproviders.h"
#include "allocationcount.h"
#include "resourceusage.h"
#include "sheetlib/extragraph.h"
#include "sheetlib/extragraph2230.h"
#include "sheetlib/geometrygraph.h"
#include "sheetlib/graphprocessor.h"
#include "sheetlib/testing/testsheet.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The generated ride's way with a switch every 3 km and a curve every 5 km.
VAprinfo MakeWayWithObjects(const VAprinfo& base, int kilometres)
{
    VAprinfo way = base;
    for (int k = 0; k < kilometres; ++k) {
        const double b = base.kmList.records.at(static_cast<size_t>(k)).base;
        if (k % 3 == 1)
            way.switchList.records.push_back(VAprinfoSwitchRecord(1, k % 2 ? 1 : -1, b + 400, std::to_wstring(k),
                                                                  L"1/11", static_cast<uint32_t>(k)));
        if (k % 5 == 2) {
            VAprinfoPlanCurve curve;
            curve.base = b + 100;
            curve.end = b + 700;
            curve.isThere = true;
            curve.id = k;
            for (double x : {100.0, 200.0, 600.0, 700.0}) {
                VAprinfoCrvLabel label;
                label.coord = b + x;
                curve.labels.push_back(label);
            }
            VAprinfoPlanRadius radius;
            radius.radius = 800;
            curve.radius.push_back(radius);
            way.crvPassport.curvePlanList.records.push_back(curve);
        }
    }
    return way;
}

VFloatSlot Measured(float value)
{
    VFloatSlot slot;
    slot.value = value;
    slot.corrupt = false;
    return slot;
}

std::shared_ptr<VMVKmData> MakeKm(const VSituation& situation, const std::shared_ptr<const VDetectOptions>& options,
                                  int km)
{
    const VAprinfoKmRecord record = situation.GetKm(km);
    auto data = std::make_shared<VMVKmData>(km, record.base, situation, options);
    for (int i = 0; i < 4000; ++i) {
        auto frame = std::make_shared<VMvParameter>();
        frame->correctedAbsCoord = frame->absCoord = record.base + 0.25 * i;
        frame->speed = 60;
        // Measured values (the slots start corrupt), so that the lines are
        // drawn as on a ride.
        const float wave = static_cast<float>((i % 200) - 100) / 20;
        for (VFloatSlot* slot : {&frame->width, &frame->widthFront, &frame->widthBack, &frame->ppr.width})
            *slot = Measured(1520 + wave);
        for (VFloatSlot* slot : {&frame->pitLeft, &frame->pitRight, &frame->richLeft, &frame->richRight, &frame->level})
            *slot = Measured(wave);
        // Side wear that wanders and a rail gap every 25 m, for the sheets of
        // additional parameters.
        const float wear = static_cast<float>(5 + 3 * std::sin(i / 300.0));
        for (VFloatSlot* slot : {&frame->wearLeft, &frame->wearRight, &frame->ppr.iznIntLeft, &frame->ppr.iznIntRight})
            *slot = Measured(wear);
        if (i % 100 == 0) {
            frame->zazorLeft = Measured(12);
            frame->zazorRight = Measured(15);
        }
        data->AddFrame(frame);
    }
    for (int i = 0; i < 40; ++i) {
        VOverstepData d;
        d.begin = record.base + 25 * i;
        d.end = d.begin + 8;
        d.coord = d.begin + 4;
        static constexpr uint32_t kTypes[] = {5, 6, 1, 13, 14, 9, 19, 3};
        d.type = kTypes[i % 8];
        d.side = i % 2 ? 1 : -1;
        d.degree = 2;
        data->AddOverstep(std::make_shared<VBasicOverstep>(d));
    }
    return data;
}

}  // namespace

int main(int argc, char** argv)
{
    const int kilometres = argc > 1 ? std::max(10, std::atoi(argv[1])) : 100;
    // A folder of its own, made anew under the one given (or the temporary
    // folder) and removed at the end: two runs side by side never share one,
    // and nothing that was in the given folder is touched.
    const std::filesystem::path parent =
        argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(parent);
    std::string pattern = (parent / "sheets_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror(pattern.c_str());
        return 1;
    }
    const std::filesystem::path folder(pattern);
    std::filesystem::create_directories(folder / "rec");
    // The program's own folders in it too, never in the user's home.
    setenv("HOME", pattern.c_str(), 1);
    unsetenv("USERPROFILE");

    // The program's locale: the folder "Графики" is named in it.
    platform::SetupProcessLocale();
    // The situation reads the published decoding modes (the defaults) until
    // it is given the ride's.
    VSingleton<VDetectOptions>::SetInitialized();
    testing_support::VGeneratedRideSpec spec = testing_support::MakeLongRideSpec(kilometres);
    const testing_support::VGeneratedRide ride(spec);
    VSituation situation(MakeWayWithObjects(ride.Way(), kilometres));
    auto detect = std::make_shared<VDetectOptions>();
    for (const wchar_t* key : {L"SAVE_POLICY_GEOMETRY", L"SAVE_POLICY_EXTRA", L"SAVE_POLICY_EXTRA_2330",
                               L"PRINT_POLICY_GEOMETRY", L"PRINT_POLICY_EXTRA", L"PRINT_POLICY_EXTRA_2330"})
        detect->GetOption(key).SetValue(L"все");
    detect->GetOption(L"SAVE_POLICY_VZT").SetValue(L"Да");
    auto context = std::make_shared<VRideContext>(MakeRideContext(detect, std::make_shared<VCalcOptions>()));
    context->situation = &situation;
    situation.SetRideOptions(detect);

    VSheetSettings settings;
    settings.versionText = L"bench";
    const VSheetEnvironment environment{context, settings, {}, &situation};
    const std::wstring out = Utf8ToWString(folder.string());
    const std::wstring rec = Utf8ToWString((folder / "rec").string());
    const int firstKm = spec.firstKm;

    // One sheet's kilometre into a PNG, painting and encoding apart.
    double paintMs = 0, encodeMs = 0;
    {
        testing_support::VTestSheet sheet(out, rec, L"png", environment);
        const int samples = 5;
        for (int i = 0; i < samples; ++i) {
            const auto km = MakeKm(situation, detect, firstKm + i);
            sheet.DrawKm(*km, situation);
            for (const auto& axes : sheet.GetAxesList())
                axes->SetOriginX(km->GetBegin());
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 3508, 2480);
            cairo_t* context2 = cairo_create(surface);
            const auto t0 = Clock::now();
            sheet.Paint(context2);
            cairo_surface_flush(surface);
            const auto t1 = Clock::now();
            WriteSurfacePNG(surface, (folder / "page.png").string());
            const auto t2 = Clock::now();
            paintMs += Ms(t1 - t0);
            encodeMs += Ms(t2 - t1);
            cairo_destroy(context2);
            cairo_surface_destroy(surface);
            sheet.ClearData();
            sheet.ClearTexts();
            sheet.GetEvents().Clear();
        }
        paintMs /= samples;
        encodeMs /= samples;
    }

    // Each real sheet: DrawKm with its allocations, and the kilometre painted
    // and written to a PNG, developer mode off and on.
    struct SheetFigures {
        const char* name;
        double drawMs[2] = {}, pngMs[2] = {}, allocations[2] = {};
    };
    SheetFigures figures[] = {{"geometry"}, {"436"}, {"2230"}};
    const auto makeSheet = [&](int which, const VSheetEnvironment& env) -> std::unique_ptr<VMVGraph> {
        if (which == 0)
            return std::make_unique<VMVGeometryGraph>(out, rec, L"png", env);
        if (which == 1)
            return std::make_unique<VMVExtraGraph>(out, rec, L"png", env);
        return std::make_unique<VMVExtraGraph2230>(out, rec, L"png", env);
    };
    for (int which = 0; which < 3; ++which) {
        SheetFigures& f = figures[which];
        for (int developer = 0; developer < 2; ++developer) {
            VSheetEnvironment env = environment;
            env.settings.developerMode = developer != 0;
            const auto sheet = makeSheet(which, env);
            const int samples = 5;
            for (int i = 0; i < samples; ++i) {
                const auto km = MakeKm(situation, detect, firstKm + i);
                const uint64_t allocations = AllocationCount();
                const auto t0 = Clock::now();
                sheet->DrawKm(*km, situation);
                const auto t1 = Clock::now();
                f.allocations[developer] += static_cast<double>(AllocationCount() - allocations);
                for (const auto& axes : sheet->GetAxesList())
                    axes->SetOriginX(km->GetBegin());
                sheet->SavePNG((folder / "sheet.png").string());
                const auto t2 = Clock::now();
                f.drawMs[developer] += Ms(t1 - t0);
                f.pngMs[developer] += Ms(t2 - t1);
                sheet->ClearData();
                sheet->ClearTexts();
                sheet->GetEvents().Clear();
            }
            f.drawMs[developer] /= samples;
            f.pngMs[developer] /= samples;
            f.allocations[developer] /= samples;
        }
    }

    VSheetStart start;
    start.rideFolder = out;
    start.recordingFolder = rec;
    start.rideFileName = L"ride";
    start.context = context;
    start.situation = &situation;
    // The processor over every kilometre: wall and processor time per
    // kilometre, the longest Put by both, the print images, the single PDFs
    // at the end and the peak resident memory. Its own peak: the earlier
    // figures' sheets and rasters are gone, their peak forgotten.
    struct ProcessorFigures {
        double perKm = 0, cpuPerKm = 0, longest = 0, longestCpu = 0, singleMs = 0;
        size_t images = 0;
        long before = 0, peak10 = 0, peakAll = 0;
        bool peakReset = false;
    };
    const auto runProcessor = [&](const VSheetEnvironment& env, bool print, const std::wstring& base) {
        ProcessorFigures f;
        f.before = ResidentKilobytes();
        f.peakReset = ResetPeakResident();
        VMVGraphProcessor::Sheets sheets;
        sheets[0] = std::make_unique<VMVGeometryGraph>(out, rec, base, env);
        sheets[1] = std::make_unique<VMVExtraGraph>(out, rec, base, env);
        sheets[2] = std::make_unique<VMVExtraGraph2230>(out, rec, base, env);
        VSheetStart own = start;
        own.context = env.context;
        own.rideFileName = base;
        auto processor = std::make_unique<VMVGraphProcessor>(own, std::move(sheets));
        processor->SetPrintGeometry(print);
        processor->SetPrintExtra(print);
        processor->SetPrintExtra2230(print);
        double totalMs = 0;
        const double cpu0 = ThreadProcessorSeconds();
        for (int k = 0; k < kilometres; ++k) {
            const auto km = MakeKm(situation, detect, firstKm + k);
            const double c0 = ThreadProcessorSeconds();
            const auto t0 = Clock::now();
            processor->Put(km);
            while (processor->Ready()) {
                processor->Pop();
                ++f.images;
            }
            const double ms = Ms(Clock::now() - t0);
            totalMs += ms;
            f.longest = std::max(f.longest, ms);
            f.longestCpu = std::max(f.longestCpu, (ThreadProcessorSeconds() - c0) * 1000);
            if (k == 9)
                f.peak10 = f.peakReset ? PeakResidentKilobytes() : PeakKilobytes();
        }
        f.cpuPerKm = (ThreadProcessorSeconds() - cpu0) * 1000 / kilometres;
        f.perKm = totalMs / kilometres;
        f.peakAll = f.peakReset ? PeakResidentKilobytes() : PeakKilobytes();
        const auto t0 = Clock::now();
        processor.reset();
        f.singleMs = Ms(Clock::now() - t0);
        return f;
    };
    const ProcessorFigures all = runProcessor(environment, true, L"ride");
    // The program's defaults: the kilometres' PDFs and the single PDF, no
    // page images for the data file, nothing printed.
    auto plainOptions = std::make_shared<VDetectOptions>(*detect);
    plainOptions->GetOption(L"SAVE_POLICY_VZT").SetValue(L"Нет");
    auto plainContext = std::make_shared<VRideContext>(MakeRideContext(plainOptions, std::make_shared<VCalcOptions>()));
    plainContext->situation = &situation;
    const VSheetEnvironment plainEnvironment{plainContext, settings, {}, &situation};
    const ProcessorFigures plain = runProcessor(plainEnvironment, false, L"plain");

    // What the processor logged (a sheet that failed): the figures would mean
    // nothing.
    for (std::size_t i = 0; i < VLog::Instance().GetCount(); ++i) {
        const VLogRecord record = VLog::Instance().GetRecord(i);
        if (record.GetLevel() <= VLOG_ERROR)
            std::fprintf(stderr, "log: %s\n", WStringToUtf8(record.GetText()).c_str());
    }
    std::printf("sheets_bench: %d km, the geometry, 436 and 2230 sheets, every output on (%zu print images)\n",
                kilometres, all.images);
    std::printf("test sheet, one km into PNG: %.1f ms (painting %.1f ms, encoding %.1f ms; target 100 ms)\n",
                paintMs + encodeMs, paintMs, encodeMs);
    for (const SheetFigures& f : figures)
        for (int developer = 0; developer < 2; ++developer)
            std::printf("%s sheet, developer mode %s: DrawKm %.1f ms with %.0f allocations, "
                        "the km to PNG %.1f ms (together %.1f ms; target 100 ms)\n",
                        f.name, developer ? "on" : "off", f.drawMs[developer], f.allocations[developer],
                        f.pngMs[developer], f.drawMs[developer] + f.pngMs[developer]);
    for (const auto& [label, f] : {std::pair<const char*, const ProcessorFigures&>{"every output on", all},
                                   {"the default options, nothing printed", plain}}) {
        std::printf("processor, %s: per km %.1f ms wall, %.1f ms processor time; ratio 18 s / per-km time %.1f "
                    "(target at least 10)\n",
                    label, f.perKm, f.cpuPerKm, 18000.0 / f.perKm);
        std::printf("processor, %s: longest Put %.1f ms wall, %.1f ms processor time (target 300 ms); single PDFs "
                    "at the end %.1f ms\n",
                    label, f.longest, f.longestCpu, f.singleMs);
        std::printf("processor, %s: peak resident memory %.1f MB after 10 km, %.1f MB after %d km (target 150 MB; "
                    "the benchmark's own ride, way and options %.1f MB of it)%s\n",
                    label, f.peak10 / 1024.0, f.peakAll / 1024.0, kilometres, f.before / 1024.0,
                    f.peakReset ? "" : " (the process's peak: it could not be started again)");
    }
    std::filesystem::remove_all(folder);
    return 0;
}
