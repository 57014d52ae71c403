#pragma once

// Rail gaps: a gap too wide for the permitted speed (VZazorOverstepDetector,
// records with a restriction searched on the gap condition), series of
// closed gaps in the cold that warn of buckling (VZeroZazorOverstepDetector)
// and the express assessment of wide gaps (VZazorExpressDetector, records
// that stop the train). Each detector reads one rail (side -1 left, 1 right)
// through the gap point of its frames, with the gap source of the ride.
//
// VZazorOverstepDetector: a gap above 0 with no flag set is judged by
// VZazorCondition at the speeds, the bolt-hole diameter and the nearness of
// a switch point (within SWITCH_X_TOLERANCE) at it.
//
// VZeroZazorOverstepDetector: a closed gap (exactly 0, not corrupt, at a
// rail temperature below 50 °C) joins the series while it lies within 26 m
// of the series' last one. A gap above 0, or a frame more than 26 m past
// the series' last gap, ends the series: it is a deviation when two of its
// neighbours lie more than 24 m apart, or when it holds four gaps or more.
// Flush does nothing (a series may run across a kilometre); Finish judges
// the series still open, so the end of the ride loses none. The series is
// kept as its ends, its count and whether a wide step was seen, so a ride of
// closed gaps holds no more than that.
//
// VZazorExpressDetector: a gap above EXPRESS_ZAZOR_THRESHOLD, whatever its
// corrupt flag, makes a record; a value that is no finite number is no gap.
//
// A frame whose coordinate is no usable number is skipped. Destroyed with
// deviations in its output, a detector writes "<name>: Необработанные
// данные..." to the log.

#include <cstdint>
#include <memory>

#include "baselib/point.h"
#include "baselib/speeds.h"
#include "calclib/detection/stagequeue.h"
#include "calclib/detectors/extracontext.h"
#include "calclib/detectors/wavedetector.h"
#include "calclib/geometry/overstepcondition.h"
#include "calclib/oversteps/overstep_classes.h"

// A gap g (mm) too wide at the speeds: never without a passenger or
// freight speed; g judged 2 mm smaller at a 40 mm bolt hole; V the largest
// speed. Outside restriction mode, with lo 20 and mid 24 near a switch
// point, else 24 and 26: lo < g <= mid needs V > 100, mid < g <= 30 needs
// V > 60. In both modes 30 < g <= 35 needs V > 15 near a switch point and
// V > 40 elsewhere with ENABLE_1291, else V > 25; g above 35 (up to the
// largest double) always holds. The first band holding g decides.
class VZazorCondition : public VOverstepCondition {
public:
    VZazorCondition(const VSpeeds& speeds, double holeDiameter, bool restrictionMode, bool nearSwitchPoint,
                    bool enable1291);
    bool Check(double value, double extent) const override;

private:
    VSpeeds speeds_;
    double holeDiameter_;
    bool restrictionMode_;
    bool nearSwitchPoint_;
    bool enable1291_;
};

class VZazorOverstepDetector : public VRingQueuedProcessor<VFramePtr, VOverstepPtr> {
public:
    VZazorOverstepDetector(int32_t side, const VExtraContext& context);
    VZazorOverstepDetector(const VZazorOverstepDetector&) = delete;
    VZazorOverstepDetector& operator=(const VZazorOverstepDetector&) = delete;
    ~VZazorOverstepDetector() override;

    void Put(const VFramePtr& frame) override;

private:
    int32_t side_;
    VExtraContext context_;
};

class VZeroZazorOverstepDetector : public VRingQueuedProcessor<VFramePtr, VOverstepPtr> {
public:
    VZeroZazorOverstepDetector(int32_t side, const VExtraContext& context);
    VZeroZazorOverstepDetector(const VZeroZazorOverstepDetector&) = delete;
    VZeroZazorOverstepDetector& operator=(const VZeroZazorOverstepDetector&) = delete;
    ~VZeroZazorOverstepDetector() override;

    void Put(const VFramePtr& frame) override;
    void Finish() override;

    // The closed gaps the series holds now.
    int64_t GetSeriesCount() const { return count_; }

private:
    void Judge(double temperature);

    int32_t side_;
    VExtraContext context_;
    double first_ = 0;
    double last_ = 0;
    int64_t count_ = 0;
    bool wideStep_ = false;
    double lastTemperature_ = -1;
};

class VZazorExpressDetector : public VRingQueuedProcessor<VFramePtr, VOverstepPtr> {
public:
    VZazorExpressDetector(int32_t side, const VExtraContext& context);
    VZazorExpressDetector(const VZazorExpressDetector&) = delete;
    VZazorExpressDetector& operator=(const VZazorExpressDetector&) = delete;
    ~VZazorExpressDetector() override;

    void Put(const VFramePtr& frame) override;

private:
    int32_t side_;
    VExtraContext context_;
    double threshold_;
};

// The gap record of the point, the rail temperature t and the side: the
// rounded gap as its value; the speeds, temporary speeds and bolt-hole
// diameter at its rounded coordinate; the gap limit of the speeds as the
// norm; the restriction searched in 5 km/h steps on the gap condition in
// restriction mode ("?" when it restricts nothing); the marks of the
// temperature ("%0.0f°C", when the side's temperature channel is on), the
// 40 mm hole ("[40мм]"), a described object under "ЦДИ-436/р" ("дз") and a
// near switch point ("стр.к").
std::shared_ptr<VZazorOverstep> MakeZazorOverstep(const VPoint& gap, double temperature, int32_t side,
                                                  const VExtraContext& context);
// The record of a series of n closed gaps from a to b: at the middle, its
// length rounded up, no restriction, the temperature and "дз" marks.
std::shared_ptr<VZeroZazorOverstep> MakeZeroZazorOverstep(double a, double b, double n, double temperature,
                                                          int32_t side, const VExtraContext& context);
// The express gap record: ends corrected when the coordinate correction has
// bindings (else "неточная координата"), the rounded gap, a restriction to 0
// for passenger, freight and empty trains; no facts of the situation.
std::shared_ptr<VZazorExpress> MakeZazorExpress(const VPoint& gap, int32_t side, const VExtraContext& context);
