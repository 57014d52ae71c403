/*
 * Finds the plan curves of a ride and has their zero lines fitted, using two frame stages that
 * each own a VCurveJudge. The judge fixes the plan threshold, the minimum angles and the minimum
 * length once. VCurveDetector collects a run of frames beyond its side's threshold; when a frame
 * breaks the run, CloseCandidate judges it, sets curveSide and marks the ends. VZeroLineCreator
 * queues frames by that curveSide and by cross level, and hands each finished queue to the
 * situation writer. Both stages release frames in the order they arrived.
 */
#include "calclib/detection/curvedetection.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <locale>
#include <numbers>
#include <sstream>

#include "baselib/debugoption.h"
#include "baselib/exception.h"
#include "baselib/log.h"
#include "baselib/mathlib.h"
#include "baselib/waycoord.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/oversteps/stagereports.h"
#include "calclib/oversteps/tracksituation.h"
#include "calclib/situation/curvehelpers.h"
#include "calclib/situation/situation.h"

// The values are read once per call, so the stages built with the result see fixed values for the
// whole ride.
VCurveTuning ResolveCurveTuning()
{
    VCurveTuning tuning;
    tuning.rangeHigh = CURVE_DETECTION_RANGE_HIGH::Instance().value;
    tuning.rangeLow = CURVE_DETECTION_RANGE_LOW::Instance().value;
    tuning.minLevel = MIN_LEVEL::Instance().value;
    return tuning;
}

namespace {

using Frame = std::shared_ptr<VMvParameter>;

void CheckFrame(const Frame& frame)
{
    if (!frame)
        throw MakeNullPointerError(__FILE__, __LINE__);
}

// The option sets are checked too, though only the situation is returned, because the VCurveJudge
// constructor dereferences calcOptions right after this call.
const VTrackSituation& Situation(const VRideContext& context)
{
    if (!context.situation || !context.detectOptions || !context.calcOptions)
        throw MakeNullPointerError(__FILE__, __LINE__);
    return *context.situation;
}

VSituationWriter& Writer(const VRideContext& context)
{
    if (!context.situationWriter)
        throw MakeNullPointerError(__FILE__, __LINE__);
    return *context.situationWriter;
}

// Example: 30 minutes is half a degree, about 0.00873 rad.
double MinutesToRadians(double minutes)
{
    return minutes / 60.0 * std::numbers::pi / 180.0;
}

double CourseChange(const VPointExtractors& points, const VRecordRing<Frame>& frames)
{
    return GetCourseChange(points, frames.size(), [&frames](std::size_t i) -> const VMvParameter& {
        return *frames[i];
    });
}

// The whole number nearest to x, halves away from zero.
double RoundAway(double x)
{
    return std::round(x);
}

}  // namespace

// ------------------------------------------------------------- VCurveJudge

VCurveJudge::VCurveJudge(const VRideContext& context, const VCurveTuning& tuning)
    : situation(Situation(context)), points(context)
{
    // A situation with speeds takes rangeHigh, else rangeLow; both default to 2 mm.
    threshold_ = situation.HasSpeeds() ? tuning.rangeHigh : tuning.rangeLow;
    const VCalcOptions& calc = *context.calcOptions;
    minAngleHigh_ = MinutesToRadians(calc.GetMinCurveAngle(true));
    minAngleLow_ = MinutesToRadians(calc.GetMinCurveAngle(false));
    minLength_ = calc.GetOption(L"MIN_CURVE_LENGTH").GetDouble();
}

bool VCurveJudge::IsHighSpeedRange(double a, double b) const
{
    // The test is strictly above 140, so a top speed of exactly 140 km/h counts as slow.
    return situation.GetMaxSpeeds(std::min(a, b), std::max(a, b)).GetMaxSpeed() > 140;
}

// ---------------------------------------------------------- VCurveDetector

VCurveDetector::VCurveDetector(const VRideContext& context, int sign, bool passportCheck, const VCurveTuning& tuning)
    : judge_(context, tuning), options_(context.detectOptions), sign_(sign < 0 ? -1 : 1), passportCheck_(passportCheck)
{
}

VCurveDetector::~VCurveDetector()
{
    ReportStageUnprocessed(L"VCurveDetector", !output_.empty() || !candidate_.empty());
}

bool VCurveDetector::InPlanRange(const VMvParameter& frame) const
{
    // Extractor 0's plan value is compared with the threshold on this detector's side: with
    // threshold 2, sign -1 needs a plan below -2 and sign +1 a plan above 2.
    const double plan = judge_.points.MakeCurveRichValue(0, frame).value;
    const double x = judge_.GetThreshold();
    return sign_ < 0 ? plan < -x : plan > x;
}

