#pragma once

// The greatest permitted slope of a cross-level ramp by train category and
// speed, one table for every instruction. Each row gives the limit up to its
// speed in the column of the category; every column is non-increasing from
// row to row. The passenger column has no 60 km/h: it goes from 65 to 55.

#include <array>

#include "baselib/speeds.h"

struct VTapNormRecord {
    VSpeed Freight140Speed;  // category 12
    VSpeed Freight120Speed;  // category 11
    VSpeed FreightSpeed;     // 1, 2, 3 and any code that names no category
    VSpeed PassengerSpeed;   // the passenger categories
    double Limit = 0;
};

extern const std::array<VTapNormRecord, 20> TapNormTable;

// The Limit of the last row whose speed in the category's column is not less
// (VSpeed::operator<) than the speed, found by halving from the end; 0 when
// no row is (above the column's top, or a speed that is not set).
double GetTapNorm(VTrainCategory category, const VSpeed& speed);
