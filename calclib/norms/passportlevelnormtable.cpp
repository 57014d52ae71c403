/*
 * Finds the cross-level limit band by the greatest speed. It scans four rows, whose speed bands
 * run downward, and returns the band of the first row whose Speeds hold that speed, or
 * EmptyNormInterval when none does.
 */
#include "calclib/norms/passportlevelnormtable.h"

#include "calclib/norms/normlines.h"
#include "calclib/norms/normsearch.h"

constexpr std::array<VPassportLevelNormRecord, 4> PassportLevelNormTable = {{
    {BandAbove(10), SpeedBand(141, 250)},
    {BandAbove(15), SpeedBand(101, 140)},
    {BandAbove(20), SpeedBand(61, 100)},
    {BandAbove(25), SpeedBand(0, 60)},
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
