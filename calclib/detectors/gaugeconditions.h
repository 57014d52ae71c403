#pragma once

// The threshold conditions of the gauge family.
//
// Widening and narrowing: the rounded gauge against the norm interval of a
// degree (1 to 4) from the widening or narrowing norm table of the ride's
// instruction, with that instruction's adjustments of the interval:
// - widening: a gauge that rounds above 1548 mm is degree 4 and no other,
//   whatever the norm and the extent; under "ЦП-617" no degree 2 in a curve
//   below 1200 m, and at 50 km/h or less the degree-2 band starts at 10 mm
//   (except on a 1540 mm norm); under "ЦДИ-436/р", from 61 to 140 km/h on a
//   1520 or 1524 mm norm, the side-wear allowance widens the bands (two
//   rules, chosen by the tuning switch WIDEN_WEAR_EXPERIMENTAL); a run may
//   reach 300 m;
// - narrowing: under "ЦП-617" no degree 2 in a curve below 1200 m and the
//   bands 2 mm further on the sleepers of the 1520 mm gauge; under
//   "ЦДИ-436/р" on those sleepers the bands move by 1 or 2 mm by the greatest
//   speed and the degree; a run stays below 300 m.
// No passenger or freight speed: never a deviation. A value that is no
// number never passes.
//
// Run-off: the run-off (mm/m) to hundredths, plus an offset, in the run-off
// norm band of the greatest speed. Transition width: a run-off above 1 mm/m
// to tenths. Width difference: the difference to whole millimetres above a
// limit.
//
// The conditions refer to the context and the speeds they are given, which
// must outlive them; they copy nothing per frame.

#include <cstdint>

#include "baselib/interval.h"
#include "baselib/speeds.h"
#include "calclib/detectors/gaugecontext.h"
#include "calclib/geometry/overstepcondition.h"

class VCalcOptions;
class VOption;

// Two intervals that meet, cut to their common part: the larger lower and
// the smaller upper bound, each with its own flag; of equal bounds the open
// one wins (the widening's wear band).
VInterval CommonPart(const VInterval& a, const VInterval& b);

class VWidenCondition : public VOverstepCondition {
public:
    // base width: subtracted from the rounded gauge; norm width: the gauge
    // norm the table is searched by; wear: the side-wear allowance.
    VWidenCondition(const VGaugeContext& context, int64_t kind, const VSpeeds& speeds, double baseWidth,
                    double normWidth, double radius, double wear)
        : context_(context), kind_(kind), speeds_(speeds), baseWidth_(baseWidth), normWidth_(normWidth),
          radius_(radius), wear_(wear)
    {
    }
    bool Check(double value, double extent) const override;

private:
    // The band of the kind after the instruction's adjustments; false when
    // no band is left.
    bool AdjustedBand(VInterval& band) const;

    const VGaugeContext& context_;
    int64_t kind_;
    const VSpeeds& speeds_;
    double baseWidth_;
    double normWidth_;
    double radius_;
    double wear_;
};

class VNarrowCondition : public VOverstepCondition {
public:
    // base width: the rounded gauge is subtracted from it; sleepers: the
    // 1520 mm gauge on the sleepers that call for it holds at the place.
    VNarrowCondition(const VGaugeContext& context, int64_t kind, const VSpeeds& speeds, double baseWidth,
                     double normWidth, double radius, bool sleepers)
        : context_(context), kind_(kind), speeds_(speeds), baseWidth_(baseWidth), normWidth_(normWidth),
          radius_(radius), sleepers_(sleepers)
    {
    }
    bool Check(double value, double extent) const override;

private:
    const VGaugeContext& context_;
    int64_t kind_;
    const VSpeeds& speeds_;
    double baseWidth_;
    double normWidth_;
    double radius_;
    bool sleepers_;
};

// The extent is not looked at by the three below.
class VOtvodWidthCondition : public VOverstepCondition {
public:
    VOtvodWidthCondition(const VGaugeContext& context, const VSpeeds& speeds, double offset)
        : context_(context), speeds_(speeds), offset_(offset)
    {
    }
    bool Check(double value, double extent) const override;

private:
    const VGaugeContext& context_;
    const VSpeeds& speeds_;
    double offset_;
};

class VTransitionWidthCondition : public VOverstepCondition {
public:
    bool Check(double value, double extent) const override;
};

class VDiffWidthCondition : public VOverstepCondition {
public:
    static constexpr double kDefaultLimit = 5.0;

    // The open interval (limit, largest double).
    explicit VDiffWidthCondition(double limit = kDefaultLimit);
    // The default limit when wanted; else the calculation option
    // MAX_DIFF_WIDTH: "-" and the instruction's own value "ЦДИ-436/р" (the
    // option's default) keep 5 mm, any other value is read as a number (the
    // option layer throws for one that is none).
    VDiffWidthCondition(bool defaultWanted, const VCalcOptions& options);
    // The limit an option's value gives by that rule.
    static double ReadLimit(const VOption& option);

    bool Check(double value, double extent) const override;
    const VInterval& GetInterval() const { return interval_; }

private:
    VInterval interval_;
};
