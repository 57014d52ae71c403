/*
 * Impulse irregularities: the limit lookup, the condition, the record, and the loaders of the
 * per-rail lists and the per-kilometre statistics. The 1.0 m list puts the source's points into a
 * VFindExcess under VImpulseCondition, and each run the finder closes is filtered by switches and
 * joints and turned into a record by MakeImpulseOverstep. The kilometre statistics walk each
 * kilometre's points, keep those inside the speed band of each of the six sources, and fold them
 * into running maximum, mean and variance. Both loaders return true at once after a successful
 * first call.
 */
#include "calclib/dataset/impulse.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "baselib/debugoption.h"
#include "baselib/mathlib.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/impulsesource.h"
#include "calclib/dataset/rideend.h"
#include "calclib/geometry/excessfinder.h"
#include "calclib/options/calcoptions.h"
#include "vztlib/paramtypes.h"

// Three rows per speed range, bases 2, 7 and 15 in that order; for example base 7 at 120 km/h
// falls in the 101..140 row, band {0.1, 0.8}.
const std::array<VImpulseLimitRow, 15> kImpulseLimits{{
    {0.05, 0.6, 0, 60, 2},     {0.2, 1.0, 0, 60, 7},     {0.3, 1.3, 0, 60, 15},
    {0.04, 0.5, 61, 100, 2},   {0.15, 0.9, 61, 100, 7},  {0.2, 1.2, 61, 100, 15},
    {0.03, 0.4, 101, 140, 2},  {0.1, 0.8, 101, 140, 7},  {0.15, 1.1, 101, 140, 15},
    {0.02, 0.3, 141, 200, 2},  {0.08, 0.7, 141, 200, 7}, {0.1, 1.0, 141, 200, 15},
    {0.01, 0.2, 201, 250, 2},  {0.06, 0.6, 201, 250, 7}, {0.07, 0.9, 201, 250, 15},
}};

namespace {

// The base code of the 1.0 m lists; only lists of this base are computed.
constexpr int32_t kMeasuredBase = 10;

double Threshold10(const VCalcOptions& options)
{
    return options.GetOption(L"IMPULSE_THRESHOLD10").GetDouble();
}

// The speed the limits are looked up by: the greatest of the a-priori
// speeds at x.
VSpeed SpeedAt(const VAprinfo& aprinfo, double x)
{
    return aprinfo.GetSpeeds(x).GetMaxSpeed();
}

}  // namespace

// The first matching row wins. The ranges are contiguous from 0 to 250 km/h, so 60 km/h falls only
// in the first and 61 in the second; a speed above 250 or a speed not set gives {0, 0}.
VInterval GetImpulseLimits(int32_t base, const VSpeed& speed)
{
    if (speed.IsSet())
        for (const VImpulseLimitRow& row : kImpulseLimits)
            if (row.base == base && row.lowestSpeed <= speed.GetValue() && speed.GetValue() <= row.highestSpeed)
                return VInterval(row.lower, row.upper, false, false);
    return VInterval(0, 0, false, false);
}

// For bases other than 10 with a speed not set, the band is {0, 0} and the limit 0, so any value
// above 0 exceeds it.
VImpulseCondition::VImpulseCondition(int32_t base, const VSpeed& speed, double threshold10)
    : limit_(base == kMeasuredBase ? threshold10 : GetImpulseLimits(base, speed).end)
{
}

// The extent is not used; a value equal to the limit does not exceed it.
bool VImpulseCondition::Check(double value, double) const
{
    return value > limit_;
}