void VCurveDetector::Put(const std::shared_ptr<VMvParameter>& frame)
{
    CheckFrame(frame);
    // A frame without a number for its coordinate is no place on the track:
    // it would give the curve no length and no railway coordinate.
    const bool continues = frame->curveSide == 0 && std::isfinite(frame->absCoord) && InPlanRange(*frame);
    // The run is closed before the breaking frame is output, so the candidate's frames go out
    // ahead of it. A frame that already has a curveSide also breaks the run.
    if (!continues && !candidate_.empty())
        CloseCandidate(false);
    if (continues)
        candidate_.push_back(frame);
    else
        output_.push_back(frame);
}

void VCurveDetector::Flush()
{
    if (!candidate_.empty())
        CloseCandidate(true);
}

void VCurveDetector::CloseCandidate(bool atEnd)
{
    VMvParameter& first = *candidate_.front();
    VMvParameter& last = *candidate_.back();
    const double angle = CourseChange(judge_.points, candidate_);
    const double length = std::fabs(first.absCoord - last.absCoord);
    // Example: 500 m over 0.05 rad gives a radius of 10000 m, which fails the slow-stretch radius
    // test because it is not below kMaxRadiusLow.
    const double radius = RoundAway(std::fabs(length / angle));
    const double low = std::min(first.absCoord, last.absCoord);
    const double high = std::max(first.absCoord, last.absCoord);
    const bool passport =
        passportCheck_ && judge_.situation.HasPassportPlanBreakPoint(VInterval(low, high, true, true), sign_);
    const bool fast = judge_.IsHighSpeedRange(low, high);
    const bool richAbove = IsCurveRichAbove(judge_.points, first, last, judge_.GetThreshold());
    const double minAngle = judge_.GetMinAngle(fast);
    // A curve is found by the passport, by radius, angle and length together, or by
    // IsCurveRichAbove with only half the minimum angle.
    const bool curve = passport ||
                       (radius < (fast ? kMaxRadiusHigh : kMaxRadiusLow) && std::fabs(angle) > minAngle &&
                        length > judge_.GetMinLength()) ||
                       (richAbove && std::fabs(angle) > minAngle / 2);
    if (curve) {
        std::wostringstream text;
        text.imbue(std::locale::classic());
        text << FormatWayCoord(judge_.situation.GetRealCoord(low)) << L" - "
             << FormatWayCoord(judge_.situation.GetRealCoord(high)) << L" обнаружена кривая"
             << (richAbove ? (atEnd ? L" в конце проезда" : L" в начале проезда") : L"") << L", угол поворота: "
             << FormatDMS(VAngle(angle)) << L", длина: " << length << L", радиус: " << radius
             << L", паспорт: " << (passport ? L"да" : L"нет");
        VLogStream(VLOG_DEBUG) << text.str();
        if (!atEnd) {
            // The marker value is the angle in units of 0.0001 rad, signed for rising coordinates:
            // 0.0123 rad over a falling run gives -123. Kind 2 goes on the end with the lower
            // coordinate, kind 3 on the higher.
            const double s = last.absCoord >= first.absCoord ? 1.0 : -1.0;
            const auto value = static_cast<int64_t>(RoundAway(s * angle * 10000.0));
            const bool rising = last.absCoord > first.absCoord;
            first.AddMarker(rising ? 2 : 3, value, *options_);
            last.AddMarker(rising ? 3 : 2, value, *options_);
        }
        // The frames are signed before release, so they reach later stages with their side set.
        for (std::size_t i = 0; i < candidate_.size(); ++i)
            candidate_[i]->curveSide = sign_;
    }
    while (!candidate_.empty()) {
        output_.push_back(std::move(candidate_.front()));
        candidate_.pop_front();
    }
}

// -------------------------------------------------------- VZeroLineCreator

VZeroLineCreator::VZeroLineCreator(const VRideContext& context, const VCurveTuning& tuning)
    : judge_(context, tuning),
      writer_(Writer(context)),
      useLevel_(context.detectOptions->UseLevel()),
      usePassport_(context.detectOptions->UsePassport()),
      minLevel_(tuning.minLevel),
      firstCoord_(DBL_MAX),
      lastCoord_(DBL_MAX)
{
}

VZeroLineCreator::~VZeroLineCreator()
{
    ReportStageUnprocessed(L"VZeroLineCreator", !output_.empty() || !held_.empty());
}

void VZeroLineCreator::Put(const std::shared_ptr<VMvParameter>& frame)
{
    CheckFrame(frame);
    const VMvParameter& f = *frame;
    // The first frame's coordinate lets PrepareFit tell when a curve was cut by the start of the
    // ride.
    if (!started_) {
        firstCoord_ = f.absCoord;
        started_ = true;
    }
    // Each side's plan queue grows while frames carry its curveSide, and the first frame without
    // it closes the queue. The level queue does the same with cross level beyond 1 mm.
    for (int sign : {-1, 1}) {
        Queue& plan = plan_[Index(sign)];
        if (f.curveSide == sign)
            plan.push_back(frame);
        else
            ProcessPlan(sign);
        if (useLevel_) {
            const double v = judge_.points.MakeLevelValue(sign, f).value;
            if (sign < 0 ? v < -kLevelThreshold : v > kLevelThreshold)
                level_[Index(sign)].push_back(frame);
            else
                ProcessLevel(sign);
        }
    }
    // The new frame is held first. The front is released only once no open plan or level queue
    // spans its coordinate, so a frame still inside a stretch waits for the fit.
    held_.push_back(frame);
    while (!held_.empty() && !InAnySpan(held_.front()->absCoord)) {
        output_.push_back(std::move(held_.front()));
        held_.pop_front();
    }
}

