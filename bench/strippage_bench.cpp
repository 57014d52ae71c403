// The strip band of a kilometre sheet on one core. A generated way of 100 km
// holds per kilometre 40 deviations, 6 switches, 2 bridges (one with its
// approaches), a tunnel, 2 level crossings, a chamfered joint and its posts
// and pickets. Every page is one kilometre: the providers are filled for it
// (the events not drawn on the last page stay for this one), then every strip
// element of the band, the event columns with their headings and the margin
// labels are painted into an A4 landscape image and the image is written as
// a PNG, page after page. Prints, for 96 dpi and for 300 dpi, milliseconds
// per page for filling and painting and for the PNG apart (processor time of
// the thread), the allocations per page beyond the image (those of the
// program's own code; cairo and libpng allocate with malloc and are not
// counted), and the peak memory after 10 and after all pages.
// Target: a 1 km page painted and written within 50 ms at 96 dpi; memory
// flat over the pages.
//   build/bench/bench/strippage_bench [pages at 300 dpi] [folder]
// A folder given keeps the last page of each resolution.

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/allocationcount.h"
#include "bench/resourceusage.h"
#include "baselib/speeds.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/testing/overstepdata.h"
#include "calclib/situation/correctedswitch.h"
#include "grlib/cairocontext.h"
#include "grlib/containerdata.h"
#include "grlib/coordinatesdata.h"
#include "grlib/recordproviders.h"
#include "grlib/stripelements.h"
#include "grlib/stripevents.h"
#include "grlib/textprovider.h"

namespace {

constexpr int kKilometres = 100;
constexpr int kFirstKm = 101;
constexpr int kDeviationsPerKm = 40;
constexpr int kSwitchesPerKm = 6;

constexpr uint32_t kBlack = 0x000000FF;
constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kBlue = 0x0000FFFF;
constexpr uint32_t kGreen = 0x008000FF;

// The way's objects at a fixed density, each kilometre like the others but
// shifted a little so no two pages are the same.
VAprinfo MakeStripWay()
{
    VAprinfo way = testing_support::MakeWay(kFirstKm, kKilometres);
    for (int k = 0; k < kKilometres; ++k) {
        const double b = k * 1000.0 + (k % 7) * 3;
        for (int j = 0; j < 2; ++j) {
            VAprinfoIndexRecord bridge;
            bridge.base = b + 120 + j * 400;
            bridge.end = bridge.base + 24 + j * 30;
            bridge.value = 1 + j;
            way.bridgeList.Add(bridge);
        }
        VAprinfoIndexRecord tunnel;
        tunnel.base = b + 640;
        tunnel.end = b + 760;
        tunnel.value = 1;
        way.tonnelList.Add(tunnel);
        for (int j = 0; j < 2; ++j) {
            VAprinfoCrossing crossing;
            crossing.coord = b + 300 + j * 500;
            crossing.len = 12;
            crossing.side = j ? 1 : -1;
            way.crossingList.Add(crossing);
        }
        VAprinfoChamJointRecord cham;
        cham.base = b + 880;
        cham.end = b + 900;
        cham.value = 1;
        way.chamJointList.Add(cham);
    }
    return way;
}

std::vector<VCorrectedSwitch> MakeSwitches()
{
    std::vector<VCorrectedSwitch> switches;
    for (int k = 0; k < kKilometres; ++k)
        for (int j = 0; j < kSwitchesPerKm; ++j) {
            const int n = k * kSwitchesPerKm + j;
            switches.emplace_back(VAprinfoSwitchRecord(n % 2 ? 1 : -1, n % 3 ? 1 : -1, k * 1000.0 + 60 + j * 150,
                                                       std::to_wstring(n + 1), n % 4 ? L"1/11" : L"1/11п",
                                                       static_cast<uint32_t>(n)));
        }
    return switches;
}

// Deviations of every degree over the way, some restricting the speed, some
// excluded, a few close to the upper bound of their degree.
std::vector<std::shared_ptr<VBasicOverstep>> MakeDeviations()
{
    std::vector<std::shared_ptr<VBasicOverstep>> all;
    const uint32_t types[] = {1, 2, 3, 4, 5, 23, 24, 41, 56, 62};
    for (int k = 0; k < kKilometres; ++k)
        for (int j = 0; j < kDeviationsPerKm; ++j) {
            const int n = k * kDeviationsPerKm + j;
            const double begin = k * 1000.0 + 5 + j * 24.5;
            VOverstepData data = testing_support::OverstepSpan(begin, begin + 4 + n % 17);
            data.wayCoord = VWayCoord(kFirstKm + k, static_cast<float>(begin - k * 1000.0));
            data.degree = n % 5;
            data.type = types[n % 10];
            data.value = 10 + n % 23;
            data.length = 4 + n % 17;
            data.closeToUpper = n % 11 == 0;
            if (n % 9 == 0) {
                data.prkSpeeds = VSpeeds(VSpeed(120), VSpeed(80));
                data.restrictedSpeeds = VSpeeds(VSpeed(60), VSpeed(60));
            }
            auto o = std::make_shared<VBasicOverstep>(data);
            if (n % 13 == 0)
                o->Exclude(L"Исключено");
            if (n % 6 == 0)
                o->AddComment(L"стр.");
            all.push_back(std::move(o));
        }
    return all;
}

struct Figures {
    double paintMs = 0;
    double pngMs = 0;
    double wallMs = 0;
    double allocations = 0;
    long peakAfter10 = 0;
    long peakAfterAll = 0;
    int width = 0;
    int height = 0;
};

// One band on an A4 landscape page at the resolution, drawn for `pages`
// kilometres.
Figures RunPages(const VAprinfo& way, const std::vector<VCorrectedSwitch>& switches,
                 const std::vector<std::shared_ptr<VBasicOverstep>>& deviations, double dpi, int pages,
                 const std::filesystem::path& dir)
{
    auto device = std::make_shared<VDrawingDevice>();
    device->xResolution = device->yResolution = dpi / 2.54;
    device->baseFontSize = 0.25;
    Figures f;
    f.width = RoundPageSize(device->ToPixelsX(29.7));
    f.height = RoundPageSize(device->ToPixelsY(21.0));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, f.width, f.height);
    cairo_t* context = cairo_create(surface);
    PrepareContext(context);

