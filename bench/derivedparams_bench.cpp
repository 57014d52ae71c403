// The derived parameters of a ride's data set over the generated 100 km
// ride (400 000 points every 0.25 m, 300 curves, a way of 100 km, every
// stored container kind, plan and level zero lines over its curves) written
// as a data file: the time to open it and load every stored parameter; per
// derived code (the sliding and weighted means, the axle-box sums, the level
// deviation and zero line, the curvature from the course, the plan element
// list) points per second of its own computation, its inputs loaded before
// (the best of three); the plan element look-ups IsCurveAt and HasElementAt
// at every point in one rising pass; the curve marking by the zero lines;
// and the peak memory after the same on a 10 km ride and on the 100 km one.
// Run on one core: build/bench/bench/derivedparams_bench [folder]

#include <chrono>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "baselib/encoding.h"
#include "baselib/singleton.h"
#include "bench/resourceusage.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/testing/generateddatafile.h"
#include "calclib/dataset/testing/generateddataset.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "vztlib/paramtypes.h"

namespace {

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The generated ride with its stored kinds, the axle-box accelerations and
// zero lines over its curves, saved at path.
bool WriteRide(double km, uint64_t curves, const std::wstring& path)
{
    auto ride = testing_support::MakeGeneratedDataSet({km, curves, false});
    testing_support::AddStoredKinds(*ride);
    const uint64_t n = ride->GetPointCount();
    for (const int32_t code : {USK_BUKS_X_LEFT, USK_BUKS_Y_LEFT, USK_BUKS_Z_LEFT}) {
        VParameter& p = ride->GetParameter(code);
        p.Create(n, 0, 0.0f);
        for (uint64_t i = 0; i < n; ++i)
            p.GetItem(i) = static_cast<float>(std::sin(0.01 * static_cast<double>(i + code)));
        ride->MarkChanged(code);
    }
    // A measured curvature is never exactly 0.
    VParameter& curv = ride->GetParameter(CURV);
    for (uint64_t i = 0; i < n; ++i)
        curv.GetItem(i) += static_cast<float>(0.1 * (1.5 + std::sin(0.1 * static_cast<double>(i))));
    const VAbsCoordData& abs = ride->GetAbsCoord();
    VPointList plan{{-DBL_MAX, 0}}, level{{-DBL_MAX, 0}};
    for (const VCurve& curve : ride->GetCurveList(CURVE_MARKS).GetItems())
        for (size_t i = 0; i < curve.GetPlanMarks().size(); ++i) {
            const double x = abs.GetItem(curve.GetPlanMark(i).index);
            plan.emplace_back(x, curve.GetPlanMark(i).value / 1.4017381553125878);
            level.emplace_back(x, curve.GetLevelMark(i).value);
        }
    plan.emplace_back(DBL_MAX, 0);
    level.emplace_back(DBL_MAX, 0);
    for (const auto& [code, points] : {std::pair{ZEROLINE_PLAN, plan}, std::pair{ZEROLINE_LEVEL, level}}) {
        ride->GetZeroLine(code).SetKind(0);
        ride->GetZeroLine(code).SetBreakPoints(points);
        ride->MarkChanged(code);
    }
    if (!testing_support::SaveGeneratedDataFile(*ride, path)) {
        std::fprintf(stderr, "not saved: %s\n", WStringToUtf8(ride->GetLastMessage()).c_str());
        return false;
    }
    return true;
}

struct Code {
    int32_t code;
    const char* name;
};

void Run(double km, uint64_t curves, const std::filesystem::path& folder, bool figures)
{
    const std::filesystem::path file = folder / "derivedparams_bench.vzt";
    std::filesystem::remove(file);
    const std::wstring path = Utf8ToWString(file.string());
    if (!WriteRide(km, curves, path))
        return;

    auto start = std::chrono::steady_clock::now();
    VDataSet ds;
    if (!ds.Open(VFileName(path), 1)) {
        std::fprintf(stderr, "not opened: %s\n", WStringToUtf8(ds.GetLastMessage()).c_str());
        return;
    }
    int stored = 0;
    for (int32_t code = 1; code < kAllParameterCodes; ++code)
        if (!IsDerivedCode(code) && ds.HasBlock(code) && ds.Load(code))
            ++stored;
    const double openSeconds = Since(start);
    const uint64_t n = ds.GetPointCount();
    if (figures)
        std::printf("%.0f km, %llu points, %llu curves: open and load %d stored parameters %.3f s\n", km,
                    static_cast<unsigned long long>(n),
                    static_cast<unsigned long long>(ds.GetCurveList(CURVE_MARKS).GetCount()), stored, openSeconds);

    const Code codes[] = {{MID_LEVEL, "MID_LEVEL"},
                          {MID_CURV, "MID_CURV"},
                          {MID_WIDTH, "MID_WIDTH"},
                          {MID_RICH_LEFT, "MID_RICH_LEFT"},
                          {MID_RICH_RIGHT, "MID_RICH_RIGHT"},
                          {MID_CURV_FROM_KURS, "MID_CURV_FROM_KURS"},
                          {AWMA_CURV, "AWMA_CURV"},
                          {AWMA_LEVEL, "AWMA_LEVEL"},
                          {AWMA_CURV_LOW, "AWMA_CURV_LOW"},
                          {AWMA_LEVEL_LOW, "AWMA_LEVEL_LOW"},
                          {USK_BUKS_SUM_LEFT, "USK_BUKS_SUM_LEFT"},
                          {DIFF_LEVEL, "DIFF_LEVEL"},
                          {LEVEL_ZLINE, "LEVEL_ZLINE"},
                          {CURV_FROM_KURS, "CURV_FROM_KURS"},
                          {PLAN_ELEM_LIST, "PLAN_ELEM_LIST"}};
    for (const Code& c : codes) {
        if (!ds.Load(c.code)) {
            std::printf("  %-20s not loaded: %s\n", c.name, WStringToUtf8(ds.GetLastMessage()).c_str());
            continue;
        }
        double best = 1e300;
        for (int round = 0; round < 3; ++round) {
            ds.Unload(c.code);
            const auto t = std::chrono::steady_clock::now();
            ds.Load(c.code);
            best = std::min(best, Since(t));
        }
        if (figures)
            std::printf("  %-20s %8.1f M points/s\n", c.name, static_cast<double>(n) / best / 1e6);
    }

    const VPlanElemList& elements = ds.GetPlanElemList(PLAN_ELEM_LIST);
    const VAbsCoordData& abs = ds.GetAbsCoord();
    double best = 1e300;
    uint64_t hits = 0;
    for (int round = 0; round < 3; ++round) {
        hits = 0;
        const auto t = std::chrono::steady_clock::now();
        for (uint64_t i = 0; i < n; ++i) {
            const double x = abs.GetItem(i);
            hits += elements.IsCurveAt(x) ? 1 : 0;
            hits += elements.HasElementAt(x) ? 1 : 0;
        }
        best = std::min(best, Since(t));
    }
    if (figures)
        std::printf("  %-20s %8.1f M points/s (both look-ups at every point, %llu elements, %llu hits)\n",
                    "plan look-ups", static_cast<double>(n) / best / 1e6,
                    static_cast<unsigned long long>(elements.GetCount()), static_cast<unsigned long long>(hits));

    start = std::chrono::steady_clock::now();
    ds.MarkCurvesByZeroLines(nullptr, CURVE_MARKS);
    const double marking = Since(start);
    if (figures)
        std::printf("  MarkCurvesByZeroLines %.3f s, %llu curves marked\n", marking,
                    static_cast<unsigned long long>(ds.GetCurveList(CURVE_MARKS).GetCount()));
    std::printf("  peak memory after %.0f km: %ld MB\n", km, PeakKilobytes() / 1024);
    ds.GetFile().Close();
    std::filesystem::remove(file);
}

}  // namespace

int main(int argc, char** argv)
{
    VSingleton<VDetectOptions>::SetInitialized();
    VSingleton<VCalcOptions>::Instance().GetOption(L"USE_CONVERGENCE").SetValue(L"Нет");
    VSingleton<VCalcOptions>::SetInitialized();
    const std::filesystem::path folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path();
    Run(10, 30, folder, false);
    Run(100, 300, folder, true);
    return 0;
}
