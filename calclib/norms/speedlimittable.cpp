/*
 * Holds the speed-limit thresholds, most severe row first, and finds the limit for a value by
 * scanning one column from the top. The static_assert requires every column to fall strictly from
 * row to row. That is what makes the first exceeded threshold the strictest limit.
 */
#include "calclib/norms/speedlimittable.h"

constexpr std::array<VSpeedLimitRecord, 5> SpeedLimitTable = {{
    // Rich, ShortRich, Pit, Distortion, Level, Speed
    {64, 49, 34, 34, 34, 0},
    {50, 40, 30, 25, 30, 15},
    {40, 35, 25, 20, 25, 40},
    {35, 25, 20, 16, 20, 60},
    {25, 15, 15, 12, 16, 120},
}};

namespace {

constexpr bool ThresholdsFall(double VSpeedLimitRecord::*column)
{
    for (std::size_t i = 0; i + 1 < SpeedLimitTable.size(); ++i) {
        if (!(SpeedLimitTable[i + 1].*column < SpeedLimitTable[i].*column))
            return false;
    }
    return true;
}

static_assert(ThresholdsFall(&VSpeedLimitRecord::Rich) && ThresholdsFall(&VSpeedLimitRecord::ShortRich) &&
              ThresholdsFall(&VSpeedLimitRecord::Pit) && ThresholdsFall(&VSpeedLimitRecord::Distortion) &&
              ThresholdsFall(&VSpeedLimitRecord::Level));

VSpeed FindLimit(double VSpeedLimitRecord::*column, double value)
{
    for (const VSpeedLimitRecord& row : SpeedLimitTable) {
        // Strictly greater: an alignment value of 45 passes 64 and 50, exceeds 40 and gives 40
        // km/h; a value of exactly 25 exceeds no Rich threshold.
        if (value > row.*column)
            return row.Speed;
    }
    // When no threshold is exceeded, NaN included, there is no limit: a speed that is not set.
    return VSpeed();
}

}  // namespace

VSpeed GetRichSpeedLimit(double value)
{
    return FindLimit(&VSpeedLimitRecord::Rich, value);
}

VSpeed GetShortRichSpeedLimit(double value)
{
    return FindLimit(&VSpeedLimitRecord::ShortRich, value);
}

VSpeed GetPitSpeedLimit(double value)
{
    return FindLimit(&VSpeedLimitRecord::Pit, value);
}

VSpeed GetDistortionSpeedLimit(double value)
{
    return FindLimit(&VSpeedLimitRecord::Distortion, value);
}

VSpeed GetLevelSpeedLimit(double value)
{
    return FindLimit(&VSpeedLimitRecord::Level, value);
}
