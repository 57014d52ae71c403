/*
 * Implements the profile stages. VProfileCalculator integrates gradients into each frame's profile
 * slot and holds one frame back, so that its successor can build on its uncorrected value.
 * VProfileOverstepDetector splits profile points into half-waves by sign, tracks an open run and
 * the best finished run for each degree, and emits at most one record per half-wave. The two
 * makers turn a run into a type 90 or a type 10081 record at the situation's speeds.
 */
#include "calclib/detectors/profile.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "calclib/detectors/runrecord.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/hashname.h"
#include "calclib/oversteps/tracksituation.h"

namespace {

double ProfileRounded(double x)
{
    // Halves round upward, not away from zero: -60.5 gives -60, so |value| is 60 and fails degree
    // 2 (v > 60), while 60.5 gives 61 and passes.
    return std::floor(x + 0.5);
}

bool InBand(const VSpeed& s, int lo, int hi)
{
    return s.IsSet() && s.GetValue() >= lo && s.GetValue() <= hi;
}

bool IsFiniteValue(double x)
{
    // x - x is 0 for a finite x but NaN for NaN and for either infinity, so all three are
    // rejected.
    return x - x == 0;
}

VFloatSlot& ProfileSlot(VMvParameter& frame)
{
    return frame.computed[VMvParameter::kProfile];
}

}  // namespace

bool VJaggyProfileCondition::Check(double value, double) const
{
    // Example: a largest speed of 120 is in the high band; -55.4 rounds to -55, so v = 55 and
    // degrees 2 and 1 hold, while the default branch needs the 61-100 band and fails.
    const double v = std::fabs(ProfileRounded(value));
    const bool mid = InBand(top_, 61, 100);
    const bool high = InBand(top_, 101, 250);
    switch (degree_) {
    case 2:
        return (mid && v > 60) || (high && v > 50);
    case 1:
        return (mid && v > 50) || (high && v > 40);
    default:
        return mid && v > 40;
    }
}

bool IsJaggyProfileDegree2(const VBasicOverstep& overstep)
{
    return overstep.IsType(90) &&
           VJaggyProfileCondition(2, overstep.GetPrkSpeeds()).Check(overstep.GetValue(), overstep.GetLength());
}

VEquivalentConicityCondition::VEquivalentConicityCondition(const VCalcOptions& options)
    : threshold_(options.GetOptionByHash(HashName(L"EQUIVALENT_CONICITY_THRESHOLD")).GetDouble())
{
}

bool VEquivalentConicityCondition::Check(double value, double) const
{
    // |-0.234| gives floor(23.4 + 0.5) / 100 = 0.23; an infinite value fails the upper bound and a
    // NaN fails the lower one.
    const double x = std::floor(std::fabs(value) * 100 + 0.5) / 100;
    return x > threshold_ && x < DBL_MAX;
}

VProfileCalculator::~VProfileCalculator()
{
    ReportUnprocessed(L"VProfileCalculator");
}

void VProfileCalculator::Put(const VFramePtr& frame)
{
    VFloatSlot& profile = ProfileSlot(*frame);
    if (!started_) {
        started_ = true;
        profile.value = 0;
        profile.corrupt = profile.corruptIn = false;
    }
    if (held_) {
        VMvParameter& q = *held_;
        const VFloatSlot& previous = ProfileSlot(q);
        const bool corrupt = frame->gradient.corrupt || q.gradient.corrupt;
        // The gradient sum over 2000 is the mean over 1000. Gradients 2 and 4 give tan(0.003) ≈
        // 0.003, and coordinates 0.25 apart give 25 after the ×100, so the step is about 0.075.
        const double step = std::tan((double(frame->gradient.value) + q.gradient.value) / 2000) *
                            (std::fabs(frame->correctedAbsCoord - q.correctedAbsCoord) * 100);
        const bool usable = !corrupt && IsFiniteValue(step) && IsFiniteValue(previous.value + step);
        profile.value = static_cast<float>(usable ? previous.value + step : previous.value);
        // A finite double can still overflow when it is narrowed to float; in that case the
        // predecessor's value is kept.
        if (!IsFiniteValue(profile.value))
            profile.value = previous.value;
        profile.corrupt = profile.corruptIn = corrupt || !usable;
        // The held frame is lowered only after the new frame has added its step to the uncorrected
        // value; lowering it first would carry each half level into every later profile. A cross
        // level of 20 lowers it by 1.
        if (lowerRail_) {
            VFloatSlot& own = ProfileSlot(q);
            const double lowered = own.value - std::fabs(q.level.value * 0.5) / 10;
            if (IsFiniteValue(lowered) && IsFiniteValue(static_cast<float>(lowered)))
                own.value = static_cast<float>(lowered);
            else
                own.corrupt = own.corruptIn = true;
            if (q.level.corrupt)
                own.corrupt = own.corruptIn = true;
        }
        output_.push_back(std::move(held_));
    }
    held_ = frame;
}

