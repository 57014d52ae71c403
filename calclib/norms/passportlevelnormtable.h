#pragma once

// The limit of the zero level of the cross level (its absolute value plus the
// caller's offset, mm) by the greatest speed, one table for every
// instruction.

#include <array>

#include "baselib/interval.h"
#include "baselib/speeds.h"
#include "calclib/norms/speedinterval.h"

struct VPassportLevelNormRecord {
    VInterval Level;
    VSpeedInterval Speeds;
};

extern const std::array<VPassportLevelNormRecord, 4> PassportLevelNormTable;

// The Level band of the first row whose Speeds hold the greatest speed;
// EmptyNormInterval when none does (above 250 km/h, or not set).
const VInterval& FindPassportLevelNorm(const VSpeeds& speeds);
