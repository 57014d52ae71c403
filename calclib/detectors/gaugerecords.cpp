/*
 * Builds the gauge-family records from a run of points and the track situation. A builder local to
 * this file copies the run's ends, middle point and value range into record data. Each maker then
 * sets the type, value, extent, speeds, comments and exclusions on that data. The widening and
 * narrowing calculations also run again on records that already exist, keeping their degree and
 * comments. The W10 count checks each point of a stored run again against the degree-3 and
 * degree-4 conditions at other speeds.
 */
#include "calclib/detectors/gaugerecords.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

#include "baselib/mathlib.h"
#include "calclib/detection/speedstepdown.h"
#include "calclib/detectors/gaugeconditions.h"
#include "calclib/detectors/waverecord.h"
#include "calclib/norms/narrownormtable.h"
#include "calclib/norms/widennormtable.h"
#include "calclib/oversteps/tracksituation.h"

namespace {

// Both the switch exclusion and the expansion-device exclusion use this reason.
const std::wstring kSwitchReason = L"Стрелка или уравнительный прибор";

// The point nearest the middle of the run's ends; the earliest of equals.
const VPoint& MiddlePointOf(const std::deque<VPoint>& run)
{
    // The middle is taken by coordinate, not by index, and the run must not be empty. For points
    // at 0, 1, 3 and 4 the middle is 2; the points at 1 and 3 are equally near, and the strict
    // comparison keeps the one at 1.
    const double middle = (run.front().coord + run.back().coord) / 2;
    const VPoint* best = &run.front();
    for (const VPoint& p : run)
        if (std::fabs(p.coord - middle) < std::fabs(best->coord - middle))
            best = &p;
    return *best;
}

// Round(|x|), at least 1.
double WholeExtent(double length)
{
    // For example, -0.4 gives floor(0.9) = 0, which is raised to 1, and 2.5 gives floor(3.0) = 3.
    return std::max(1.0, std::floor(std::fabs(length) + 0.5));
}

// A record under construction, open to the makers of this file.
class VGaugeRecordBuilder : public VBasicOverstep {
public:
    // The fields of the run: ends, counters and positions of the first,
    // middle and last point, the middle point's coordinate, the largest and
    // smallest value; the ride's options.
    VGaugeRecordBuilder(const std::deque<VPoint>& run, const VGaugeContext& context)
    {
        const VPoint& first = run.front();
        const VPoint& last = run.back();
        const VPoint& middle = MiddlePointOf(run);
        VOverstepData& d = data_;
        d.options = context.options;
        d.begin = first.coord;
        d.end = last.coord;
        d.coord = middle.coord;
        d.dpp = middle.counter;
        d.startDpp = first.counter;
        d.endDpp = last.counter;
        d.pprFrameCode = middle.pprFrameCode;
        d.pprFileCode = middle.pprFileCode;
        d.latitude = middle.latitude;
        d.longitude = middle.longitude;
        d.altitude = middle.altitude;
        d.time = middle.time;
        d.startLatitude = first.latitude;
        d.startLongitude = first.longitude;
        d.startAltitude = first.altitude;
        d.endLatitude = last.latitude;
        d.endLongitude = last.longitude;
        d.endAltitude = last.altitude;
        // The value range is seeded from the front point, so a one-point run has the same largest
        // and smallest value.
        d.maxValue = run.front().value;
        d.minValue = run.front().value;
        for (const VPoint& p : run) {
            d.maxValue = std::max(d.maxValue, p.value);
            d.minValue = std::min(d.minValue, p.value);
        }
    }

