// The profile, its elements and irregularities, the rail wear, the ride
// statistics and the rail-cant areas of a ride's data set over the generated
// 100 km ride (400 000 points every 0.25 m, 300 curves, the full a-priori
// data: kilometres and pickets, profile labels, rail types and fastenings;
// its order speeds replaced by 120, 150, 180, 220 and 160 km/h in turn every
// 3 km), made in memory with a gradient, the rail-profile, pit, alignment and
// wear channels and a profile mark every 500 m (every fourth a vertical
// curve): per derived code points per second of its own computation, its
// inputs loaded before (the best of three), and the peak memory after the
// same on a 10 km ride and on the 100 km one.
// Run on one core: build/bench/bench/profilestats_bench

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/singleton.h"
#include "bench/resourceusage.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/jaggyprofile.h"
#include "calclib/dataset/prngrareas.h"
#include "calclib/dataset/testing/generateddataset.h"
#include "calclib/dataset/testing/pointdataset.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "vztlib/paramtypes.h"

namespace {

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

using testing_support::FillByCoordinate;

std::unique_ptr<VDataSet> MakeRide(double km)
{
    auto ds = testing_support::MakeGeneratedDataSet({km, static_cast<uint64_t>(km * 3), true});
    VAprinfo& a = ds->GetAprinfo();
    a.speedList.records.clear();
    const int32_t speeds[] = {120, 150, 180, 220, 160};
    for (int k = 0; k * 3000.0 < km * 1000 + 3000; ++k) {
        VAprinfoSpeedRecord r;
        r.base = k * 3000.0;
        r.end = r.base + 3000;
        r.spd = VSpeeds(VSpeed(speeds[k % 5]), VSpeed(80), VSpeed(90));
        a.speedList.Add(r);
    }
    // A long wave, and short bumps over the first 200 m of every kilometre.
    FillByCoordinate(*ds, GRADIENT, [](double x) {
        return 3 * std::sin(x / 700) + (std::fmod(x, 1000) < 200 ? 5.0 : 0.5) * std::sin(x / 13);
    });
    for (const int32_t code : {PPR_POD_LEFT, PPR_POD_RIGHT, PPR_NAK_LEFT, PPR_NAK_RIGHT})
        FillByCoordinate(*ds, code, [code](double x) { return 5 + 5 * std::sin(x / (30 + code)); });
    for (const int32_t code : {PIT_LEFT, PIT_RIGHT, RICH_LEFT, RICH_RIGHT})
        FillByCoordinate(*ds, code, [code](double x) { return 4 * std::sin(x / (5 + code % 7)); });
    for (const int32_t code : {WEAR_LEFT, WEAR_RIGHT, PPR_IZN_LEFT, PPR_IZN_RIGHT, PPR_IZN_EXT_LEFT,
                               PPR_IZN_EXT_RIGHT, PPR_IZN_INT_LEFT, PPR_IZN_INT_RIGHT, PPR_IZN_VERT_LEFT,
                               PPR_IZN_VERT_RIGHT})
        FillByCoordinate(*ds, code, [code](double x) { return 3 + std::sin(x / (50 + code)); });
    for (const int32_t code : {PPR_WIDTH, WIDTH_FRONT, WIDTH_BACK})
        FillByCoordinate(*ds, code, [](double x) { return 1521 + std::sin(x / 40); });
    ds->MarkChanged(CORRUPT);
    ds->MarkChanged(SITUATION);
    // Marks on the profile every 500 m, every fourth one a vertical curve.
    ds->Load(PROFILE);
    const VParameter& profile = ds->GetParameter(PROFILE);
    const VAbsCoordData& abs = ds->GetAbsCoord();
    std::vector<VProfileMark> marks;
    for (uint64_t i = 0, k = 0; i < abs.GetCount(); i += 2000, ++k)
        marks.push_back({i, abs.GetItem(i), profile.GetItem(i), k % 4 == 1});
    ds->GetProfileMarks().GetItems() = marks;
    ds->GetProfileMarks().SetLoaded();
    ds->MarkChanged(PROF_MARKS);
    return ds;
}

struct Timed {
    const char* name;
    int32_t code;
    // Computes the code anew; false when it cannot.
    std::function<bool(VDataSet&)> again;
};

bool Reload(VDataSet& ds, int32_t code)
{
    ds.Unload(code);
    return ds.Load(code);
}

void Run(double km, bool figures)
{
    auto ride = MakeRide(km);
    VDataSet& ds = *ride;
    const uint64_t n = ds.GetPointCount();
    const VJaggyProfileSettings settings = VJaggyProfileSettings::FromTuning();
    std::vector<Timed> timed;
    for (const auto& [name, code] : std::vector<std::pair<const char*, int32_t>>{
             {"PROFILE", PROFILE},
             {"PROFILE_SLOPE_ELEMENT", PROFILE_SLOPE_ELEMENT},
             {"PROFILE_SLOPE_KM", PROFILE_SLOPE_KM},
             {"PROFILE_SLOPE_PK", PROFILE_SLOPE_PK},
             {"PROFILE_SLOPE_HPK", PROFILE_SLOPE_HPK},
             {"PROFILE_SLOPE_FICTION", PROFILE_SLOPE_FICTION},
             {"APROX_PROFILE", APROX_PROFILE},
             {"DIFF_PROFILE", DIFF_PROFILE},
             {"JAGGY_PROFILE", JAGGY_PROFILE},
             {"JAGGY_ACCELERATION_VERTICAL", JAGGY_ACCELERATION_VERTICAL}})
        timed.push_back({name, code, [code = code](VDataSet& d) { return Reload(d, code); }});
    timed.push_back({"JAGGY_PROFILE_OVERSTEP", JAGGY_PROFILE_OVERSTEP, [](VDataSet& d) {
                         VDerivedOverstepQueue list;
                         CalcJaggyProfileOversteps(list, d);
                         d.GetDerivedOversteps(JAGGY_PROFILE_OVERSTEP).oversteps = list.oversteps;
                         return list.loaded;
                     }});
    timed.push_back({"ACCELERATION_VERTICAL_OVERSTEP", ACCELERATION_VERTICAL_OVERSTEP, [settings](VDataSet& d) {
                         VDerivedOverstepQueue list;
                         const bool ok = CalcAccelerationVerticalOversteps(list, d, settings);
                         d.GetDerivedOversteps(ACCELERATION_VERTICAL_OVERSTEP).oversteps = list.oversteps;
                         return ok;
                     }});
    for (const auto& [name, code] : std::vector<std::pair<const char*, int32_t>>{
             {"UNI_WEAR", UNI_WEAR},
             {"UNI_WEAR_UNLOADED", UNI_WEAR_UNLOADED},
             {"SUM_WEAR", SUM_WEAR},
             {"WIDTH_CORRECTION_WEAR", WIDTH_CORRECTION_WEAR},
             {"REDUCED_WEAR_LEFT", REDUCED_WEAR_LEFT},
             {"REDUCED_WEAR_RIGHT", REDUCED_WEAR_RIGHT},
             {"ACTIVE_WIDTH", ACTIVE_WIDTH},
             {"STATISTICS", STATISTICS}})
        timed.push_back({name, code, [code = code](VDataSet& d) { return Reload(d, code); }});
    timed.push_back({"PR_NGR_AREAS", PR_NGR_AREAS, [](VDataSet& d) {
                         d.GetPrNgrAreas().Clear();
                         std::wstring status;
                         return LoadPrNgrAreasOfDataSet(d, PR_NGR_AREAS, 0, status);
                     }});

    if (figures)
        std::printf("%.0f km, %llu points\n", km, static_cast<unsigned long long>(n));
    for (const Timed& t : timed) {
        // Its inputs first, then the code alone, the best of three.
        if (!ds.Load(t.code)) {
            std::printf("  %-32s not loaded: %s\n", t.name, WStringToUtf8(ds.GetLastMessage()).c_str());
            continue;
        }
        double best = 1e300;
        bool ok = true;
        for (int round = 0; round < 3; ++round) {
            const auto start = std::chrono::steady_clock::now();
            ok = t.again(ds) && ok;
            best = std::min(best, Since(start));
        }
        if (figures)
            std::printf("  %-32s %8.2f M points/s%s\n", t.name, static_cast<double>(n) / best / 1e6,
                        ok ? "" : " (failed)");
    }
    if (figures) {
        std::printf("  %llu profile irregularities, %llu vertical accelerations, %llu slope elements, %llu areas\n",
                    static_cast<unsigned long long>(ds.GetDerivedOversteps(JAGGY_PROFILE_OVERSTEP).oversteps.size()),
                    static_cast<unsigned long long>(
                        ds.GetDerivedOversteps(ACCELERATION_VERTICAL_OVERSTEP).oversteps.size()),
                    static_cast<unsigned long long>(ds.GetSlopeList(PROFILE_SLOPE_ELEMENT).GetCount()),
                    static_cast<unsigned long long>(ds.GetPrNgrAreas().GetCount()));
    }
    std::printf("  peak memory after %.0f km: %ld MB\n", km, PeakKilobytes() / 1024);
}

}  // namespace

int main()
{
    VSingleton<VDetectOptions>::SetInitialized();
    VSingleton<VCalcOptions>::SetInitialized();
    Run(10, false);
    Run(100, true);
    return 0;
}
