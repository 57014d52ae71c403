#pragma once

#include <cstdint>

#include "calclib/oversteps/overstep.h"

// A deviation record as the data file keeps it: it answers its group, its
// number of elementary deviations and its penalty points with the numbers
// stored, whatever its type, and every other operation as VBasicOverstep.
class VOverstepAnalysis : public VBasicOverstep {
public:
    // The record read back: its members and the three stored numbers.
    VOverstepAnalysis(VOverstepData data, int group, int64_t amount, int penalty);
    // The members of a deviation of any class, with the numbers it answers
    // now kept as stored ones; "Null pointer" for an empty pointer.
    explicit VOverstepAnalysis(const VOverstepPtr& overstep);

    int GetGroup() const override { return group_; }
    int64_t GetAmount() const override { return amount_; }
    int GetPenalty() const override { return penalty_; }

private:
    explicit VOverstepAnalysis(const VBasicOverstep& overstep);

    int group_;
    int64_t amount_;
    int penalty_;
};