    VOverstepData& Data() { return data_; }
    VSpeeds& Restriction() { return data_.restrictedSpeeds; }
    // A widening or narrowing computed again: the type, the degree, the
    // comments, prefixes and exclusion of the record as it was; the extent
    // of the run.
    void ContinueFrom(const VOverstepData& earlier)
    {
        // These fields come from the record being recomputed, so a join or second calculation
        // keeps its identity. The extent, by contrast, comes from the new ends.
        data_.type = earlier.type;
        data_.degree = earlier.degree;
        data_.comments = earlier.comments;
        data_.prefixes = earlier.prefixes;
        data_.excluded = earlier.excluded;
        data_.exclusionReason = earlier.exclusionReason;
        data_.length = WholeExtent(data_.end - data_.begin);
    }
    // The way coordinate, the speeds in force (and the temporary ones) at the
    // rounded coordinate, the restriction a copy of the speeds.
    void TakeSpeeds(const VTrackSituation& situation, bool temporary)
    {
        const double rc = GetCoord();
        data_.wayCoord = situation.GetRealCoord(rc);
        data_.prkSpeeds = situation.GetSpeeds(rc);
        if (temporary)
            data_.tempSpeeds = situation.GetTempSpeeds(rc);
        // The restriction starts equal to the speeds in force, and the calling maker then only
        // narrows it. When temporary is false, the temporary speeds keep the value they were
        // constructed with.
        data_.restrictedSpeeds = data_.prkSpeeds;
    }
    // An expansion device near the record's range.
    bool NearExpansionDevice(const VTrackSituation& situation) const
    {
        return situation.HasChamJointNear(GetRange());
    }
    // The data is moved out, so the builder must not be read after this call.
    VOverstepData TakeData() { return std::move(data_); }
};

// The larger of |smallest| and |largest|.
double LargerMagnitude(const VOverstepData& d)
{
    // For example, a smallest value of -7 and a largest of 5 give 7.
    return std::max(std::fabs(d.minValue), std::fabs(d.maxValue));
}

}  // namespace

void CalculateWidenOverstep(VWidenOverstep& record, const VGaugeContext& context, const VTrackSituation& situation)
{
    // A record without its points (read back from a file) has nothing to
    // compute from.
    if (record.GetRun().empty())
        return;
    // The builder's fields come from the run, ContinueFrom then restores the degree and type, and
    // only then is the value rounded from the run's largest gauge.
    VGaugeRecordBuilder r(record.GetRun(), context);
    VOverstepData& d = r.Data();
    r.ContinueFrom(record.GetData());
    d.value = context.RoundWiden(d.maxValue);
    r.TakeSpeeds(situation, true);
    const double rc = r.GetCoord();
    const double norm = situation.GetMaxNormWidth(rc);
    // Base and norm are equal here. They are passed separately because the near-limit checks below
    // lower only the base, by 1.
    const double base = norm;
    const double radius = situation.GetCurveRadius(rc);
    // Allowed for in curves of at most 1200 m only, as the detector does.
    const double wear = radius <= 1200 ? situation.GetWearNorm(rc) : 0;
    d.norm = norm;
    // Every check below of switch, object kind or comments on the builder comes after this call.
    r.SetSituation(situation);
    const double value = d.value;
    const double length = d.length;
    const bool cp617 = context.IsCp617();
    // From the speeds in force, the search keeps the restriction under which the degree-4 widening
    // condition still holds for this value and extent.
    if (d.degree == 4)
        r.Restriction() = SearchRestrictionSpeeds(r.Restriction(), 0, cp617, [&](const VSpeeds& s) {
            return VWidenCondition(context, 4, s, base, norm, radius, wear).Check(value, length);
        });
    // This runs after the degree-4 search, so on a switch a value of 1547 sets every speed to 0
    // whatever the search found.
    if (r.IsOnSwitch() && value > 1546) {
        r.Restriction().LimitTo(VSpeed(0));
        r.AddComment(L"ШК>1546");
    }
    if (d.degree == 0)
        r.SetCloseToLimit(true);
    if (r.NearExpansionDevice(situation))
        r.AddComment(L"ур.пр.");
    if (!cp617) {
        if (r.GetObjectKind() != 0)
            r.AddComment(L"дз");
    } else {
        if (d.degree == 3)
            d.closeToUpper =
                VWidenCondition(context, 4, r.Restriction(), base - 1, norm, radius, wear).Check(value, length);
        // The deviation from the norm is tested against the degree-2 row of the widening norms.
        // For example, a value of 1548 at a norm of 1520 tests 28.
        if (d.degree == 2)
            d.closeToUpper = IsNearLimitByNormRow(std::fabs(value - norm),
                                                  FindWidenNorm(*context.options, 2, d.prkSpeeds, norm, radius));
        if (r.IsOnSwitch()) {
            r.Exclude(kSwitchReason);
            r.AddComment(L"стр.");
        }
        // Unlike the degree-3 test, which uses the restriction, this test uses the speeds in
        // force.
        d.closeToUnsafe =
            d.degree != 4 && VWidenCondition(context, 4, d.prkSpeeds, base - 1, norm, radius, wear).Check(value, length);
    }
    // The base and wear are kept with the data, and GetW10Count later reads them back to rebuild
    // the same conditions.
    record.SetCalculated(std::move(d), base, wear);
}

