/*
 * Turns each frame's gauge into deviation records through one of four detectors that share a base:
 * a frame yields a point, each ready point of the detector's window stage goes to the run finder
 * with a condition, and each finished run the detector's test accepts is pushed to the output
 * queue. The run-off detectors feed the finder through one or two window stages, while the
 * width-difference detector feeds it directly. A run still open at the end is closed by Finish or
 * Flush, which must flush the finder before collecting runs.
 */
#include "calclib/detectors/gaugerunoff.h"

#include <cmath>
#include <stdexcept>

#include "calclib/detectors/gaugerecords.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/oversteps/tracksituation.h"

VGaugeSlopeDetectorBase::VGaugeSlopeDetectorBase(const wchar_t* name, const VGaugeContext& context)
    : name_(name), context_(context), extractors_(context.ride)
{
    // Checked on the copied context, so every later use of context_.situation can dereference it
    // without a test.
    if (!context_.options || !context_.situation)
        throw std::invalid_argument("Null pointer");
}

VGaugeSlopeDetectorBase::~VGaugeSlopeDetectorBase()
{
    ReportUnprocessed(name_);
}

// A frame with a non-finite coordinate is refused so that it never reaches a window or the finder.
// A non-finite gauge is still passed on, marked corrupt, so that the run's validity test can see
// it.
bool VGaugeSlopeDetectorBase::TakeGaugePoint(const VMvParameter& frame, VPoint& point) const
{
    point = extractors_.MakeWidthPointBySource(VSideSelector(0), frame);
    if (!std::isfinite(point.coord))
        return false;
    if (!std::isfinite(point.value))
        point.corrupt = true;
    return true;
}

// ------------------------------------------------------------------ run-off

VOtvodWidthOverstepDetector::VOtvodWidthOverstepDetector(const VGaugeContext& context, double base)
    : VGaugeSlopeDetectorBase(L"VOtvodWidthOverstepDetector", context), otvod_(base)
{
}

void VOtvodWidthOverstepDetector::TakeRuns()
{
    // The comparison below is strict. Under "ЦДИ-436/р" a 2.0 m run is dropped and a 2.1 m run is
    // kept; otherwise any run longer than 0 is kept.
    const double minLength = context_.IsCdi436() ? 2.0 : 0.0;
    VGaugeSlopeDetectorBase::TakeRuns(
        [&](const VExcess& run) { return run.GetLength() > minLength && run.IsValid(); }, &MakeOtvodWidthOverstep);
}

void VOtvodWidthOverstepDetector::Put(const std::shared_ptr<VMvParameter>& frame)
{
    VPoint p;
    if (!TakeGaugePoint(*frame, p))
        return;
    otvod_.Put(p);
    const VTrackSituation& s = *context_.situation;
    // Drains every point the run-off stage has ready and collects runs after each one, so a run
    // the finder closes is queued at once. The point is used before Pop because q refers into the
    // stage's queue.
    while (otvod_.Ready()) {
        const VPoint& q = otvod_.Front();
        finder_.Put(q, VOtvodWidthCondition(context_, s.GetSpeeds(q.coord), 0));
        TakeRuns();
        otvod_.Pop();
    }
}

void VOtvodWidthOverstepDetector::Finish()
{
    // Flush comes first so that the run still open is closed before TakeRuns collects it.
    finder_.Flush();
    TakeRuns();
}

// The minimum stage gets bases of 2 under "ЦДИ-436/р" and 0 otherwise. The run-off stage always
// uses 2.
VOtvodWidthOverstepDetector436::VOtvodWidthOverstepDetector436(const VGaugeContext& context)
    : VGaugeSlopeDetectorBase(L"VOtvodWidthOverstepDetector436", context),
      minimum_(context.IsCdi436() ? 2 : 0, context.IsCdi436() ? 2 : 0),
      otvod_(2, 2)
{
}

