#pragma once

// The construction the group and combination records share: begin at the
// first member's rounded coordinate and end at the last one's, the own point
// and the begin data from the first member's own point, the end data from
// the last member's, the middle coordinate, the extent rounded up, the type,
// degree and value 0, the speeds of the rounded middle (restriction a copy),
// the facts of the situation; and the comment "[m1-m2]" of the metres of two
// members' railway coordinates.

#include <cstdint>
#include <deque>
#include <string>

#include "calclib/detectors/wavecontext.h"
#include "calclib/oversteps/overstep.h"

// A group or combination record under construction.
class VGroupRecordBuilder : public VBasicOverstep {
public:
    VGroupRecordBuilder(const std::deque<VOverstepPtr>& members, uint32_t type, const VWaveContext& context);

    VOverstepData& Data() { return data_; }
    VSpeeds& Restriction() { return data_.restrictedSpeeds; }
    // The data to move into the record class (in the same expression).
    VOverstepData&& TakeData() { return std::move(data_); }
};

std::wstring RangeComment(const VBasicOverstep& first, const VBasicOverstep& last, const VWaveContext& context);