void CalculateNarrowOverstep(VNarrowOverstep& record, const VGaugeContext& context,
                             const VTrackSituation& situation)
{
    if (record.GetRun().empty())
        return;
    VGaugeRecordBuilder r(record.GetRun(), context);
    VOverstepData& d = r.Data();
    r.ContinueFrom(record.GetData());
    // A narrowing takes its value from the run's smallest gauge.
    d.value = context.RoundNarrow(d.minValue);
    r.TakeSpeeds(situation, true);
    const double rc = r.GetCoord();
    const double norm = situation.GetMinNormWidth(rc);
    const double base = norm;
    const bool sleepers = situation.IsGauge1520OnSpala(rc);
    d.norm = norm;
    r.SetSituation(situation);
    // The passport radius is read only after SetSituation. A narrowing does not use the
    // situation's curve radius.
    const double radius = r.GetPassportRadius();
    const double value = d.value;
    const double length = d.length;
    const bool cp617 = context.IsCp617();
    if (d.degree == 4)
        r.Restriction() = SearchRestrictionSpeeds(r.Restriction(), 0, cp617, [&](const VSpeeds& s) {
            return VNarrowCondition(context, 4, s, base, norm, radius, sleepers).Check(value, length);
        });
    if (r.NearExpansionDevice(situation))
        r.AddComment(L"ур.пр.");
    if (!cp617) {
        if (r.GetObjectKind() != 0)
            r.AddComment(L"дз");
        if (sleepers)
            r.AddComment(L"ЖБ96");
    } else {
        // Here the value is lowered by 1 and the base is kept, whereas a widening lowers its base
        // instead.
        if (d.degree == 3)
            d.closeToUpper =
                VNarrowCondition(context, 4, r.Restriction(), base, norm, radius, sleepers).Check(value - 1, length);
        if (d.degree == 2)
            d.closeToUpper =
                IsNearLimitByNormRow(std::fabs(value - norm), FindNarrowNorm(*context.options, 2, d.prkSpeeds, norm));
        if (r.IsOnSwitch()) {
            r.AddComment(L"стр.");
            r.Exclude(kSwitchReason);
        }
        if (sleepers)
            r.AddComment(L"ЖБ2005");
    }
    record.SetCalculated(std::move(d), base, sleepers);
}

namespace {

// The record of the degree over the run (copied, or taken over when an
// rvalue), computed.
template <class Record, class Run>
std::shared_ptr<Record> MakeGaugeRecord(Run&& run, int64_t degree, const VGaugeContext& context)
{
    // The branch is chosen at compile time by the record type. It dereferences the context's
    // situation, which must therefore be set.
    auto record = std::make_shared<Record>(degree, std::forward<Run>(run));
    if constexpr (std::is_same_v<Record, VWidenOverstep>)
        CalculateWidenOverstep(*record, context, *context.situation);
    else
        CalculateNarrowOverstep(*record, context, *context.situation);
    return record;
}

}  // namespace

std::shared_ptr<VWidenOverstep> MakeWidenOverstep(const std::deque<VPoint>& run, int64_t degree,
                                                  const VGaugeContext& context)
{
    // This overload copies the run; the rvalue overload below moves it into the record.
    return MakeGaugeRecord<VWidenOverstep>(run, degree, context);
}

std::shared_ptr<VWidenOverstep> MakeWidenOverstep(std::deque<VPoint>&& run, int64_t degree,
                                                  const VGaugeContext& context)
{
    return MakeGaugeRecord<VWidenOverstep>(std::move(run), degree, context);
}

std::shared_ptr<VNarrowOverstep> MakeNarrowOverstep(const std::deque<VPoint>& run, int64_t degree,
                                                    const VGaugeContext& context)
{
    return MakeGaugeRecord<VNarrowOverstep>(run, degree, context);
}

std::shared_ptr<VNarrowOverstep> MakeNarrowOverstep(std::deque<VPoint>&& run, int64_t degree,
                                                    const VGaugeContext& context)
{
    return MakeGaugeRecord<VNarrowOverstep>(std::move(run), degree, context);
}

