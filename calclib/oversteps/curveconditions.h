#pragma once

// The threshold conditions of the curve deviations: unbalanced acceleration
// beyond the horizontal limit, its rate of change beyond the limit of the
// category, and side wear of the rail. Each compares a value with a limit
// strictly; the extent plays no part. The conditions take what they read of
// the decoding modes (the instruction, SHOW_WEAR_OVER_15MM, LST_ANP_NORMA)
// from the ride's options when they are made.

#include <cstdint>
#include <variant>

#include "baselib/speeds.h"
#include "calclib/geometry/overstepcondition.h"
#include "calclib/oversteps/ridecontext.h"

class VDetectOptions;

// Body accelerations (m/s²): the largest of the speeds is set and above
// 140 km/h and |value| above 0.2; the extent plays no part. Each keeps a
// copy of the speeds.
class VBodyAccelerationCondition : public VOverstepCondition {
public:
    explicit VBodyAccelerationCondition(const VSpeeds& speeds) : speeds_(speeds) {}
    bool Check(double value, double extent) const override;

private:
    VSpeeds speeds_;
};

// The horizontal and the vertical acceleration share the rule.
class VAccelerationHorizontalCondition : public VBodyAccelerationCondition {
public:
    using VBodyAccelerationCondition::VBodyAccelerationCondition;
};

class VAccelerationVerticalCondition : public VBodyAccelerationCondition {
public:
    using VBodyAccelerationCondition::VBodyAccelerationCondition;
};

// The unbalanced acceleration and its rate over a stretch where the cant
// ramp and the curvature ramp do not coincide: ANP |value| above 0.7 (1 for
// the Talgo category 10), PSI |value| above 0.6, each over |extent| above
// 20 m.
class VAnpConditionOld : public VOverstepCondition {
public:
    bool Check(double value, double extent) const override;
};

class VAnpConditionTalgo : public VOverstepCondition {
public:
    bool Check(double value, double extent) const override;
};

class VPsiConditionOld : public VOverstepCondition {
public:
    bool Check(double value, double extent) const override;
};

using VPsiConditionTalgo = VPsiConditionOld;

// |value| above the average ANP limit, resp. the close-to-unsafe limit, of
// the category on a curve of the radius (m), by the given decoding modes
// (their LST_ANP_NORMA).
class VAnpAverageCondition : public VOverstepCondition {
public:
    VAnpAverageCondition(const VDetectOptions& options, VTrainCategory category, double radius);
    bool Check(double value, double extent) const override;

private:
    double norm_;
};

class VAnpCloseToUnsafeCondition : public VOverstepCondition {
public:
    VAnpCloseToUnsafeCondition(const VDetectOptions& options, VTrainCategory category, double radius);
    bool Check(double value, double extent) const override;

private:
    double norm_;
};

// |value| above the horizontal ANP limit of the category on a curve of the
// radius (m), under the ride's decoding modes.
class VAnpHorizontalCondition : public VOverstepCondition {
public:
    VAnpHorizontalCondition(const VDetectOptions& options, VTrainCategory category, double radius);
    bool Check(double value, double extent) const override;

private:
    double norm_;
};

// |value| above the PSI limit of the category.
class VPsiCondition : public VOverstepCondition {
public:
    explicit VPsiCondition(VTrainCategory category);
    bool Check(double value, double extent) const override;

private:
    double norm_;
};

// Side wear under "ЦДИ-436/р", by the degree, on the value rounded to whole
// mm: degree 3 above 15 with SHOW_WEAR_OVER_15MM "Да", else above 17;
// degree 4 above the side-wear norm of the speeds and radius; any other
// degree above 20 where the largest speed is above 40 km/h.
class VWearCondition436p : public VOverstepCondition {
public:
    VWearCondition436p(int64_t degree, const VSpeeds& speeds, double radius, bool showWearOver15mm);
    bool Check(double value, double extent) const override;

private:
    int64_t degree_;
    VSpeeds speeds_;
    double radius_;
    bool over15_;
};

// Side wear under "ЦП-617", whatever the degree: above the upper limit (18 mm
// on rail type 4, else 20) where the largest speed is above 40 km/h; above
// the lower limit (13, else 15) on a curve of at most 350 m where the largest
// speed is above 70 or the freight speed above 60, on a larger radius where
// they are above 80 or 70.
class VWearConditionKaz : public VOverstepCondition {
public:
    VWearConditionKaz(const VSpeeds& speeds, double radius, int32_t railType);
    bool Check(double value, double extent) const override;

private:
    VSpeeds speeds_;
    double radius_;
    int32_t railType_;
};

// The side-wear condition of the ride's instruction: VWearCondition436p
// under "ЦДИ-436/р", VWearConditionKaz under "ЦП-617", false under any other.
class VWearCondition : public VOverstepCondition {
public:
    VWearCondition(const VRideSettings& settings, int64_t degree, const VSpeeds& speeds, double radius,
                   int32_t railType);
    bool Check(double value, double extent) const override;

private:
    // Built once: the condition is checked at every point, and a rule made
    // per check would copy the speeds each time.
    std::variant<std::monostate, VWearCondition436p, VWearConditionKaz> rule_;
};