void VOtvodWidthOverstepDetector436::TakeRuns()
{
    const VTrackSituation& s = *context_.situation;
    VGaugeSlopeDetectorBase::TakeRuns(
        [&](const VExcess& run) {
            // Beyond validity and a positive length, a run is kept only when its whole range lies
            // outside a switch's frog zone.
            return run.GetLength() > 0 && run.IsValid() && s.IsOutsideFrogZone(run.GetRange());
        },
        &MakeOtvodWidthOverstep);
}

void VOtvodWidthOverstepDetector436::Put(const std::shared_ptr<VMvParameter>& frame)
{
    VPoint p;
    if (!TakeGaugePoint(*frame, p))
        return;
    otvod_.Put(p);
    // The run-off values ready in otvod_ go on into the minimum stage, and only its results are
    // tested.
    MoveReady<VPoint>(otvod_, minimum_);
    const VTrackSituation& s = *context_.situation;
    while (minimum_.Ready()) {
        const VPoint& q = minimum_.Front();
        // The run-off, made 0.5 mm/m steeper, against the norm.
        finder_.Put(q, VOtvodWidthCondition(context_, s.GetSpeeds(q.coord), 0.5));
        TakeRuns();
        minimum_.Pop();
    }
}

void VOtvodWidthOverstepDetector436::Finish()
{
    finder_.Flush();
    TakeRuns();
}

// --------------------------------------------------------- transition width

VTransitionWidthOverstepDetector::VTransitionWidthOverstepDetector(const VGaugeContext& context)
    : VGaugeSlopeDetectorBase(L"VTransitionWidthOverstepDetector", context), slope_(25)
{
}

void VTransitionWidthOverstepDetector::TakeRuns()
{
    const VTrackSituation& s = *context_.situation;
    VGaugeSlopeDetectorBase::TakeRuns(
        [&](const VExcess& run) {
            // A run must have kind 4 at its middle, be valid and be longer than 5 m. Exactly 5 m
            // is rejected.
            return s.GetNormWidthElementKind(run.GetMiddle()) == 4 && run.IsValid() && run.GetLength() > 5;
        },
        &MakeTransitionWidthOverstep);
}

void VTransitionWidthOverstepDetector::Put(const std::shared_ptr<VMvParameter>& frame)
{
    VPoint p;
    if (!TakeGaugePoint(*frame, p))
        return;
    slope_.Put(p);
    // The condition carries no per-point data, so one value serves every point drained in this
    // call.
    const VTransitionWidthCondition condition;
    while (slope_.Ready()) {
        finder_.Put(slope_.Front(), condition);
        TakeRuns();
        slope_.Pop();
    }
}

void VTransitionWidthOverstepDetector::Flush()
{
    finder_.Flush();
    TakeRuns();
}

// --------------------------------------------------------- width difference

VDiffWidthOverstepDetector::VDiffWidthOverstepDetector(const VGaugeContext& context)
    : VGaugeSlopeDetectorBase(L"VDiffWidthOverstepDetector", context), condition_(VDiffWidthCondition::kDefaultLimit)
{
}

void VDiffWidthOverstepDetector::TakeRuns()
{
    VGaugeSlopeDetectorBase::TakeRuns([](const VExcess& run) { return run.GetLength() > 5; }, &MakeDiffWidthOverstep);
}

void VDiffWidthOverstepDetector::Put(const std::shared_ptr<VMvParameter>& frame)
{
    // Unlike the run-off detectors, a non-finite value is not marked corrupt here, and the
    // accepting test below does not check validity.
    const VPoint p = extractors_.MakeDiffWidthPoint(VSideSelector(0), *frame);
    if (!std::isfinite(p.coord))
        return;
    // The zero line's radius carries the curve's direction in its sign.
    if (std::fabs(context_.situation->GetZeroLineRadius(p.coord)) < 650)
        finder_.Put(p, condition_);
    TakeRuns();
}

void VDiffWidthOverstepDetector::Flush()
{
    finder_.Flush();
    TakeRuns();
}