    // Strips 1.5 cm from the left, 3.5 cm free on the right for the
    // headings and the names; heights in cm.
    const double left = 1.5, widthCm = 24.7;
    double top = 1.0;
    std::vector<std::shared_ptr<VAxes>> allAxes;
    const auto strip = [&](double heightCm) {
        auto area = std::make_shared<VArea>();
        area->SetPosition(std::floor(device->ToPixelsX(left)), std::floor(device->ToPixelsY(top)));
        area->SetSize(device->ToPixelsX(widthCm), device->ToPixelsY(heightCm));
        top += heightCm + 0.1;
        auto axes = std::make_shared<VAxes>(area, device);
        axes->SetScaleX(1000 / widthCm);
        axes->SetScaleY(1);
        allAxes.push_back(axes);
        return axes;
    };

    auto switchData = std::make_shared<VSwitchData>();
    auto sectionData = std::make_shared<VSwitchSectionsData>();
    auto joints = std::make_shared<VDequeData>();
    auto rfid = std::make_shared<VDequeData>();
    auto bridges = std::make_shared<VAprinfoBridgeData>();
    auto bridgeAreas = std::make_shared<VAprinfoBridgeData>();
    auto tunnels = std::make_shared<VAprinfoTunnelData>();
    auto crossings = std::make_shared<VAprinfoCrossingData>();
    auto chamfered = std::make_shared<VAprinfoChamferedJointData>();
    auto oversteps = std::make_shared<VMVOverstepData>();
    auto marks = std::make_shared<VDequeData>();
    auto passport = std::make_shared<VDequeData>();
    auto spala = std::make_shared<VDequeData>();
    auto thread = std::make_shared<VDequeData>();
    auto subgrade = std::make_shared<VDequeData>();
    auto wob = std::make_shared<VDequeData>();
    auto events = std::make_shared<VMVEventInfoData>(true);
    auto peregon = std::make_shared<VUserTextProvider>();
    auto summary = std::make_shared<VUserTextProvider>();