bool VZeroLineCreator::InAnySpan(double x) const
{
    for (const auto* queues : {&plan_, &level_}) {
        for (const Queue& q : *queues) {
            if (q.empty())
                continue;
            const double a = q.front()->absCoord;
            const double b = q.back()->absCoord;
            if (x >= std::min(a, b) && x <= std::max(a, b))
                return true;
        }
    }
    return false;
}

bool VZeroLineCreator::PrepareFit(const Queue& queue, const wchar_t* what)
{
    fit_.clear();
    for (std::size_t i = 0; i < queue.size(); ++i)
        fit_.push_back(queue[i]);
    bool cut = false;
    // lastCoord_ stays DBL_MAX until Flush, so only the end of the data can count a curve as cut
    // at the end.
    if (queue.front()->absCoord == firstCoord_) {
        VLogStream(VLOG_DEBUG) << L"Обрезанная кривая в начале проезда (" << what << L")";
        PrependMirroredFrames(fit_);
        cut = true;
    }
    if (queue.back()->absCoord == lastCoord_) {
        VLogStream(VLOG_DEBUG) << L"Обрезанная кривая в конце проезда (" << what << L")";
        AppendMirroredFrames(fit_);
        cut = true;
    }
    return cut;
}

void VZeroLineCreator::ProcessPlan(int sign)
{
    Queue& q = plan_[Index(sign)];
    // A lone frame is no curve: kept, it would join the next curve of its
    // side however far away and hold every frame in between.
    if (q.size() < 2) {
        q.clear();
        return;
    }
    const double angle = CourseChange(judge_.points, q);
    const double length = std::fabs(q.front()->absCoord - q.back()->absCoord);
    // While frames are held, the speed test covers all of them, from the oldest held to the
    // newest, which can reach beyond this queue.
    const bool fast = held_.empty() ? judge_.IsHighSpeedRange(q.front()->absCoord, q.back()->absCoord)
                                    : judge_.IsHighSpeedRange(held_.front()->absCoord, held_.back()->absCoord);
    const double halfAngle = judge_.GetMinAngle(fast) / 2;
    const bool turns = std::fabs(angle) > halfAngle;
    const bool fitted = (turns && length > judge_.GetMinLength()) ||
                        (turns && IsCurveRichAbove(judge_.points, *q.front(), *q.back(), judge_.GetThreshold()));
    if (fitted) {
        const bool cut = PrepareFit(q, L"план");
        // A curve completed by mirroring is fitted without the passport.
        writer_.BuildCurvePlanZeroLine(fit_, sign, usePassport_ && !cut);
        fit_.clear();
    }
    q.clear();
}

void VZeroLineCreator::ProcessLevel(int sign)
{
    Queue& q = level_[Index(sign)];
    if (q.size() < 2) {
        q.clear();
        return;
    }
    std::size_t inCurve = 0;
    for (std::size_t i = 0; i < q.size(); ++i)
        inCurve += q[i]->curveSide == sign ? 1 : 0;
    // More than 50 frames must lie in a plan curve of this side, so 51 is the least that passes.
    if (inCurve > kMinLevelCurveFrames) {
        // Frames with a level of at least minLevel_ vote by sign: 30 positive and 10 negative sum
        // to 20, which fits only the +1 queue; a tie fits neither side.
        int sum = 0;
        for (std::size_t i = 0; i < q.size(); ++i) {
            const double d = judge_.points.MakeLevelOverstepPoint(0, *q[i]).value;
            if (std::fabs(d) >= minLevel_)
                sum += d > 0 ? 1 : d < 0 ? -1 : 0;
        }
        if ((sum > 0 ? 1 : sum < 0 ? -1 : 0) == sign) {
            // The level fit is always asked to use the passport, whether the stretch was cut or
            // not.
            PrepareFit(q, L"уровень");
            writer_.BuildCurveLevelZeroLine(fit_, sign, true);
            fit_.clear();
        }
    }
    q.clear();
}

void VZeroLineCreator::Flush()
{
    // This is set before the queues close, so a stretch ending at the last held frame counts as
    // cut by the end of the ride; with nothing held it stays DBL_MAX.
    if (!held_.empty())
        lastCoord_ = held_.back()->absCoord;
    ProcessPlan(1);
    ProcessPlan(-1);
    if (useLevel_) {
        ProcessLevel(1);
        ProcessLevel(-1);
    }
    while (!held_.empty()) {
        output_.push_back(std::move(held_.front()));
        held_.pop_front();
    }
}
