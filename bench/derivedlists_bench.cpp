// The derived deviation lists of a ride's data set and the parameters they
// are found on, over the generated 100 km ride (400 000 points every 0.25 m,
// the full a-priori data of 100 km with its switches, rail and sleeper
// types, check sections and joints) with every input of the lists: every
// stored channel kind of the generated data file (gauge channels, rail
// profile, impulse sources, beacons, operator marks), and body
// accelerations, sleeper-box depths, ballast shoulders, a sleeper every
// 0.5 m, switch-point marks, frame-rail wear, gaps and rail lengths every
// 25 m, rail temperatures and wear. Per code: points per second of its own
// computation, computed again alone with its inputs loaded (the best of
// three; a code that cannot be is named, and so is one that cannot load on
// the generated ride, with the reason), and what it found; then the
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

// One code: how to compute it again, alone, once it and its inputs are
// loaded (false when it cannot be), and what it found.
struct Code {
    int32_t code;
    const char* name;
    std::function<bool(VDataSet&)> again;
    std::function<size_t(VDataSet&)> found;
};

// Released and loaded again, its inputs staying loaded; false when the data
// set does not release it.
std::function<bool(VDataSet&)> Reload(int32_t code)
{
    return [code](VDataSet& ds) {
        ds.Unload(code);
        return !ds.IsLoaded(code) && ds.Load(code);
    };
}

// A deviation list: its loaded flag cleared and its Load run again.
template <class List>
std::function<bool(VDataSet&)> Relist(int32_t code)
{
    return [code](VDataSet& ds) {
        VDerivedOverstepQueue& list = ds.GetDerivedOversteps(code);
        list.loaded = false;
        if constexpr (requires { List::Load(ds, code); })
            List::Load(ds, code);
        else
            List::Load(ds);
        return true;
    };
}

std::function<size_t(VDataSet&)> Deviations(int32_t code)
{
    return [code](VDataSet& ds) { return ds.GetDerivedOversteps(code).oversteps.size(); };
}