namespace {

// The W10 count over the run's points that still hold(degree, value).
template <class Holds>
uint64_t CountW10(const VBasicOverstep& record, const std::deque<VPoint>& run, const VGaugeContext& context,
                  Holds&& holds)
{
    if (record.GetDegree() == 4)
        return 1;
    // Without "ЦП-617" the count comes from the extent alone. For example, an extent of 10 gives
    // round(2.5) = 3.
    if (!context.IsCp617())
        return static_cast<uint64_t>(std::max(0.0, std::round(record.GetLength() / 4)));
    // These mark the first and last point that still has degree 3 or 4 at the given speeds. Points
    // between them count whether or not they hold.
    const VPoint* first = nullptr;
    const VPoint* last = nullptr;
    for (const VPoint& p : run)
        if (holds(3, p.value) || holds(4, p.value)) {
            if (!first)
                first = &p;
            last = &p;
        }
    if (!first)
        return 0;
    // For example, points holding at 100.2 and 107.9 span ceil(7.7) = 8, which gives 2, while
    // 108.3 gives ceil(8.1) = 9 and so 3. A single holding point spans 0 and gives 0.
    const double span = std::ceil(std::fabs(first->coord - last->coord));
    return static_cast<uint64_t>(std::ceil(span / 4));
}

}  // namespace

uint64_t GetW10Count(const VWidenOverstep& record, const VSpeeds& speeds, const VGaugeContext& context)
{
    const double base = record.GetBaseWidth();
    const double norm = record.GetNorm();
    const double radius = record.GetPassportRadius();
    const double wear = record.GetWearNorm();
    return CountW10(record, record.GetRun(), context, [&](int64_t degree, double value) {
        // Each point is checked as if it were 4 m long, with the record's stored base, norm,
        // passport radius and wear.
        return VWidenCondition(context, degree, speeds, base, norm, radius, wear).Check(value, 4);
    });
}

uint64_t GetW10Count(const VNarrowOverstep& record, const VSpeeds& speeds, const VGaugeContext& context)
{
    const double base = record.GetBaseWidth();
    const double norm = record.GetNorm();
    const double radius = record.GetPassportRadius();
    const bool sleepers = record.IsGauge1520OnSleepers();
    return CountW10(record, record.GetRun(), context, [&](int64_t degree, double value) {
        return VNarrowCondition(context, degree, speeds, base, norm, radius, sleepers).Check(value, 4);
    });
}

VOverstepPtr MakeOtvodWidthOverstep(const VExcess& run, const VGaugeContext& context)
{
    const VTrackSituation& situation = *context.situation;
    VGaugeRecordBuilder r(run.GetPoints(), context);
    VOverstepData& d = r.Data();
    d.type = 3;
    // The value is kept to hundredths. For example, a larger magnitude of 1.234 gives floor(123.9)
    // / 100 = 1.23.
    d.value = std::floor(LargerMagnitude(d) * 100 + 0.5) / 100;
    const double span = std::fabs(d.begin - d.end);
    d.length = context.IsCdi436() ? std::floor(span + 2) : std::floor(span);
    r.TakeSpeeds(situation, false);
    r.SetSituation(situation);
    // A switch inside the range also counts, not only the switch under the record's coordinate.
    const bool contact = situation.HasSwitchInRange(r.GetRange()).found;
    const bool expansion = r.NearExpansionDevice(situation);
    if (!r.IsOnSwitch() && !contact && !expansion) {
        // The restriction drops by 5 km/h per step while the run-off, checked with extent 0, still
        // breaks the norm at the current speeds and the greatest speed is above the floor.
        const int32_t floor = context.IsCp617() || (context.IsCdi436() && r.GetWayClass() > 3) ? 25 : 0;
        const double value = d.value;
        while (r.Restriction().GetMaxSpeed() > floor &&
               VOtvodWidthCondition(context, r.Restriction(), 0).Check(value, 0))
            r.Restriction().CapBelowMax(5);
    }
    if (r.IsOnSwitch() || contact) {
        r.AddComment(L"стр.");
        r.Exclude(kSwitchReason);
    }
    if (expansion) {
        r.AddComment(L"ур.пр.");
        r.Exclude(kSwitchReason);
    }
    if (r.GetWayClass() > 3)
        r.AddComment(L"класс " + std::to_wstring(r.GetWayClass()));
    if (context.IsCdi436() && r.GetObjectKind() != 0)
        r.AddComment(L"дз");
    // A run-off that needed no restriction below the speeds in force is marked close to the limit,
    // unless it is already excluded.
    if (!r.GetRestrictedSpeeds().IsAnyLess(d.prkSpeeds) && !r.IsExcluded())
        r.SetCloseToLimit(true);
    return std::make_shared<VOtvodWidthOverstep>(std::move(r.Data()));
}

