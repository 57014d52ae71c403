#pragma once

// The deviations found on the derived plan parameters of a recorded ride:
// over-limit plan irregularities (one per half-wave, degrees "В" and "П")
// and over-limit horizontal accelerations. The ride's data set owns one list
// of each and fills it once, on its first request.

#include <cstdint>
#include <deque>
#include <string>

#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/overstep_classes.h"

class VAprinfo;
class VDataSetAccess;
class VExcess;

// One over-limit plan irregularity: one half-wave of JAGGY_PLAN.
class VJaggyPlanOverstep : public VBasicOverstep {
public:
    VJaggyPlanOverstep() = default;
    // From a filled record; its degree is the irregularity's degree.
    explicit VJaggyPlanOverstep(VOverstepData data)
        : VBasicOverstep(std::move(data)), jaggyDegree_(static_cast<int32_t>(GetData().degree))
    {
    }
    // The half-wave from begin to end with its extreme amplitude (mm) at coord,
    // its steepest slope and its degree (1 or 2; the record's own degree
    // stays 0); the bridge, switch and station flags and their comments
    // from the a-priori data at the rounded begin, coordinate and end.
    VJaggyPlanOverstep(double begin, double end, double coord, double amplitude, double slope, int32_t degree,
                       const VAprinfo& aprinfo);
    ~VJaggyPlanOverstep() override;

    VOverstepKind GetKind() const override { return VOverstepKind::VJaggyPlanOverstep; }
    // "В" for degree 1, "П" for degree 2, else empty.
    std::wstring GetDegreeText() const override;
    // The degree text and the comments, joined by one blank.
    std::wstring GetDebugString() const override;

    int32_t GetJaggyDegree() const { return jaggyDegree_; }
    double GetSteepestSlope() const { return steepestSlope_; }
    bool IsOnBridge() const { return onBridge_; }
    bool IsOnSwitch() const { return onSwitch_; }
    bool IsAtStation() const { return atStation_; }

private:
    int32_t jaggyDegree_ = 0;
    double steepestSlope_ = 0;
    bool onBridge_ = false;
    bool onSwitch_ = false;
    bool atStation_ = false;
};

// One over-limit profile irregularity: one half-wave of JAGGY_PROFILE, with
// the same degrees and texts as a plan irregularity.
class VJaggyProfileOverstep : public VBasicOverstep {
public:
    VJaggyProfileOverstep() = default;
    // From a filled record; its degree is the irregularity's degree.
    explicit VJaggyProfileOverstep(VOverstepData data)
        : VBasicOverstep(std::move(data)), jaggyDegree_(static_cast<int32_t>(GetData().degree))
    {
    }
    // The half-wave of JAGGY_PROFILE from begin to end with its extreme
    // amplitude (mm) at coord, its steepest slope and its degree (1 or 2; the
    // record's own degree stays 0), type 10022. A wave on a bridge, at a
    // switch or at a station (at its begin, extreme or end, each rounded to
    // whole metres) carries "[мост]", "[стрелка]", "[станция]" in this order.
    VJaggyProfileOverstep(double begin, double end, double coord, double amplitude, double slope, int32_t degree,
                          const VAprinfo& aprinfo);
    ~VJaggyProfileOverstep() override;

    VOverstepKind GetKind() const override { return VOverstepKind::VJaggyProfileOverstep; }
    // "В" for degree 1, "П" for degree 2, else empty.
    std::wstring GetDegreeText() const override;
    // The degree text and the comments, joined by one blank.
    std::wstring GetDebugString() const override;

    int32_t GetJaggyDegree() const { return jaggyDegree_; }
    double GetSteepestSlope() const { return steepestSlope_; }
    bool IsOnBridge() const { return onBridge_; }
    bool IsOnSwitch() const { return onSwitch_; }
    bool IsAtStation() const { return atStation_; }

private:
    int32_t jaggyDegree_ = 0;
    double steepestSlope_ = 0;
    bool onBridge_ = false;
    bool onSwitch_ = false;
    bool atStation_ = false;
};

// The record of an over-limit horizontal (vertical) acceleration from its
// run: begin and end of the run, coordinate of its middle point, type 20100
// (20101), the largest and smallest value, value = PickAccelerationValue of
// them, length = |end - begin| rounded up.
VOverstepData MakeAccelerationHorizontalData(const VExcess& run, const VAprinfo& aprinfo);
VOverstepData MakeAccelerationVerticalData(const VExcess& run, const VAprinfo& aprinfo);
// The one of the two of larger magnitude, the smallest on equal magnitudes
// (0.31 and -0.31 give -0.31), rounded to 0.01.
double PickAccelerationValue(double largest, double smallest);

// The degree of a half-wave of plan irregularity: 1, 2, or 0 (none) by the
// speed band, the half-wave's length and its amplitude (mm).
int32_t GetJaggyPlanDegree(int32_t speed, double length, double amplitude);

// A list of deviations derived from the parameters of a recorded ride.
class VDerivedOverstepList {
public:
    bool IsLoaded() const { return loaded_; }
    const std::deque<VOverstepPtr>& GetOversteps() const { return oversteps_; }

    // Over-limit plan irregularities (JAGGY_PLAN_OVERSTEP): the half-waves
    // of JAGGY_PLAN between sign changes whose course turns by less than 20'.
    // A corrupt (excluded) point ends the current half-wave at the point
    // before it; the next one starts after the excluded stretch.
    bool LoadJaggyPlan(VDataSetAccess& dataSet);
    // Over-limit horizontal accelerations (ACCELERATION_HORIZONTAL_OVERSTEP).
    bool LoadAccelerationHorizontal(VDataSetAccess& dataSet);
    // Classifies one half-wave and appends its deviation, if any.
    void AddJaggyPlanOversteps(const VAprinfo& aprinfo, double begin, double end, double coord, double amplitude,
                               double slope);

private:
    bool loaded_ = false;
    std::deque<VOverstepPtr> oversteps_;
};
