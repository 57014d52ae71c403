#pragma once

// The deviations found on the rail-profile channels of a recorded ride:
// rail cant per rail (with the check of the cant at the switches, which
// only writes to the program log), equivalent conicity, and the wear of the
// outer (non-working) face of the rail head per rail. Each list is computed
// once, on the first load of its code, from the loaded input; a run still
// open at the last point of the ride is closed and judged like any other.
//
// Errors: the loads report success; an option that is no number throws
// (the data set's load turns it into the code's failure).

#include <cstdint>
#include <deque>
#include <string>

#include "baselib/point.h"
#include "calclib/oversteps/overstep.h"

class VDataSet;

// CANTING_LEFT_OVERSTEPS (side -1) and CANTING_RIGHT_OVERSTEPS (+1) on
// PPR_POD_LEFT / PPR_POD_RIGHT.
class VCantingOverstepList {
public:
    explicit VCantingOverstepList(int32_t side) : side_(side) {}

    // Runs of cant out of tolerance away from declared side tracks; a run
    // with a corrupt point, or not longer than 4 m, is left out; one against
    // a switch adds its points to the switch sample instead of a record.
    // Then the median of the sample goes to the log: "Подуклонка на
    // стрелках [<side><slope>] в норме" (debug) for a slope of at most 1/100,
    // else "... требуется проверка" (warning). True.
    bool Load(VDataSet& ds);

    bool IsLoaded() const { return loaded_; }
    int32_t GetSide() const { return side_; }
    const std::deque<VOverstepPtr>& GetOversteps() const { return oversteps_; }
    const std::deque<VPoint>& GetSwitchSample() const { return switchSample_; }

private:
    bool loaded_ = false;
    int32_t side_;
    std::deque<VOverstepPtr> oversteps_;
    std::deque<VPoint> switchSample_;
};

// EQUIVALENT_CONICITY_OVERSTEP: runs on the way whose conicity, rounded to
// hundredths, exceeds EQUIVALENT_CONICITY_THRESHOLD, longer than
// EQUIVALENT_CONICITY_LENGTH.
class VEquivalentConicityOverstepList {
public:
    bool Load(VDataSet& ds);

    bool IsLoaded() const { return loaded_; }
    const std::deque<VOverstepPtr>& GetOversteps() const { return oversteps_; }

private:
    bool loaded_ = false;
    std::deque<VOverstepPtr> oversteps_;
};

// EXT_WEAR_LEFT_OVERSTEPS (side -1) and EXT_WEAR_RIGHT_OVERSTEPS (+1) on
// PPR_IZN_EXT_LEFT / PPR_IZN_EXT_RIGHT: runs at or above EXT_WEAR_THRESHOLD
// (read once per list); a corrupt point neither extends nor ends a run.
class VExtWearOverstepList {
public:
    explicit VExtWearOverstepList(int32_t side) : side_(side) {}

    bool Load(VDataSet& ds);

    bool IsLoaded() const { return loaded_; }
    int32_t GetSide() const { return side_; }
    const std::deque<VOverstepPtr>& GetOversteps() const { return oversteps_; }

private:
    bool loaded_ = false;
    int32_t side_;
    std::deque<VOverstepPtr> oversteps_;
};

// The type word of an outer-wear record: 10014 left, 10015 right.
uint32_t GetExtWearType(int32_t side);
