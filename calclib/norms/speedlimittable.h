#pragma once

// The speed to which traffic is limited by the value (mm) of an alignment,
// pit, distortion or cross-level deviation. The thresholds fall from row to
// row, so the first row whose threshold the value exceeds is the most severe
// that applies.

#include <array>

#include "baselib/speeds.h"

struct VSpeedLimitRecord {
    double Rich = 0;       // alignment deviations longer than 20 m
    double ShortRich = 0;  // alignment deviations of 20 m or shorter
    double Pit = 0;
    double Distortion = 0;
    double Level = 0;
    VSpeed Speed;
};

extern const std::array<VSpeedLimitRecord, 5> SpeedLimitTable;

// The Speed of the first row whose threshold in the column is strictly below
// the value; a speed that is not set when there is none (NaN exceeds nothing).
VSpeed GetRichSpeedLimit(double value);
VSpeed GetShortRichSpeedLimit(double value);
VSpeed GetPitSpeedLimit(double value);
VSpeed GetDistortionSpeedLimit(double value);
VSpeed GetLevelSpeedLimit(double value);
