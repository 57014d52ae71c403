// The graphics core on one core: index look-ups and value mappings over the
// 400 000 points of a 100 km ride at 0.25 m, for windows of 1 km; the image
// render and PNG save of an A4 landscape page of four areas holding only
// their backgrounds, at 96 and 300 dpi; and a 100-page PDF document of
// recorded pages. Prints look-ups and mappings per second with the
// allocations per look-up, and milliseconds per page of each output.
// Targets: 5 000 000 visible-range look-ups and 50 000 000 mappings per
// second without allocation, RenderImage of the 96 dpi page within 5 ms, the
// PDF document at least 50 pages per second.
//   build/bench/bench/grlib_core_bench [folder]

#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "bench/allocationcount.h"
#include "bench/resourceusage.h"
#include "grlib/area.h"
#include "grlib/axes.h"
#include "grlib/colour.h"
#include "grlib/containerdata.h"
#include "grlib/documents.h"
#include "grlib/drawing.h"

namespace {

// 400 000 points at 0.25 m span 100 000 m; the last x is 99 999.75.
constexpr uint64_t kPoints = 400000;
constexpr double kStep = 0.25;
// Each timed run makes this many look-ups, one per precomputed window.
constexpr int kLookUps = 2000000;

// The ordered searches over the points of a vector provider (the container
// providers answer the default, whole range themselves).
class OrderedView : public VXOrderedDataProvider {
public:
    // Only a reference is kept, so the vector must outlive the view; in main both live until the
    // end.
    explicit OrderedView(const VVectorData& data) : data_(data) {}
    // The three overrides forward to the vector, so the base's ordered searches run over exactly
    // the same points.
    uint64_t GetCount() const override { return data_.GetCount(); }
    double GetX(uint64_t i) const override { return data_.GetX(i); }
    double GetY(uint64_t i) const override { return data_.GetY(i); }

private:
    const VVectorData& data_;
};

struct Timing {
    double wall = 0;
    double cpu = 0;
    uint64_t allocations = 0;
};

// The best of three runs, by processor time of the thread.
Timing Measure(const std::function<void()>& work)
{
    // All three fields come from one run, the one with the least thread processor time, and not
    // the fastest of each taken separately.
    Timing best;
    for (int run = 0; run < 3; ++run) {
        // Counters are read just around `work`, so the counts include only what the work itself
        // allocates.
        const uint64_t allocations = AllocationCount();
        const double cpu = ThreadProcessorSeconds();
        const auto wall = std::chrono::steady_clock::now();
        work();
        Timing t;
        t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
        t.cpu = ThreadProcessorSeconds() - cpu;
        t.allocations = AllocationCount() - allocations;
        // Run 0 is always taken so that `best` starts from a real measurement.
        if (run == 0 || t.cpu < best.cpu)
            best = t;
    }
    return best;
}

// Rates are printed in millions per second by processor and wall time; the allocation label
// follows the unit's first letter, "look-ups" giving "look-up" and anything else "mapping".
void PrintRate(const char* name, const Timing& t, double count, const char* unit)
{
    std::printf("%-40s %8.2f M %s/s (cpu)  %8.2f M/s (wall)  %.3f allocations per %s\n", name,
                count / t.cpu / 1e6, unit, count / t.wall / 1e6, static_cast<double>(t.allocations) / count,
                unit[0] == 'l' ? "look-up" : "mapping");
}

// Fills its area with one colour.
class Background : public VElement {
public:
    Background(std::shared_ptr<VArea> area, uint32_t colour) : area_(std::move(area)), colour_(colour) {}
    void Paint(cairo_t* context) override
    {
        // Clipping to the area first makes cairo_paint, which fills the whole clip, cover only
        // this area.
        area_->Clip(context, VArea::ClipAll);
        SetSourceColour(context, colour_);
        cairo_paint(context);
    }

private:
    std::shared_ptr<VArea> area_;
    uint32_t colour_;
};

// An A4 landscape page of four areas stacked edge to edge.
class Page : public VDrawing {
public:
    explicit Page(double dpi)
    {
        SetResolution(dpi, dpi);
        AddLayer(L"Background");
        const uint32_t colours[4] = {0xFFFFE0FF, 0xE0FFE0FF, 0xE0E0FFFF, 0xFFE0E0FF};
        for (int i = 0; i < 4; ++i) {
            auto area = std::make_shared<VArea>();
            // Area i starts at 25·i and is 25 high, so the four start at 0, 25, 50 and 75, with no
            // gap or overlap.
            sizers_.push_back(VAreaSizer{area, 0, 25.0 * i, 100, 25});
            FindLayer(L"Background")->AddElement(std::make_shared<Background>(area, colours[i]));
        }
        // The resolution is set before, so the 29.7 by 21 cm sheet is converted at the dpi just
        // given.
        SetSize(device_->ToPixelsX(29.7), device_->ToPixelsY(21.0));
    }
    void Layout() override
    {
        for (const auto& s : sizers_)
            s.Apply(1, 1.5, 1, 1, width_, height_, *device_);
    }

private:
    std::vector<VAreaSizer> sizers_;
};

}  // namespace

