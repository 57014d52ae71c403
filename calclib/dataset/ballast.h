#pragma once

// The ballast of a recorded ride: how full the sleeper boxes are, the state
// of the ballast at every sleeper, and the deviations of the ballast shoulder
// and of the sleeper-box filling. The data set builds each on the first
// request of its code.
//
// Errors: VSleeperList::Build returns false when one of its four required
// inputs is not loaded; the rest always succeed (missing inputs give zeros
// with corrupt flags or empty lists). Nothing throws for want of an input.
// Threads: the data set's thread only.

#include <cstdint>
#include <deque>
#include <string>

#include "baselib/waycoord.h"
#include "calclib/geometry/plan.h"

class VDataSet;

// BALLAST_DEPTH_PERCENT: the nominal box depth (rail height by the rail type
// plus the fastening allowance by the sleeper type) in per cent of the mean
// clean measured depth of the two sides, whole units; 0 and corrupt where no
// side measured or the mean is 0.
class VBallastDepthPercent : public VDerivedParameter {
public:
    bool Compute(VDataSet& ds);
};

// The ballast at one sleeper.
struct VSleeperRecord {
    int32_t dpp = 0;
    double coord = 0;
    VWayCoord wayCoord;
    int32_t sleeperType = 0;
    int32_t railType = 0;
    // The box filling before and after the sleeper, per cent; 250 when not computed.
    double fillingBefore = 250;
    double fillingAfter = 250;
    // The ballast shoulder of each side, mm; 600 when not measured.
    double shoulderLeft = 600;
    double shoulderRight = 600;
    // |ZSHP_SDMI| at the sleeper; 0 when not available.
    double gaugeDifference = 0;
};

// SLEEPER_LIST: one record per sleeper of SLEEPERS but the first and the
// last, in coordinate order. Every build starts from an empty list, so a
// second request gives the same list.
class VSleeperList {
public:
    bool Build(VDataSet& ds);
    const std::deque<VSleeperRecord>& GetItems() const { return items_; }
    const std::wstring& GetStatus() const { return status_; }
    void Clear() { items_.clear(); }

private:
    std::deque<VSleeperRecord> items_;
    std::wstring status_;
};

// BALLAST_ARM_LEFT_OVERSTEPS, BALLAST_ARM_RIGHT_OVERSTEPS: runs of the
// shoulder below BALLAST_ARM_THRESHOLD longer than 1 m; a corrupt point or
// a point on a declared side track ends a run. Computed once; always true.
class VBallastArmOverstepList {
public:
    static bool Load(VDataSet& ds, int32_t code);
};

// BALLAST_DEPTH_OVERSTEP: the same for a box filling below 75 %.
class VBallastDepthOverstepList {
public:
    static bool Load(VDataSet& ds, int32_t code);
};
