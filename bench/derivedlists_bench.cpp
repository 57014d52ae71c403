// The derived deviation lists of a ride's data set and the parameters they
// are found on, over the generated 100 km ride (400 000 points every 0.25 m,
// the full a-priori data of 100 km with its switches, rail and sleeper
// types, check sections and joints) with every input of the lists: every
// stored channel kind of the generated data file (gauge channels, rail
// profile, impulse sources, beacons, operator marks), and body
// accelerations, sleeper-box depths, ballast shoulders, a sleeper every
// 0.5 m, switch-point marks, frame-rail wear, gaps and rail lengths every
// 25 m, rail temperatures and wear. Per code: points per second of its own
// computation, its inputs loaded before (the best of three where the code
// can be computed again, else the one load), and what it found; then the
// peak memory and how much the codes added to the ride's own, after the
// same on a 10 km ride and on the 100 km one.
// Run on one core: build/bench/bench/derivedlists_bench

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "baselib/encoding.h"
#include "baselib/singleton.h"
#include "bench/resourceusage.h"
#include "calclib/dataset/ballast.h"
#include "calclib/dataset/comfort.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/testing/comfortballastinputs.h"
#include "calclib/dataset/testing/generateddatafile.h"
#include "calclib/dataset/testing/generateddataset.h"
#include "calclib/dataset/testing/smallride.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "vztlib/paramtypes.h"

