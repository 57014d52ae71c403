#include "calclib/norms/wearnormtable.h"

#include "calclib/norms/normlines.h"

namespace {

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

double GetWearNorm436(const VSpeeds& speeds, double radius)
{
    const VSpeed& greatest = speeds.GetMaxSpeed();
    for (auto row = WearNormTable436.rbegin(); row != WearNormTable436.rend(); ++row) {
        if (row->Speeds.Contains(greatest) && row->Radius.Contains(radius))
            return row->Limit;
    }
    return kNormTop;
}