int main(int argc, char** argv)
{
    std::string folder;
    if (argc > 1) {
        folder = argv[1];
    } else {
        // mkdtemp replaces the XXXXXX in place, so the name must be a writable array; failing to
        // make the folder exits with 2.
        char name[] = "/tmp/grlib_bench-XXXXXX";
        if (mkdtemp(name) == nullptr)
            return 2;
        folder = name;
    }

    VVectorData data;
    data.Reserve(kPoints);
    for (uint64_t i = 0; i < kPoints; ++i)
        data.AddPoint(i * kStep, 10 * std::sin(i * 0.001), 0);
    const OrderedView ordered(data);
    const double length = kPoints * kStep;

    std::mt19937 random(77);
    // Starts stop 1 000 m short of the end, so a window ends at most at 99 000 + 1 000 = 100 000
    // m, inside the ride.
    std::uniform_real_distribution<double> start(0.0, length - 1000.0);
    // Windows at random places of the ride, and windows page after page as a
    // sheet moves along it (each 1 km window 250 m further).
    std::vector<double> windows(kLookUps), pages(kLookUps);
    for (double& w : windows)
        w = start(random);
    for (size_t i = 0; i < pages.size(); ++i)
        pages[i] = std::fmod(i * 250.0, length - 1000.0);

    std::printf("%llu points at %.2f m, windows of 1 km, %d look-ups per run\n",
                static_cast<unsigned long long>(kPoints), kStep, kLookUps);
    // Reserved once outside the timed runs, so the allocation count shows only what the look-ups
    // themselves allocate.
    std::vector<uint64_t> range;
    range.reserve(2);
    // Every result is added into these sums, printed at the end as checksums, so each timed loop
    // has an observable result.
    uint64_t sink = 0;
    double dsink = 0;
    PrintRate("GetVisibleRange, page after page", Measure([&] {
                  for (double w : pages) {
                      ordered.GetVisibleRange(range, w, 0, w + 1000, 0);
                      sink += range[1] - range[0];
                  }
              }),
              kLookUps, "look-ups");
    PrintRate("GetVisibleRange, random windows", Measure([&] {
                  for (double w : windows) {
                      ordered.GetVisibleRange(range, w, 0, w + 1000, 0);
                      sink += range[1] - range[0];
                  }
              }),
              kLookUps, "look-ups");
    // The vector's own GetVisibleRange is timed on the same random windows for comparison; only
    // the upper bound is summed.
    PrintRate("GetVisibleRange (VVectorData)", Measure([&] {
                  for (double w : windows) {
                      data.GetVisibleRange(range, w, 0, w + 1000, 0);
                      sink += range[1];
                  }
              }),
              kLookUps, "look-ups");
    PrintRate("FindLeft + FindRight, page after page", Measure([&] {
                  for (double w : pages)
                      sink += ordered.FindRight(w + 1000) - ordered.FindLeft(w);
              }),
              kLookUps, "look-ups");
    PrintRate("FindLeft + FindRight, random", Measure([&] {
                  for (double w : windows)
                      sink += ordered.FindRight(w + 1000) - ordered.FindLeft(w);
              }),
              kLookUps, "look-ups");
    PrintRate("GetYAt, page after page", Measure([&] {
                  for (double w : pages)
                      dsink += ordered.GetYAt(w + 0.1);
              }),
              kLookUps, "look-ups");
    PrintRate("GetYAt, random", Measure([&] {
                  for (double w : windows)
                      dsink += ordered.GetYAt(w + 0.1);
              }),
              kLookUps, "look-ups");

    auto area = std::make_shared<VArea>();
    area->SetSize(1000, 200);
    VAxes axes(area, std::make_shared<VDrawingDevice>());
    axes.SetScaleX(100);
    axes.SetScaleY(5);
    constexpr int kRounds = 25;
    // 400 000 points over 25 rounds give 10 000 000 mappings per run.
    const double mappings = static_cast<double>(kPoints) * kRounds;
    PrintRate("ValueToX", Measure([&] {
                  for (int r = 0; r < kRounds; ++r)
                      for (uint64_t i = 0; i < kPoints; ++i)
                          dsink += axes.ValueToX(data.GetX(i));
              }),
              mappings, "mappings");
    PrintRate("ValueToY", Measure([&] {
                  for (int r = 0; r < kRounds; ++r)
                      for (uint64_t i = 0; i < kPoints; ++i)
                          dsink += axes.ValueToY(data.GetY(i));
              }),
              mappings, "mappings");

    for (double dpi : {96.0, 300.0}) {
        Page page(dpi);
        constexpr int kPages = 20;
        const Timing render = Measure([&] {
            for (int i = 0; i < kPages; ++i)
                sink += page.RenderImage().GetWidth();
        });
        // Each save overwrites the same file.
        const std::string png = folder + "/page.png";
        const Timing save = Measure([&] {
            // A quarter as many saves as renders (5 a run), and the rate below divides by that
            // count.
            for (int i = 0; i < kPages / 4; ++i)
                page.SavePNG(png);
        });
        std::printf("A4 landscape %3.0f dpi (%.0f x %.0f px): RenderImage %7.2f ms/page (cpu) %7.2f (wall); "
                    "SavePNG %7.2f ms/page (cpu) %7.2f (wall)\n",
                    dpi, page.GetWidth(), page.GetHeight(), render.cpu / kPages * 1e3, render.wall / kPages * 1e3,
                    save.cpu / (kPages / 4) * 1e3, save.wall / (kPages / 4) * 1e3);
    }

    {
        Page page(96);
        constexpr int kPdfPages = 100;
        const std::wstring pdf = Utf8ToWString(folder + "/pages.pdf");
        // Each run builds a new document at the same path, overwriting the previous one's file.
        const Timing t = Measure([&] {
            VPDFDocument document(pdf, page.GetWidth(), page.GetHeight());
            for (int i = 0; i < kPdfPages; ++i) {
                VPageRecording recording(page.GetWidth(), page.GetHeight());
                // The whole page is painted into the recording, which is then added as one PDF
                // page.
                page.Paint(recording.GetContext());
                document.AddPage(recording.GetSurface());
            }
            document.Finish();
        });
        std::printf("VPDFDocument of %d recorded pages: %.2f ms/page (cpu) %.2f (wall), %.0f pages/s (cpu), "
                    "%.0f KB\n",
                    kPdfPages, t.cpu / kPdfPages * 1e3, t.wall / kPdfPages * 1e3, kPdfPages / t.cpu,
                    std::filesystem::file_size(folder + "/pages.pdf") / 1024.0);
    }

    // Only the temporary folder made by mkdtemp is removed; a folder given as an argument is kept.
    if (argc <= 1)
        std::filesystem::remove_all(folder);
    std::printf("(checksums %llu %.3g)\n", static_cast<unsigned long long>(sink), dsink);
    return 0;
}