namespace {

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One code: how to compute it again once it is loaded, and what it found.
struct Code {
    int32_t code;
    const char* name;
    std::function<void(VDataSet&)> again;
    std::function<size_t(VDataSet&)> found;
};

// A float parameter: released and loaded again.
std::function<void(VDataSet&)> Reload(int32_t code)
{
    return [code](VDataSet& ds) {
        ds.Unload(code);
        ds.Load(code);
    };
}

// A deviation list: its loaded flag cleared and its Load run again.
template <class List>
std::function<void(VDataSet&)> Relist(int32_t code)
{
    return [code](VDataSet& ds) {
        VDerivedOverstepQueue& list = ds.GetDerivedOversteps(code);
        list.loaded = false;
        if constexpr (requires { List::Load(ds, code); })
            List::Load(ds, code);
        else
            List::Load(ds);
    };
}

std::function<size_t(VDataSet&)> Deviations(int32_t code)
{
    return [code](VDataSet& ds) { return ds.GetDerivedOversteps(code).oversteps.size(); };
}

std::function<size_t(VDataSet&)> Corrupt(int32_t code)
{
    return [code](VDataSet& ds) {
        const VParameter& p = ds.GetParameter(code);
        size_t count = 0;
        for (uint64_t i = 0; i < p.GetCount(); ++i)
            count += p.GetCorrupt(i) ? 1 : 0;
        return count;
    };
}

void Run(double km, bool figures)
{
    auto made = testing_support::MakeGeneratedDataSet({km, static_cast<uint64_t>(km * 3), true});
    VDataSet& ds = *made;
    testing_support::AddStoredKinds(ds);
    testing_support::AddComfortBallastInputs(ds);
    testing_support::RefreshSituation(ds);
    const uint64_t n = ds.GetPointCount();
    const long ride = PeakKilobytes();
    if (figures)
        std::printf("%.0f km, %llu points, %zu switches, %zu sleepers\n", km, static_cast<unsigned long long>(n),
                    ds.GetAprinfo().GetValidSwitches().size(), ds.GetUgonList(SLEEPERS).GetItems().size());

    const Code codes[] = {
        {TILT, "TILT", Reload(TILT), Corrupt(TILT)},
        {USK_SUMMARY, "USK_SUMMARY", Reload(USK_SUMMARY), Corrupt(USK_SUMMARY)},
        {USK_INTEGRAL, "USK_INTEGRAL", Reload(USK_INTEGRAL), Corrupt(USK_INTEGRAL)},
        {COMFORT_INDICATOR_DISCRETE, "COMFORT_INDICATOR", Reload(COMFORT_INDICATOR_DISCRETE),
         Corrupt(COMFORT_INDICATOR_DISCRETE)},
        {SUMMARY_ACCELERATION_OVERSTEPS, "SUMMARY_ACCEL_OVERSTEPS",
         Relist<VSummaryAccelerationOverstepList>(SUMMARY_ACCELERATION_OVERSTEPS),
         Deviations(SUMMARY_ACCELERATION_OVERSTEPS)},
        {COMFORT_INDICATOR_DISCRETE_OVERSTEPS, "COMFORT_OVERSTEPS",
         Relist<VComfortIndicatorOverstepList>(COMFORT_INDICATOR_DISCRETE_OVERSTEPS),
         Deviations(COMFORT_INDICATOR_DISCRETE_OVERSTEPS)},
        {BALLAST_DEPTH_PERCENT, "BALLAST_DEPTH_PERCENT", Reload(BALLAST_DEPTH_PERCENT),
         Corrupt(BALLAST_DEPTH_PERCENT)},
        {BALLAST_ARM_LEFT_OVERSTEPS, "BALLAST_ARM_LEFT_OVERST",
         Relist<VBallastArmOverstepList>(BALLAST_ARM_LEFT_OVERSTEPS), Deviations(BALLAST_ARM_LEFT_OVERSTEPS)},
        {BALLAST_ARM_RIGHT_OVERSTEPS, "BALLAST_ARM_RIGHT_OVERST",
         Relist<VBallastArmOverstepList>(BALLAST_ARM_RIGHT_OVERSTEPS), Deviations(BALLAST_ARM_RIGHT_OVERSTEPS)},
        {BALLAST_DEPTH_OVERSTEP, "BALLAST_DEPTH_OVERSTEP", Relist<VBallastDepthOverstepList>(BALLAST_DEPTH_OVERSTEP),
         Deviations(BALLAST_DEPTH_OVERSTEP)},
        {SLEEPER_LIST, "SLEEPER_LIST", [](VDataSet& d) { d.GetSleeperList().Build(d); },
         [](VDataSet& d) { return d.GetSleeperList().GetItems().size(); }},
        {RAIL_SWITCHES, "RAIL_SWITCHES",
         [](VDataSet& d) {
             d.GetRailSwitches().Build(d.GetAprinfo(), d.GetCarNumber(), d.GetOpMarkList(), d.GetAbsCoord(),
                                       d.GetParameter(PPR_IZN_INT_LEFT), d.GetParameter(PPR_IZN_INT_RIGHT), 30);
         },
         [](VDataSet& d) {
             size_t points = 0;
             for (const VSwitchWear& s : d.GetRailSwitches().GetItems())
                 points += s.points.size();
             return points;
         }},
        {RAILS_LEFT, "RAILS_LEFT", nullptr, [](VDataSet& d) { return d.GetRailList(-1).GetItems().size(); }},
        {RAILS_RIGHT, "RAILS_RIGHT", nullptr, [](VDataSet& d) { return d.GetRailList(1).GetItems().size(); }},
        {DIFF_WIDTH, "DIFF_WIDTH", Reload(DIFF_WIDTH), Corrupt(DIFF_WIDTH)},
        {NSHAB_SDMI, "NSHAB_SDMI", Reload(NSHAB_SDMI), Corrupt(NSHAB_SDMI)},
        {ZSHP_SDMI, "ZSHP_SDMI", Reload(ZSHP_SDMI), Corrupt(ZSHP_SDMI)},
        {DIFF_WIDTH_OVERSTEP, "DIFF_WIDTH_OVERSTEP", nullptr, Deviations(DIFF_WIDTH_OVERSTEP)},
        {CANTING_LEFT_OVERSTEPS, "CANTING_LEFT_OVERSTEPS", nullptr, Deviations(CANTING_LEFT_OVERSTEPS)},
        {CANTING_RIGHT_OVERSTEPS, "CANTING_RIGHT_OVERSTEPS", nullptr, Deviations(CANTING_RIGHT_OVERSTEPS)},
        {EQUIVALENT_CONICITY_OVERSTEP, "CONICITY_OVERSTEP", nullptr, Deviations(EQUIVALENT_CONICITY_OVERSTEP)},
        {EXT_WEAR_LEFT_OVERSTEPS, "EXT_WEAR_LEFT_OVERSTEPS", nullptr, Deviations(EXT_WEAR_LEFT_OVERSTEPS)},
        {EXT_WEAR_RIGHT_OVERSTEPS, "EXT_WEAR_RIGHT_OVERSTEPS", nullptr, Deviations(EXT_WEAR_RIGHT_OVERSTEPS)},
        {IMPULSE_LEFT_OVERSTEP02, "IMPULSE_LEFT_02", nullptr, Deviations(IMPULSE_LEFT_OVERSTEP02)},
        {IMPULSE_RIGHT_OVERSTEP02, "IMPULSE_RIGHT_02", nullptr, Deviations(IMPULSE_RIGHT_OVERSTEP02)},
        {IMPULSE_LEFT_OVERSTEP07, "IMPULSE_LEFT_07", nullptr, Deviations(IMPULSE_LEFT_OVERSTEP07)},
        {IMPULSE_RIGHT_OVERSTEP07, "IMPULSE_RIGHT_07", nullptr, Deviations(IMPULSE_RIGHT_OVERSTEP07)},
        {IMPULSE_LEFT_OVERSTEP10, "IMPULSE_LEFT_10", nullptr, Deviations(IMPULSE_LEFT_OVERSTEP10)},
        {IMPULSE_RIGHT_OVERSTEP10, "IMPULSE_RIGHT_10", nullptr, Deviations(IMPULSE_RIGHT_OVERSTEP10)},
        {IMPULSE_LEFT_OVERSTEP15, "IMPULSE_LEFT_15", nullptr, Deviations(IMPULSE_LEFT_OVERSTEP15)},
        {IMPULSE_RIGHT_OVERSTEP15, "IMPULSE_RIGHT_15", nullptr, Deviations(IMPULSE_RIGHT_OVERSTEP15)},
        {RAIL_JAGGY_KM_LIST, "RAIL_JAGGY_KM_LIST", nullptr,
         [](VDataSet& d) { return d.GetJaggyKmList().GetKms().size(); }},
        {RAIL_MOVEMENT, "RAIL_MOVEMENT", nullptr,
         [](VDataSet& d) { return d.GetRailMovement().GetPairs().size(); }},
        {CONTROL_SECTION_OVERSTEP, "CONTROL_SECTION_OVERSTEP", nullptr, Deviations(CONTROL_SECTION_OVERSTEP)},
    };
    for (const Code& c : codes) {
        const auto t = std::chrono::steady_clock::now();
        if (!ds.Load(c.code)) {
            std::printf("  %-24s not loaded: %s\n", c.name, WStringToUtf8(ds.GetLastMessage()).c_str());
            continue;
        }
        double best = Since(t);
        for (int round = 0; c.again && round < 3; ++round) {
            const auto r = std::chrono::steady_clock::now();
            c.again(ds);
            best = std::min(best, Since(r));
        }
        if (figures)
            std::printf("  %-24s %8.1f M points/s  (%zu found)\n", c.name, static_cast<double>(n) / best / 1e6,
                        c.found(ds));
    }
    std::printf("  peak memory after %.0f km: %ld MB, the ride itself %ld MB\n", km, PeakKilobytes() / 1024,
                ride / 1024);
}

}  // namespace

int main()
{
    VSingleton<VDetectOptions>::Instance().GetOption(L"INSTRUCTION").SetValue(L"ЦДИ-436/р");
    VSingleton<VDetectOptions>::SetInitialized();
    VSingleton<VCalcOptions>::SetInitialized();
    Run(10, true);
    Run(100, true);
    return 0;
}
