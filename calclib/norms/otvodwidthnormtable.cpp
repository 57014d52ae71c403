#include "calclib/norms/otvodwidthnormtable.h"

#include <span>

#include "calclib/norms/normlines.h"
#include "calclib/norms/normsearch.h"
#include "calclib/options/detectoptions.h"

namespace {

constexpr VOtvodWidthNormRecord Row(int32_t lower, int32_t upper, double limit)
{
    return VOtvodWidthNormRecord{ClosedBand(limit, kNormTop), SpeedBand(lower, upper)};
}

const VInterval& Find(std::span<const VOtvodWidthNormRecord> rows, const VSpeeds& speeds)
{
    const VSpeed& greatest = speeds.GetMaxSpeed();
    for (const VOtvodWidthNormRecord& row : rows) {
        if (row.Speeds.Contains(greatest))
            return row.OtvodWidth;
    }
    return EmptyNormInterval;
}

const VInterval& Find(bool cp617, const VSpeeds& speeds)
{
    return cp617 ? Find(OtvodWidthNormTableCP617, speeds) : Find(OtvodWidthNormTable, speeds);
}

}  // namespace

constexpr std::array<VOtvodWidthNormRecord, 7> OtvodWidthNormTable = {
    Row(141, 250, 2), Row(121, 140, 2.5), Row(101, 120, 3), Row(81, 100, 3.5),
    Row(61, 80, 4),   Row(26, 60, 4.5),   Row(1, 25, 5),
};

constexpr std::array<VOtvodWidthNormRecord, 6> OtvodWidthNormTableCP617 = {
    Row(121, 250, 2.5), Row(101, 120, 3), Row(81, 100, 3.5), Row(61, 80, 4), Row(26, 60, 4.5), Row(1, 25, 5),
};

const VInterval& FindOtvodWidthNorm(const VDetectOptions& options, const VSpeeds& speeds)
{
    return Find(options.IsInstructionCP617(), speeds);
}

const VInterval& FindOtvodWidthNorm(bool cp617, const VSpeeds& speeds)
{
    return Find(cp617, speeds);
}

