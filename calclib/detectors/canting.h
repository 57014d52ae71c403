#pragma once

// Rail canting (the inward tilt of a rail) and the tilt of its rolling
// surface (НПК), each per rail, against their tolerance: a value above
// 100/11, or below 100/31 where the cross level is above 85 mm and the rail
// is not the outer rail of the curve, else below 100/61 (100/n: a tilt of 1
// in n in the units of the canting and NPK channels).
//
// The detectors of one rail gather the runs out of tolerance. A run without
// a flagged point longer than 4 m (canting) or 1 m (NPK) becomes a record,
// unless a switch lies on it: then, with the tuning switch
// ENABLE_CONTROL_CANTING on, its points join the control collection, and
// once that holds more than 500 points their median (a running P-square
// estimate) gives one control record (КПод, КНПК) and the collection starts
// afresh. The collection keeps only the estimate, its ends and its count,
// and nothing at all while the switch is off. Flush closes the open run;
// Finish does nothing.
//
// A frame whose coordinate is no usable number is skipped; a value that is
// no finite number counts as corrupt. Destroyed with deviations in its
// output, a detector writes "<name>: Необработанные данные..." to the log.
//
// The tests of the control sections (mean and spread against the known
// value) are those of calclib/oversteps/controlconditions.h.

#include <cstdint>
#include <memory>

#include "baselib/quantile.h"
#include "calclib/detection/stagequeue.h"
#include "calclib/detectors/extracontext.h"
#include "calclib/detectors/wavedetector.h"
#include "calclib/geometry/excessfinder.h"
#include "calclib/oversteps/controlconditions.h"
#include "calclib/oversteps/overstep_classes.h"

// The tolerance test of canting and NPK values at a cross level (mm), on
// the outer rail of the curve or not.
class VCantingCondition : public VOverstepCondition {
public:
    VCantingCondition(double crossLevel, bool curveSide) : crossLevel_(crossLevel), curveSide_(curveSide) {}
    bool Check(double value, double extent) const override;
    // Only a value between the two lower limits gets a verdict that the
    // cross level and the curve side decide; any other value gets the same
    // verdict everywhere, so its place need not be looked up.
    static bool DependsOnPlace(double value);

private:
    double crossLevel_;
    bool curveSide_;
};

// The common body of the two detectors.
class VCantingFamilyDetector : public VRingQueuedProcessor<VFramePtr, VOverstepPtr> {
public:
    VCantingFamilyDetector(const VCantingFamilyDetector&) = delete;
    VCantingFamilyDetector& operator=(const VCantingFamilyDetector&) = delete;
    ~VCantingFamilyDetector() override;

    void Put(const VFramePtr& frame) override;
    void Flush() override;

    int32_t GetSide() const { return side_; }
    // The points the control collection holds now.
    uint64_t GetControlCount() const { return control_.count; }

protected:
    VCantingFamilyDetector(bool npk, int32_t side, const VExtraContext& context);

private:
    void Core();
    void Collect(const VExcess& run);

    bool npk_;
    int32_t side_;
    VExtraContext context_;
    VFindExcess finder_;
    struct Control {
        VQuantileEstimator median;
        uint64_t count = 0;
        double first = 0;
        double last = 0;
    };
    Control control_;
};

class VCantingOverstepDetector : public VCantingFamilyDetector {
public:
    VCantingOverstepDetector(int32_t side, const VExtraContext& context) : VCantingFamilyDetector(false, side, context)
    {
    }
};

class VNPKOverstepDetector : public VCantingFamilyDetector {
public:
    VNPKOverstepDetector(int32_t side, const VExtraContext& context) : VCantingFamilyDetector(true, side, context) {}
};

// The canting record of a run (never empty) on the rail of the side: at the
// middle point; the largest value (above 100/11) or else the smallest,
// rounded to hundredths; the mean of the run, the cross level at the
// record, the tolerance shown (100/12, else 100/60 above 85 mm, else
// 100/30); the type by side, cross level and curve side; doubtful and
// excluded; marks "дз" (under "ЦДИ-436/р" where an object is described) and
// ">85 мм" (above 85 mm off the outer rail).
std::shared_ptr<VCantingOverstep> MakeCantingOverstep(const VExcess& run, int32_t side, const VExtraContext& context);
// The NPK record: the same place, value, tolerance and type rule with the
// NPK codes, the mark "H>85" above 85 mm on either rail; neither doubtful
// nor marked "дз".
std::shared_ptr<VNPKOverstep> MakeNPKOverstep(const VExcess& run, int32_t side, const VExtraContext& context);
// The control record of the points collected at switches from begin to
// end with their median: at the larger end less 1 m, the median rounded to
// a whole number / 100 as its value, the side, no speeds and no facts of the
// situation; КПод (10001 left, 10002 right) or КНПК (10003, 10004).
VOverstepPtr MakeControlCantingOverstep(bool npk, int32_t side, double begin, double end, double median,
                                        const VExtraContext& context);