std::shared_ptr<VImpulseOverstep> MakeImpulseOverstep(const VExcess& run, int32_t side, bool welded, int32_t base,
                                                      const VAprinfo& aprinfo, double threshold10)
{
    const VPoint& middle = run.GetMiddlePoint();
    const VPoint& first = run.GetPoints().front();
    const VPoint& last = run.GetPoints().back();
    VOverstepData d;
    d.begin = first.coord;
    d.end = last.coord;
    d.dpp = middle.counter;
    d.startDpp = first.counter;
    d.endDpp = last.counter;
    d.pprFrameCode = middle.pprFrameCode;
    d.time = middle.time;
    d.latitude = middle.latitude;
    d.longitude = middle.longitude;
    d.startLatitude = first.latitude;
    d.startLongitude = first.longitude;
    d.endLatitude = last.latitude;
    d.endLongitude = last.longitude;
    d.coord = run.GetMiddle();
    // The rounded middle is the coordinate used for both the way coordinate and the speeds.
    const double rounded = Round(d.coord);
    d.wayCoord = aprinfo.GetRealCoord(rounded);
    d.maxValue = run.GetMaxValue();
    d.minValue = run.GetMinValue();
    // Only the reported value is rounded to hundredths; the maximum and minimum stay as the run
    // holds them.
    d.value = RoundTo(d.maxValue, 2);
    // A run shorter than a metre still reports 1 m, so a run of 0.3 m has length 1.
    d.length = std::max(1.0, Round(std::fabs(d.end - d.begin)));
    d.prkSpeeds = aprinfo.GetSpeeds(rounded);
    d.restrictedSpeeds = d.prkSpeeds;
    // The norm is taken at the greatest of the speeds at the rounded middle.
    d.norm = base == kMeasuredBase ? threshold10 : GetImpulseLimits(base, d.prkSpeeds.GetMaxSpeed()).end;
    auto record = std::make_shared<VImpulseOverstep>(std::move(d), side, base);
    if (welded)
        record->AddComment(L"свар.ст.");
    return record;
}

bool VImpulseOverstepList::Load(VDataSet& ds)
{
    // A list computed once is not recomputed.
    if (loaded_)
        return true;
    // These inputs are requested before the base is checked, so lists of other bases also have
    // them loaded when they report loaded.
    for (const int32_t code : {APRINFO, COMPLEX_JOINTS})
        if (!ds.IsLoaded(code))
            ds.Load(code);
    ds.Load(SIDEWAYS);
    // Lists of other bases end here: loaded, with no records.
    if (base_ != kMeasuredBase) {
        loaded_ = true;
        return true;
    }
    // Cleared because a call after a failed one starts from a list that may hold nothing useful.
    oversteps_.clear();
    const int32_t source = GetImpulseSourceCode(side_, base_, ds.GetCalcOptions());
    ds.Load(source);
    // loaded_ stays false here, so a later call tries again.
    if (!ds.IsLoaded(source))
        return false;
    const double threshold = Threshold10(ds.GetCalcOptions());
    const VAbsCoordData& abs = ds.GetAbsCoord();
    const VParameter& q = ds.GetParameter(source);
    const VAprinfo& aprinfo = ds.GetAprinfo();
    VDeclaredSidewayCursor declared(ds.GetSideways());
    const VComplexJointList& joints = ds.GetComplexJoints();
    // Only the points that both the coordinates and the source have are read.
    const uint64_t n = std::min(abs.GetCount(), q.GetCount());
    VFindExcess finder;
    // Each run is judged as it closes, so that the finder carries the next
    // run in the storage of the last.
    const auto judge = [&] {
        // Drains every run the finder has closed; a run is kept only if it has no corrupt point,
        // does not lie on a switch, and is either near no joint or near a welded joint of this
        // rail.
        for (; finder.Ready(); finder.Pop()) {
            const VExcess& run = *finder.Front();
            const double m = run.GetMiddle();
            const bool onSwitch = aprinfo.IsSwitch(m);
            const bool welded = joints.HasWeldedJointNear(m, side_);
            const bool joint = joints.HasJointNear(m);
            if (!run.HasCorrupt() && !onSwitch && (!joint || welded))
                oversteps_.push_back(MakeImpulseOverstep(run, side_, welded, base_, aprinfo, threshold));
        }
    };
    // The 1.0 m base is judged by the threshold alone: no speed to look up.
    const VImpulseCondition condition(base_, VSpeed(), threshold);
    for (uint64_t i = 0; i < n; ++i) {
        // Corrupt points and points on declared side tracks are never put into the finder.
        if (q.GetCorrupt(i) || declared.At(i))
            continue;
        // The value is rounded to tenths before the threshold test, so 0.34 is tested as 0.3.
        finder.Put(VPoint(abs.GetItem(i), RoundTo(q.GetItem(i), 1)), condition);
        judge();
    }
    // Closes the run still open at the last point, so the final judge sees it.
    CloseRunAtRideEnd(finder);
    judge();
    loaded_ = true;
    return true;
}