VOverstepPtr MakeTransitionWidthOverstep(const VExcess& run, const VGaugeContext& context)
{
    const VTrackSituation& situation = *context.situation;
    VGaugeRecordBuilder r(run.GetPoints(), context);
    VOverstepData& d = r.Data();
    d.type = 93;
    // The value is kept to tenths. For example, 2.36 gives floor(24.1) / 10 = 2.4.
    d.value = std::floor(LargerMagnitude(d) * 10 + 0.5) / 10;
    d.length = std::floor(std::fabs(d.begin - d.end));
    r.TakeSpeeds(situation, true);
    r.SetSituation(situation);
    if (r.IsOnSwitch()) {
        r.AddComment(L"стр.");
        r.Exclude(kSwitchReason);
    }
    if (r.NearExpansionDevice(situation)) {
        r.AddComment(L"ур.пр.");
        r.Exclude(kSwitchReason);
    }
    if (context.IsCdi436() && r.GetObjectKind() != 0)
        r.AddComment(L"дз");
    return std::make_shared<VTransitionWidthOverstep>(std::move(r.Data()));
}

VOverstepPtr MakeDiffWidthOverstep(const VExcess& run, const VGaugeContext& context)
{
    const VTrackSituation& situation = *context.situation;
    VGaugeRecordBuilder r(run.GetPoints(), context);
    VOverstepData& d = r.Data();
    d.type = 83;
    // The coordinate moves to the point of the largest value after the builder has set it to the
    // middle point.
    d.coord = run.GetMaxPointCoordinate();
    d.value = std::floor(LargerMagnitude(d) + 0.5);
    d.length = WholeExtent(d.end - d.begin);
    r.TakeSpeeds(situation, false);
    // This replaces the way coordinate that TakeSpeeds set, so it matches the new coordinate.
    d.wayCoord = situation.GetRealCoord(d.coord);
    d.moveDirection = situation.GetMoveDirection();
    d.carOrientation = situation.GetCarOrientation();
    return std::make_shared<VDiffWidthOverstep>(std::move(r.Data()));
}

namespace {

VOverstepData MakeExpressData(const VExcess& run, const VGaugeContext& context, bool widen)
{
    const VTrackSituation& situation = *context.situation;
    VGaugeRecordBuilder r(run.GetPoints(), context);
    VOverstepData& d = r.Data();
    {
        const VCoordCorrectionAccess& access = context.ride.correction;
        // The lock is empty unless the ride provides a mutex. It is released at the end of the
        // block, before the situation is read.
        std::unique_lock<std::mutex> lock;
        if (access.mutex)
            lock = std::unique_lock<std::mutex>(*access.mutex);
        if (!access.correction || !access.correction->HasBindings()) {
            r.AddComment(L"неточная координата");
        } else {
            d.begin = access.correction->Correct(d.begin);
            d.end = access.correction->Correct(d.end);
        }
    }
    // Plain rounding is used here; for example, 1547.5 gives 1548.
    d.value = std::floor((widen ? d.maxValue : d.minValue) + 0.5);
    // The extent comes from the ends after the correction step.
    d.length = WholeExtent(d.end - d.begin);
    d.type = widen ? 1 : 2;
    d.degree = 0;
    r.TakeSpeeds(situation, true);
    // The restriction set by TakeSpeeds is replaced by zeros, while the speeds in force and the
    // temporary speeds stay.
    d.restrictedSpeeds = VSpeeds(VSpeed(0), VSpeed(0), VSpeed(0));
    d.moveDirection = situation.GetMoveDirection();
    d.carOrientation = situation.GetCarOrientation();
    return r.TakeData();
}

}  // namespace

VOverstepPtr MakeWidenExpress(const VExcess& run, const VGaugeContext& context)
{
    return std::make_shared<VWidenExpress>(MakeExpressData(run, context, true));
}

VOverstepPtr MakeNarrowExpress(const VExcess& run, const VGaugeContext& context)
{
    return std::make_shared<VNarrowExpress>(MakeExpressData(run, context, false));
}