    std::vector<std::unique_ptr<VElement>> elements;
    const auto add = [&](VElement* e) { elements.emplace_back(e); };
    const auto nameOf = [&](const std::shared_ptr<VAxes>& axes, const wchar_t* name) {
        add(new VKVLPAreaNameElement(axes->GetArea(), device, name, 0.2));
    };
    auto a = strip(0.8);
    add(new VKVLPSwitchesElement(switchData, a, kRed, kBlue, 0.2, 15));
    nameOf(a, L"Стрелки");
    a = strip(0.8);
    add(new VKVLPSwitchSectionsElement(sectionData, a, kBlue, kRed, 0.3, 15));
    add(new VKVLPInsulatedJointsElement(joints, a, kRed, kBlue, 0.2, 15));
    add(new VKVLPRFIDElement(rfid, a, kGreen, kBlue, 0.2, 15));
    nameOf(a, L"Стыки");
    a = strip(0.8);
    add(new VKVLPBridgeElement(bridges, a, kBlack));
    add(new VKVLPBridgeAreaElement(bridgeAreas, a, kBlue));
    add(new VKVLPTunnelElement(tunnels, a, kBlack));
    add(new VKVLPCrossingElement(crossings, a, kRed));
    add(new VKVLPChamferedJointElement(chamfered, a, kGreen));
    nameOf(a, L"Объекты");
    const auto coordinateAxes = strip(0.8);
    nameOf(coordinateAxes, L"Км");
    a = strip(1.0);
    add(new VKVLPOverstepElement(oversteps, a, kRed, kBlack, 0.2, 15));
    nameOf(a, L"Отступления");
    a = strip(0.8);
    add(new VKVLPAnpElement(marks, a));
    add(new VKVLPPsiElement(marks, a));
    add(new VKVLPTapElement(marks, a));
    add(new VKVLPOtvodWidthElement(marks, a));
    nameOf(a, L"Метки");
    a = strip(0.8);
    add(new VKVLPPassportStatusElement(passport, a, 15));
    add(new VKVLPSpalaStatusElement(spala, a, 15));
    add(new VKVLPThreadStatusElement(thread, a, 15));
    nameOf(a, L"Состояние");
    a = strip(0.8);
    add(new VKVLPSubgradeElement(subgrade, a));
    add(new VKVLPWobElement(wob, a, false));
    nameOf(a, L"Земполотно");
    const auto eventAxes = strip(6.5);
    add(new VKVLPEventElement(events, eventAxes));
    add(new VKVLPEventAreaName(eventAxes->GetArea(), device, 0.2, true));
    add(new VKVLPPeregonElement(eventAxes->GetArea(), device, peregon));
    add(new VKVLPSummaryElement(eventAxes->GetArea(), device, summary));