namespace {

// Running statistics of one source over one kilometre; base and side label the band it becomes.
struct Accumulator {
    int32_t base = 0;
    int32_t side = 0;
    uint64_t count = 0;
    double max = -DBL_MAX;
    double sum = 0;
    double variance = 0;

    void Add(double v)
    {
        // The first value leaves the variance at 0.
        ++count;
        max = std::max(max, v);
        sum += v;
        if (count > 1) {
            const double n = static_cast<double>(count);
            const double d = v - sum / n;
            // Updates the population variance from the new mean without keeping the values; for 1
            // then 3, n = 2, mean 2, d = 1 and variance 0 * 1/2 + 1/1 = 1.
            variance = variance * (n - 1) / n + d * d / (n - 1);
        }
    }
};

// The six sources in the order of the accumulators.
std::array<int32_t, 6> JaggySources(const VCalcOptions& options)
{
    // With "ППР" the NER channels are read, otherwise the SHN channels; left rail bases 2, 7, 15,
    // then the right.
    if (options.GetOption(L"IMPULSE_SOURCE").IsValue(L"ППР"))
        return {NER_SHORT_LEFT, NER_MID_LEFT, NER_LONG_LEFT, NER_SHORT_RIGHT, NER_MID_RIGHT, NER_LONG_RIGHT};
    return {SHNL02, SHNL07, SHNL15, SHNR02, SHNR07, SHNR15};
}

// The base of accumulator k is kJaggyBases[k % 3].
constexpr std::array<int32_t, 3> kJaggyBases{2, 7, 15};

}  // namespace