void VProfileCalculator::Flush()
{
    if (held_)
        output_.push_back(std::move(held_));
    held_.reset();
}

VProfileOverstepDetector::VProfileOverstepDetector(const VExtraContext& context) : context_(context) {}

VProfileOverstepDetector::~VProfileOverstepDetector()
{
    ReportUnprocessed(L"VProfileOverstepDetector");
}

void VProfileOverstepDetector::Put(const VFramePtr& frame)
{
    PutPoint(context_.points->MakeProfilePoint(0, *frame));
}

void VProfileOverstepDetector::PutPoint(const VPoint& input)
{
    if (!IsUsablePointCoord(input.coord))
        return;
    const VPoint point = MarkNonFinite(input);
    // A value that is no number keeps the sign of the half-wave.
    const bool positive = point.value == point.value ? point.value >= 0 : (count_ == 0 || positive_);
    // Passing false drops any run still open at a sign change without judging it; only Flush
    // passes true.
    if (count_ > 0 && positive != positive_)
        EndHalfWave(false);
    positive_ = positive;
    if (count_ == 0)
        first_ = point;
    last_ = point;
    ++count_;
    const VSpeeds& speeds = context_.situation->GetSpeeds(point.coord);
    // Each degree has its own run. At speeds 61-100 a point of 65 extends all three runs, and each
    // run is judged at the first point that fails its own degree.
    for (int degree = 0; degree < 3; ++degree) {
        if (VJaggyProfileCondition(degree, speeds).Check(point.value, 0)) {
            open_[degree].push_back(point);
        } else if (!open_[degree].empty()) {
            Consider(degree);
        }
    }
}

void VProfileOverstepDetector::Flush()
{
    if (count_ > 0)
        EndHalfWave(true);
}

size_t VProfileOverstepDetector::GetHeldPoints() const
{
    size_t n = 0;
    for (int d = 0; d < 3; ++d)
        n += open_[d].size() + best_[d].size();
    return n;
}

void VProfileOverstepDetector::Consider(int degree)
{
    std::deque<VPoint>& run = open_[degree];
    // One flagged point spoils the run. The 5 m test uses raw coordinates, so a run from 100.3 to
    // 105.2 (4.9) fails even though its rounded ends are 5 apart.
    const bool valid = std::all_of(run.begin(), run.end(), [](const VPoint& p) { return p.IsValid(); });
    if (valid && std::fabs(run.back().coord - run.front().coord) >= 5) {
        double most = 0;
        for (const VPoint& p : run)
            most = std::max(most, std::fabs(p.value));
        // Only a strictly larger run replaces the best, so the earlier of two equal runs stays.
        // The swap leaves the old best in run, which the clear below discards.
        if (best_[degree].empty() || most > bestAbs_[degree]) {
            best_[degree].swap(run);
            bestAbs_[degree] = most;
        }
    }
    run.clear();
}