// A deviation list of the data set: released and loaded again, its
// deviations counted.
Code Listed(int32_t code, const char* name)
{
    return Code{code, name, Reload(code), Deviations(code)};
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
        {SLEEPER_LIST, "SLEEPER_LIST",
         [](VDataSet& d) {
             d.GetSleeperList().Build(d);
             return true;
         },
         [](VDataSet& d) { return d.GetSleeperList().GetItems().size(); }},
        {RAIL_SWITCHES, "RAIL_SWITCHES",
         [](VDataSet& d) {
             d.GetRailSwitches().Build(d.GetAprinfo(), d.GetCarNumber(), d.GetOpMarkList(), d.GetAbsCoord(),
                                       d.GetParameter(PPR_IZN_INT_LEFT), d.GetParameter(PPR_IZN_INT_RIGHT), 30);
             return true;
         },
         [](VDataSet& d) {
             size_t points = 0;
             for (const VSwitchWear& s : d.GetRailSwitches().GetItems())
                 points += s.points.size();
             return points;
         }},
        {RAILS_LEFT, "RAILS_LEFT", Reload(RAILS_LEFT), [](VDataSet& d) { return d.GetRailList(-1).GetItems().size(); }},
        {RAILS_RIGHT, "RAILS_RIGHT", Reload(RAILS_RIGHT), [](VDataSet& d) { return d.GetRailList(1).GetItems().size(); }},
        {DIFF_WIDTH, "DIFF_WIDTH", Reload(DIFF_WIDTH), Corrupt(DIFF_WIDTH)},
        {NSHAB_SDMI, "NSHAB_SDMI", Reload(NSHAB_SDMI), Corrupt(NSHAB_SDMI)},
        {ZSHP_SDMI, "ZSHP_SDMI", Reload(ZSHP_SDMI), Corrupt(ZSHP_SDMI)},
        Listed(DIFF_WIDTH_OVERSTEP, "DIFF_WIDTH_OVERSTEP"),
        Listed(CANTING_LEFT_OVERSTEPS, "CANTING_LEFT_OVERSTEPS"),
        Listed(CANTING_RIGHT_OVERSTEPS, "CANTING_RIGHT_OVERSTEPS"),
        Listed(EQUIVALENT_CONICITY_OVERSTEP, "CONICITY_OVERSTEP"),
        Listed(EXT_WEAR_LEFT_OVERSTEPS, "EXT_WEAR_LEFT_OVERSTEPS"),
        Listed(EXT_WEAR_RIGHT_OVERSTEPS, "EXT_WEAR_RIGHT_OVERSTEPS"),
        Listed(IMPULSE_LEFT_OVERSTEP02, "IMPULSE_LEFT_02"),
        Listed(IMPULSE_RIGHT_OVERSTEP02, "IMPULSE_RIGHT_02"),
        Listed(IMPULSE_LEFT_OVERSTEP07, "IMPULSE_LEFT_07"),
        Listed(IMPULSE_RIGHT_OVERSTEP07, "IMPULSE_RIGHT_07"),
        Listed(IMPULSE_LEFT_OVERSTEP10, "IMPULSE_LEFT_10"),
        Listed(IMPULSE_RIGHT_OVERSTEP10, "IMPULSE_RIGHT_10"),
        Listed(IMPULSE_LEFT_OVERSTEP15, "IMPULSE_LEFT_15"),
        Listed(IMPULSE_RIGHT_OVERSTEP15, "IMPULSE_RIGHT_15"),
        {RAIL_JAGGY_KM_LIST, "RAIL_JAGGY_KM_LIST", Reload(RAIL_JAGGY_KM_LIST),
         [](VDataSet& d) { return d.GetJaggyKmList().GetKms().size(); }},
        {RAIL_MOVEMENT, "RAIL_MOVEMENT", Reload(RAIL_MOVEMENT),
         [](VDataSet& d) { return d.GetRailMovement().GetPairs().size(); }},
        Listed(CONTROL_SECTION_OVERSTEP, "CONTROL_SECTION_OVERSTEP"),
    };
    for (const Code& c : codes) {
        // A code an earlier one built on its way is loaded already: its
        // first load would time nothing.
        const bool builtBefore = ds.IsLoaded(c.code);
        const auto t = std::chrono::steady_clock::now();
        if (!ds.Load(c.code)) {
            const std::wstring why = ds.GetLastMessage();
            std::printf("  %-24s cannot load on the generated ride: %s\n", c.name,
                        why.empty() ? "(no reason given)" : WStringToUtf8(why).c_str());
            continue;
        }
        const double first = Since(t);
        // Its own build: computed again alone, its inputs loaded.
        double own = 0;
        for (int round = 0; round < 3; ++round) {
            const auto r = std::chrono::steady_clock::now();
            if (!c.again(ds))
                break;
            const double s = Since(r);
            own = round == 0 ? s : std::min(own, s);
        }
        if (!figures)
            continue;
        // Too fast to have looked at the points: an empty list the data set
        // keeps without computing it on this ride (the impulse lists of the
        // bases not measured).
        if (own > 0 && own < 1e-4 && c.found(ds) == 0)
            std::printf("  %-24s nothing computed on this ride: empty in %.1f us\n", c.name, own * 1e6);
        else if (own > 0)
            std::printf("  %-24s %8.1f M points/s  (%zu found; its own build, the best of three%s)\n", c.name,
                        static_cast<double>(n) / own / 1e6, c.found(ds),
                        builtBefore ? "; built before by an earlier code" : "");
        else if (!builtBefore)
            std::printf("  %-24s %8.1f M points/s  (%zu found; the first load, its inputs included: it is not "
                        "computed again alone)\n",
                        c.name, static_cast<double>(n) / first / 1e6, c.found(ds));
        else
            std::printf("  %-24s built by an earlier code, and not computed again alone: no figure of its own "
                        "(%zu found)\n",
                        c.name, c.found(ds));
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