bool VJaggyKmList::Load(VDataSet& ds)
{
    if (loaded_)
        return true;
    const VCalcOptions& options = ds.GetCalcOptions();
    const std::array<int32_t, 6> sources = JaggySources(options);
    for (const int32_t code : {ABS_COORD, ZAZOR_LEFT, ZAZOR_RIGHT})
        ds.Load(code);
    if (!ds.IsLoaded(COMPLEX_JOINTS))
        ds.Load(COMPLEX_JOINTS);
    for (const int32_t code : sources)
        ds.Load(code);
    ds.Load(SIDEWAYS);
    // The joints by the operator's marks need the marks.
    ds.Load(OP_MARKS);
    const VAbsCoordData& abs = ds.GetAbsCoord();
    const uint64_t n = abs.GetCount();
    // Every source must hold exactly one value per coordinate point; otherwise nothing is computed
    // and the list is left not loaded.
    bool ready = ds.IsLoaded(ABS_COORD) && n > 0;
    for (const int32_t code : sources)
        ready = ready && ds.IsLoaded(code) && ds.GetParameter(code).GetCount() == n;
    if (!ready) {
        loaded_ = false;
        return false;
    }

    const VAprinfo& aprinfo = ds.GetAprinfo();
    VDeclaredSidewayCursor declared(ds.GetSideways());
    const VComplexJointList& joints = ds.GetComplexJoints();
    // With "КОС" joints come from the complex joint list; otherwise a point is near a joint when
    // an operator mark lies within the detection range.
    const bool byJoints = options.GetOption(L"JOINT_COORDINATE_SOURCE").IsValue(L"КОС");
    const double range = JOINT_DETECTION_RANGE::Instance().value;
    std::vector<double> marks;
    if (ds.IsLoaded(OP_MARKS))
        for (const VOpMark& mark : ds.GetOpMarkList().GetItems())
            if (mark.index < n)
                marks.push_back(abs.GetItem(mark.index));
    std::sort(marks.begin(), marks.end());
    const auto nearJoint = [&](double t) {
        if (byJoints)
            return joints.HasJointNear(t);
        // On the sorted marks, the first one at or after t - range is near when it is at most t +
        // range; with range 2, t = 100 and marks {97, 101.5}, 101.5 is found and is within 102.
        const auto it = std::lower_bound(marks.begin(), marks.end(), t - range);
        return it != marks.end() && *it <= t + range;
    };
    std::array<const VParameter*, 6> values{};
    for (size_t k = 0; k < sources.size(); ++k)
        values[k] = &ds.GetParameter(sources[k]);

    std::deque<VJaggyKm> kms;
    for (const VAprinfoKmRecord& km : aprinfo.SelectKms(abs.GetItem(0), abs.GetItem(n - 1), 1)) {
        VJaggyKm record;
        record.name = std::to_wstring(km.km);
        // The kilometre's ends are taken as the coordinates of the points FindIndex gives for
        // them.
        const uint64_t g = abs.FindIndex(km.base, true);
        const uint64_t h = abs.FindIndex(km.end, true);
        record.begin = abs.GetItem(g);
        record.end = abs.GetItem(h);
        // The kilometre's point count, the denominator of each band's share; it includes the
        // points later left out.
        const uint64_t length = h >= g ? h - g + 1 : 0;
        std::array<Accumulator, 6> acc;
        for (size_t k = 0; k < acc.size(); ++k) {
            acc[k].base = kJaggyBases[k % 3];
            acc[k].side = k < 3 ? -1 : 1;
        }
        // The speed changes seldom along the points: the bands are looked up
        // again only when it does.
        std::array<VInterval, 3> bands;
        VSpeed bandSpeed;
        bool haveBands = false;
        // o < n keeps an end index past the ride from reading beyond the data.
        for (uint64_t o = g; o <= h && o < n; ++o) {
            const double t = abs.GetItem(o);
            if (declared.At(o) || aprinfo.IsSwitch(t) || nearJoint(t))
                continue;
            const VSpeed speed = SpeedAt(aprinfo, t);
            // The first point always builds the bands, since haveBands starts false.
            if (!haveBands || !(speed == bandSpeed)) {
                for (size_t b = 0; b < bands.size(); ++b)
                    bands[b] = GetImpulseLimits(kJaggyBases[b], speed);
                bandSpeed = speed;
                haveBands = true;
            }
            for (size_t k = 0; k < acc.size(); ++k) {
                const double v = values[k]->GetItem(o);
                const VInterval& band = bands[k % 3];
                // Both ends are open: a value equal to a bound is not counted, and with the {0, 0}
                // band of a speed outside the table nothing is.
                if (v > band.begin && v < band.end)
                    acc[k].Add(v);
            }
        }
        for (const Accumulator& a : acc) {
            VJaggyBand band;
            band.base = a.base;
            band.side = a.side;
            // A band with no counted value keeps its zeros.
            if (a.count > 0) {
                const double count = static_cast<double>(a.count);
                band.max = a.max;
                band.mean = a.sum / count;
                // The square root of the population variance kept by Add.
                band.sko = std::sqrt(a.variance);
                // A counted value means the kilometre has points.
                band.share = count / static_cast<double>(length);
            }
            record.bands.push_back(band);
        }
        kms.push_back(std::move(record));
    }
    // The kilometres replace the old list only after the whole ride has been walked.
    kms_ = std::move(kms);
    loaded_ = true;
    return true;
}
