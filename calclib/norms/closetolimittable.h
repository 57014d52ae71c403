#pragma once

// The values at the top of degree 2 that mark a deviation as close to the
// limit under every instruction but "ЦП-617", by passenger and freight speed.
// Values in mm, every band closed at both ends.

#include <array>

#include "baselib/interval.h"
#include "baselib/speeds.h"
#include "calclib/norms/speedinterval.h"

struct VCloseToLimitRecord {
    VInterval Rich;       // alignment deviations longer than 20 m
    VInterval ShortRich;  // alignment deviations of 20 m or shorter
    VInterval Pit;
    VInterval Distortion;
    VInterval Level;
    VSpeedInterval FreightSpeeds;
    VSpeedInterval PassengerSpeeds;
};

extern const std::array<VCloseToLimitRecord, 4> CloseToLimitTable;

// The first record, in stored order, whose PassengerSpeeds hold the passenger
// speed (category 0) or whose FreightSpeeds hold the freight speed
// (category 1); nullptr when none does. No instruction is asked.
const VCloseToLimitRecord* FindCloseToLimitRecord(const VSpeeds& speeds);