    size_t nextDeviation = 0;
    size_t nextSwitch = 0;
    double paintSeconds = 0, pngSeconds = 0;
    uint64_t allocations = 0;
    const auto wallStart = std::chrono::steady_clock::now();
    const std::string file = (dir / ("page_" + std::to_string(static_cast<int>(dpi)) + ".png")).string();
    for (int page = 0; page < pages; ++page) {
        const int k = page % kKilometres;
        const double begin = k * 1000.0, end = begin + 1000.0;
        if (k == 0) {
            nextDeviation = nextSwitch = 0;
            events->Clear();
        }
        const uint64_t allocStart = AllocationCount();
        const double cpu0 = ThreadProcessorSeconds();

        // The providers of this kilometre.
        for (const auto& axes : allAxes)
            axes->SetOriginX(begin);
        switchData->Clear();
        sectionData->Clear();
        for (; nextSwitch < switches.size() && switches[nextSwitch].GetCoord(1) < end; ++nextSwitch) {
            switchData->AddSwitch(switches[nextSwitch]);
            sectionData->AddSwitch(switches[nextSwitch]);
        }
        joints->Clear();
        rfid->Clear();
        marks->Clear();
        passport->Clear();
        spala->Clear();
        thread->Clear();
        subgrade->Clear();
        wob->Clear();
        for (int j = 0; j < 4; ++j) {
            const double x = begin + 100 + j * 250;
            joints->AddPoint(x, 0, 0);
            rfid->AddPoint(x + 50, 0, 0);
            marks->AddPoint(x + 20, 10, 0, 0, L"", 0);
            passport->AddPoint(x, 0, 0, 0, L"", j % 2);
            spala->AddPoint(x, 0, 0, 0, L"", static_cast<uint64_t>(j));
            thread->AddPoint(x, 0, 0, 0, L"", j % 2 ? 1 : static_cast<uint32_t>(-1));
        }
        subgrade->AddPoint(begin + 200, 150, 0.2, 0, L"", 0);
        wob->AddPoint(begin + 600, 150, -0.2, 0, L"", 0);
        bridges->Load(way, begin, end, false);
        bridgeAreas->Load(way, begin, end, true);
        tunnels->Load(way, begin, end, false);
        crossings->Load(way, begin, end);
        chamfered->Load(way, begin, end);
        oversteps->Clear();
        events->RemoveDrawn();
        for (; nextDeviation < deviations.size() && deviations[nextDeviation]->GetEnd() < end; ++nextDeviation) {
            oversteps->AddOverstep(deviations[nextDeviation]);
            events->AddOverstep(deviations[nextDeviation]);
        }
        events->Sort();
        peregon->Clear();
        peregon->AddText(L"Перегон Первая — Вторая, путь 1, км " + std::to_wstring(kFirstKm + k));
        summary->Clear();
        summary->AddText(L"Отступлений: " + std::to_wstring(kDeviationsPerKm));
        summary->AddText(L"Оценка: 5");
        VKVLPCoordinatesElement coordinates(
            std::make_shared<VCoordinatesData>(way, VInterval(begin, end, true, true)), coordinateAxes, false);

        cairo_set_source_rgb(context, 1, 1, 1);
        cairo_paint(context);
        // The margin labels draw in the colour they find, as on the sheets.
        cairo_set_source_rgb(context, 0, 0, 0);
        for (const auto& e : elements) {
            e->BeginPaint(context);
            e->Paint(context);
            e->EndPaint(context);
        }
        coordinates.BeginPaint(context);
        coordinates.Paint(context);
        coordinates.EndPaint(context);
        cairo_surface_flush(surface);
        const double cpu1 = ThreadProcessorSeconds();
        if (cairo_surface_write_to_png(surface, file.c_str()) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            break;
        }
        const double cpu2 = ThreadProcessorSeconds();
        paintSeconds += cpu1 - cpu0;
        pngSeconds += cpu2 - cpu1;
        allocations += AllocationCount() - allocStart;
        if (page + 1 == 10)
            f.peakAfter10 = PeakKilobytes();
    }
    f.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count() / pages;
    f.peakAfterAll = PeakKilobytes();
    f.paintMs = paintSeconds * 1000 / pages;
    f.pngMs = pngSeconds * 1000 / pages;
    f.allocations = static_cast<double>(allocations) / pages;
    elements.clear();
    cairo_destroy(context);
    cairo_surface_destroy(surface);
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    const int pages300 = argc > 1 ? std::max(10, std::atoi(argv[1])) : kKilometres;
    const bool keep = argc > 2;
    const fs::path dir = keep ? fs::path(argv[2])
                              : fs::temp_directory_path() / ("strippage_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);

    const VAprinfo way = MakeStripWay();
    const auto switches = MakeSwitches();
    const auto deviations = MakeDeviations();
    std::printf("%d km, per km %d deviations and their events, %d switches, 2 bridges, a tunnel, 2 crossings, "
                "a chamfered joint, posts and pickets; one page a kilometre\n",
                kKilometres, kDeviationsPerKm, kSwitchesPerKm);
    std::printf("peak memory before the pages: %ld kB\n", PeakKilobytes());
    for (const auto& [dpi, pages] : {std::pair<double, int>(96, kKilometres), std::pair<double, int>(300, pages300)}) {
        const Figures f = RunPages(way, switches, deviations, dpi, pages, dir);
        std::printf("%3.0f dpi, %d x %d px, %d pages: %7.2f ms painting + %7.2f ms PNG = %7.2f ms per page "
                    "(wall %7.2f ms), %.0f allocations per page; peak %ld kB after 10 pages, %ld kB after %d\n",
                    dpi, f.width, f.height, pages, f.paintMs, f.pngMs, f.paintMs + f.pngMs, f.wallMs,
                    f.allocations, f.peakAfter10, f.peakAfterAll, pages);
    }
    if (!keep)
        fs::remove_all(dir);
    return 0;
}
