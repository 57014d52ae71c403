/*
 * Holds the twelve-row side-wear table of ЦДИ-436/р, with six speed bands for each radius half,
 * and looks up a limit by greatest speed and radius. A compile-time check keeps speed bands within
 * a half from overlapping, so the order of rows does not change a result.
 */
#include "calclib/norms/wearnormtable.h"

#include <cstddef>

#include "calclib/norms/normlines.h"

namespace {

// Open at 0 and closed at 350, so 350 m falls here and a zero or negative radius falls in no band.
constexpr VInterval kUpTo350(0, 350, false, true);
constexpr VInterval kAbove350(350, kNormTop, false, true);
constexpr VSpeedInterval none = NoSpeedBand;

}  // namespace

constexpr std::array<VWearNormRecord, 12> WearNormTable436 = {{
    // Limit, Radius, FreightSpeeds, Speeds
    {4, kUpTo350, none, SpeedBand(201, 250)},
    {6, kUpTo350, none, SpeedBand(141, 200)},
    {15, kUpTo350, none, SpeedBand(101, 140)},
    {18, kUpTo350, SpeedBand(61, 80), SpeedBand(61, 100)},
    {20, kUpTo350, SpeedBand(51, 60), SpeedBand(51, 60)},
    {kNormTop, kUpTo350, SpeedBand(0, 50), SpeedBand(0, 50)},
    {4, kAbove350, none, SpeedBand(201, 250)},
    {6, kAbove350, none, SpeedBand(141, 200)},
    {15, kAbove350, none, SpeedBand(101, 140)},
    {18, kAbove350, SpeedBand(61, 80), SpeedBand(81, 100)},
    {20, kAbove350, SpeedBand(51, 60), SpeedBand(51, 80)},
    {kNormTop, kAbove350, SpeedBand(0, 50), SpeedBand(0, 50)},
}};

namespace {

// Within one radius band no two Speeds bands overlap, so the walk from the
// last row finds the one row a speed and radius have.
constexpr bool SpeedBandsApart()
{
    for (std::size_t i = 0; i < WearNormTable436.size(); ++i) {
        for (std::size_t j = i + 1; j < WearNormTable436.size(); ++j) {
            const VWearNormRecord& a = WearNormTable436[i];
            const VWearNormRecord& b = WearNormTable436[j];
            // Rows share a radius band when their begins match. Ends are treated as included, so
            // bands 51–60 and 60–80 would fail the check.
            if (a.Radius.begin == b.Radius.begin && a.Speeds.Lower.GetValue() <= b.Speeds.Upper.GetValue() &&
                b.Speeds.Lower.GetValue() <= a.Speeds.Upper.GetValue())
                return false;
        }
    }
    return true;
}

static_assert(SpeedBandsApart());

}  // namespace

double GetWearNorm436(const VSpeeds& speeds, double radius)
{
    const VSpeed& greatest = speeds.GetMaxSpeed();
    // For example, 80 km/h at 351 m: row 11 (0–50) misses, and row 10 (51–80, above 350) matches
    // and gives 20.
    for (auto row = WearNormTable436.rbegin(); row != WearNormTable436.rend(); ++row) {
        if (row->Speeds.Contains(greatest) && row->Radius.Contains(radius))
            return row->Limit;
    }
    // Also reached for an unset speed or a speed above 250, since no row's Speeds contain it.
    return kNormTop;
}
