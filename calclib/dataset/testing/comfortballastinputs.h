#pragma once

// The inputs of the comfort, switch, rail and ballast lists added to a
// generated ride (MakeGeneratedDataSet, best with the full a-priori data,
// whose switches, rail and sleeper types the lists read): body
// accelerations with a strong jolt every 500 m, sleeper-box depths with a
// poorly filled stretch every 700 m, a ballast shoulder with a narrow
// stretch every 600 m, a sleeper every 0.5 m, a switch-point mark 5 m past
// every a-priori switch, frame-rail wear, gaps every 25 m with the rail
// lengths between them, rail temperatures and wear. Header only.

#include <cmath>
#include <cstdint>

#include "calclib/dataset/dataset.h"
#include "calclib/geometry/datasources.h"
#include "vztlib/paramtypes.h"

namespace testing_support {

inline void AddComfortBallastInputs(VDataSet& ds)
{
    const VAbsCoordData& abs = ds.GetAbsCoord();
    const uint64_t n = abs.GetCount();
    const auto fill = [&](int32_t code, const auto& f) {
        VParameter& p = ds.GetParameter(code);
        p.Create(n, 0, 0.0f);
        for (uint64_t i = 0; i < n; ++i)
            p.GetItem(i) = static_cast<float>(f(abs.GetItem(i)));
        p.ResetCaches();
        ds.MarkChanged(code);
    };
    // Within `length` metres after every multiple of `period`.
    const auto every = [](double x, double period, double length) { return std::fmod(x, period) < length; };

    fill(USK_VERT, [&](double x) { return every(x, 500, 3) ? 2.6 : 0.3 * std::sin(x / 7); });
    fill(USK_HOR, [](double x) { return 0.2 * std::cos(x / 11); });
    fill(USK_LINEAR, [](double x) { return 0.1 * std::sin(x / 3); });
    fill(SLEEPER_BOX_DEPTH_LEFT, [&](double x) { return every(x, 700, 4) ? 350 : 240 + 10 * std::sin(x / 13); });
    fill(SLEEPER_BOX_DEPTH_RIGHT, [&](double x) { return every(x, 700, 4) ? 345 : 238 + 10 * std::cos(x / 17); });
    fill(BALLAST_ARM_LEFT, [&](double x) { return every(x, 600, 3) ? 380 : 450 + 20 * std::sin(x / 9); });
    fill(BALLAST_ARM_RIGHT, [&](double x) { return every(x, 600, 2.5) ? 390 : 460 + 20 * std::cos(x / 9); });
    fill(PPR_IZN_INT_LEFT, [](double x) { return 3 + std::sin(x / 5); });
    fill(PPR_IZN_INT_RIGHT, [](double x) { return 4 + std::cos(x / 5); });
    fill(TEMP_LEFT, [](double) { return 21; });
    fill(TEMP_RIGHT, [](double) { return 22; });
    fill(UNI_WEAR, [](double x) { return 5 + 2 * std::sin(x / 300); });

    VUgonList& sleepers = ds.GetUgonList(SLEEPERS);
    sleepers.GetItems().clear();
    for (uint64_t i = 0; i < n; i += 2)
        sleepers.Add(VUgon{i, 0, false});
    ds.MarkChanged(SLEEPERS);

    VOpMarkList& marks = ds.GetOpMarkList();
    marks.GetItems().clear();
    for (const VAprinfoSwitchRecord& s : ds.GetAprinfo().GetValidSwitches()) {
        const uint64_t i = abs.FindIndex(s.o + 5, false);
        if (i >= n)
            continue;
        VOpMark mark;
        mark.index = i;
        mark.flags.FromFileWord(s.side < 0 ? 1u << 8 : 1u << 9);
        marks.Add(mark);
    }
    ds.MarkChanged(OP_MARKS);

    // A gap every 25 m; each rail's length lies at the gap that ends it.
    for (const int32_t side : {-1, 1}) {
        VZazorList& gaps = ds.GetZazorList(side < 0 ? JOINTS_LEFT : JOINTS_RIGHT);
        VZazorList& lengths = ds.GetZazorList(side < 0 ? RAIL_LEN_LEFT : RAIL_LEN_RIGHT);
        gaps.GetItems().clear();
        lengths.GetItems().clear();
        bool first = true;
        for (double x = 10; x < abs.GetItem(n - 1); x += 25) {
            const uint64_t i = abs.FindIndex(x, true);
            gaps.Add(VZazor{i, 8, false});
            if (!first)
                lengths.Add(VZazor{i, 24.99f, false});
            first = false;
        }
        ds.MarkChanged(GetZazorSourceCode(side, ds.GetDetectOptions()));
        ds.MarkChanged(side < 0 ? RAIL_LEN_LEFT : RAIL_LEN_RIGHT);
    }
}

}  // namespace testing_support
