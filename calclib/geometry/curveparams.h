#pragma once

// Parameters that describe how a train experiences the curves of a recorded
// ride: the unbalanced lateral acceleration per train category (measured and
// from the curve model), its rate of change, the wheel climbing speed, the
// curve sections, the weight of the level's zero line and the weighted
// level, and the curvature prepared for the outside diagnostics system.
// Derived on demand from the ride's data set; a missing input gives false
// with "Необходимый параметр не загружен" and nothing is thrown.

#include <cstdint>
#include <vector>

#include "baselib/speeds.h"
#include "calclib/geometry/plan.h"

class VAprinfo;
class VDataSetAccess;

// Categories whose acceleration is computed from AWMA_CURV and AWMA_LEVEL;
// the others use AWMA_CURV_LOW and AWMA_LEVEL_LOW.
bool IsHighSpeedCategory(VTrainCategory category);

// The speed of a category at x: the transition speed when the tuning value
// SPEED_CHANGE_ALGORITHM is 2, else the category's a-priori speed. Category 3
// runs at 0.75 of the freight speed, rounded half to even (a freight speed of
// 90 gives 68, 70 gives 52).
VSpeed GetDerivedCategorySpeed(const VAprinfo& aprinfo, VTrainCategory category, double x);
// 0.75 of the freight speed, rounded half to even; not set stays not set.
VSpeed MakeCategory3Speed(const VSpeed& freight);

// Measured unbalanced acceleration of one category, m/s².
class VAnpReal : public VDerivedParameter {
public:
    explicit VAnpReal(VTrainCategory category) : category_(category) {}
    bool Load(VDataSetAccess& dataSet);

private:
    VTrainCategory category_;
};

// One model point of unbalanced acceleration: frame index and value.
struct VAnp {
    uint64_t index = 0;
    double value = 0;
};

// Unbalanced acceleration at the marks of the model curves.
class VAnpModel : public VParameterProto<VAnp> {
public:
    explicit VAnpModel(VTrainCategory category) : category_(category) {}
    uint64_t GetCount() const override { return points_.size(); }
    VAnp& GetItem(uint64_t index) override { return points_.at(index); }
    const VAnp& GetItem(uint64_t index) const override { return points_.at(index); }
    bool Load(VDataSetAccess& dataSet);

private:
    VTrainCategory category_;
    std::vector<VAnp> points_;
};

// Rate of change of the measured unbalanced acceleration over a fixed 35 m
// window centred on each point, m/s³; 0 where the category has no speed.
class VPsiReal : public VDerivedParameter {
public:
    explicit VPsiReal(VTrainCategory category) : category_(category) {}
    bool Load(VDataSetAccess& dataSet);

private:
    VTrainCategory category_;
};

// Wheel climbing speed, mm/s: the level's slope over 20 m times the largest
// permitted speed; 0 where no speed is set.
class VClimbingSpeed : public VDerivedParameter {
public:
    bool Load(VDataSetAccess& dataSet);
};

// +1 on right-hand, -1 on left-hand curves long enough and turning enough,
// 0 elsewhere; curves cut by the ends of the ride are left out.
class VCurveSections : public VDerivedParameter {
public:
    bool Load(VDataSetAccess& dataSet);
};

// Weight of the level for its zero line: the share of curve sections in a
// sliding window, scaled and capped at 1, divided by the curvature where the
// cant lies on the wrong side of the curve.
class VLevelWeight : public VDerivedParameter {
public:
    bool Load(VDataSetAccess& dataSet);
};

// The level times its weight; corrupt flags of the level.
class VWeightedLevel : public VDerivedParameter {
public:
    bool Load(VDataSetAccess& dataSet);
};

// Curvature (1/m) from one rail's alignment (side -1 left, +1 right).
class VKrivSDMI : public VDerivedParameter {
public:
    bool Load(VDataSetAccess& dataSet, int side);
};

// That curvature through a band-pass windowed-sinc filter, aligned with its
// input.
class VKrivFSDMI : public VDerivedParameter {
public:
    bool Load(VDataSetAccess& dataSet, int side);
};
