#include "calclib/norms/passportlevelnormtable.h"

#include "calclib/norms/normlines.h"
#include "calclib/norms/normsearch.h"

namespace {

constexpr VInterval Above(double a)
{
    return VInterval(a, kNormTop, false, true);
}

}  // namespace

constexpr std::array<VPassportLevelNormRecord, 4> PassportLevelNormTable = {{
    {Above(10), SpeedBand(141, 250)},
    {Above(15), SpeedBand(101, 140)},
    {Above(20), SpeedBand(61, 100)},
    {Above(25), SpeedBand(0, 60)},
}};

const VInterval& FindPassportLevelNorm(const VSpeeds& speeds)
{
    const VSpeed& greatest = speeds.GetMaxSpeed();
    for (const VPassportLevelNormRecord& row : PassportLevelNormTable) {
        if (row.Speeds.Contains(greatest))
            return row.Level;
    }
    return EmptyNormInterval;
}
