#pragma once

// The degree norms of pits at insulated rail joints, one table for every
// instruction, degrees 3 and 4 only. Values in mm, speeds in km/h.

#include <array>
#include <cstdint>

#include "baselib/interval.h"
#include "baselib/speeds.h"
#include "calclib/norms/speedinterval.h"

struct VJointPitNormRecord {
    VInterval Pit;
    VSpeedInterval FreightSpeeds;
    VSpeedInterval Speeds;
    int64_t Degree = 0;
};

extern const std::array<VJointPitNormRecord, 10> JointPitNormTable;

// The Pit band of the first row, from the top, of the degree whose Speeds hold
// the greatest speed or whose FreightSpeeds hold the freight speed;
// EmptyNormInterval when none does.
const VInterval& FindJointPitNorm(int64_t degree, const VSpeeds& speeds);