void VProfileOverstepDetector::EndHalfWave(bool closeOpen)
{
    for (int degree = 0; degree < 3; ++degree) {
        if (closeOpen && !open_[degree].empty())
            Consider(degree);
        open_[degree].clear();
    }
    int chosen = -1;
    for (int degree = 0; degree < 3; ++degree)
        if (!best_[degree].empty() && (chosen < 0 || bestAbs_[degree] > bestAbs_[chosen]))
            chosen = degree;
    if (chosen >= 0) {
        const VExcess run(std::move(best_[chosen]));
        output_.push_back(MakeProfileOverstep(run, first_, last_, context_));
    }
    for (int degree = 0; degree < 3; ++degree) {
        best_[degree].clear();
        bestAbs_[degree] = 0;
    }
    count_ = 0;
}

std::shared_ptr<VProfileOverstep> MakeProfileOverstep(const VExcess& run, const VPoint& first, const VPoint& last,
                                                      const VExtraContext& context)
{
    const VTrackSituation& situation = *context.situation;
    VOverstepData d;
    FillFromRun(d, run);
    d.begin = first.coord;
    d.end = last.coord;
    d.startDpp = first.counter;
    d.startLatitude = first.latitude;
    d.startLongitude = first.longitude;
    d.startAltitude = first.altitude;
    d.endDpp = last.counter;
    d.endLatitude = last.latitude;
    d.endLongitude = last.longitude;
    d.endAltitude = last.altitude;
    d.coord = run.GetMiddlePoint().coord;
    const double x = ProfileRounded(d.coord);
    d.wayCoord = situation.GetRealCoord(x);
    // Ties go to minValue: max 62.3 and min -62.3 take -62.3, which rounds to -62, giving a value
    // of 62.
    const double v = std::fabs(d.maxValue) > std::fabs(d.minValue) ? d.maxValue : d.minValue;
    d.value = std::fabs(ProfileRounded(v));
    // This is the whole half-wave's length, rounded up: begin 100.2 and end 107.9 give 7.7,
    // recorded as 8.
    d.length = std::ceil(std::fabs(d.begin - d.end));
    d.type = 90;
    d.prkSpeeds = situation.GetSpeeds(x);
    d.restrictedSpeeds = d.prkSpeeds;
    TakeRide(d, context.ride);
    auto record = std::make_shared<VProfileOverstep>(std::move(d));
    record->SetSituation(situation);
    // Exactly one of "П", "В" or the near-limit flag is set, each judged on the record's rounded
    // value.
    if (VJaggyProfileCondition(2, record->GetPrkSpeeds()).Check(record->GetValue(), record->GetLength()))
        record->AddComment(L"П");
    else if (VJaggyProfileCondition(1, record->GetPrkSpeeds()).Check(record->GetValue(), record->GetLength()))
        record->AddComment(L"В");
    else
        record->SetCloseToLimit(true);
    if (context.IsCdi436() && record->GetObjectKind() != 0)
        record->AddComment(L"дз");
    return record;
}

std::shared_ptr<VEquivalentConicityOverstep> MakeEquivalentConicityOverstep(const VExcess& run,
                                                                            const VExtraContext& context)
{
    const VTrackSituation& situation = *context.situation;
    VOverstepData d;
    FillFromRun(d, run);
    d.coord = run.GetMaxPointCoordinate();
    d.wayCoord = situation.GetRealCoord(d.coord);
    d.value = std::floor(std::max(std::fabs(d.maxValue), std::fabs(d.minValue)) * 100 + 0.5) / 100;
    // A run shorter than half a metre rounds to 0 and is recorded as 1.
    d.length = std::max(ProfileRounded(std::fabs(d.end - d.begin)), 1.0);
    d.type = 10081;
    const double x = ProfileRounded(d.coord);
    d.prkSpeeds = situation.GetSpeeds(x);
    d.restrictedSpeeds = d.prkSpeeds;
    d.moveDirection = situation.GetMoveDirection();
    d.carOrientation = situation.GetCarOrientation();
    // No situation texts, but the kilometre stage files the record with the
    // kilometre it lies on.
    d.kmDivisionIndex = static_cast<int64_t>(situation.GetKmDivisionIndex(x));
    d.norm = VEquivalentConicityCondition(*context.calcOptions).GetThreshold();
    TakeRide(d, context.ride);
    return std::make_shared<VEquivalentConicityOverstep>(std::move(d));
}
