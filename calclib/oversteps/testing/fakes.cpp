/*
 * Implements the fake track situation and the fake condition makers that deviation tests install
 * in place of the real owners. Most queries of FakeTrackSituation go through Fact, which reads
 * values a test stored with Set. Find locates a query's entries by key and counts the ask, then
 * Pick chooses the entry whose range holds the coordinate. The other queries answer by scanning
 * kms or objects. TakeLookupCost replays the counted asks to time them for benchmarks, then resets
 * the counters. FakeConditionMakers turns degrees into fixed ten-unit bands and hands the curve
 * conditions to the program's own classes.
 */
#include "calclib/oversteps/testing/fakes.h"

#include <algorithm>
#include <ctime>
#include <cmath>
#include <limits>
#include <memory>

#include "baselib/mathlib.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/intake/importedparameter.h"
#include "calclib/norms/detecttables.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/curveconditions.h"
#include "calclib/oversteps/overstep_classes.h"
#include "calclib/intake/mvparameter.h"

namespace testing_support {

void FakeTrackSituation::SetKms(const VAprinfo& way)
{
    // A later record with the same kilometre number replaces an earlier one.
    for (size_t i = 0; i < way.kmList.Size(); ++i)
        kms[way.kmList.At(i).km] = way.kmList.At(i);
}

const VSpeeds& FakeTrackSituation::NoSpeeds()
{
    // Static, because Fact returns a reference to its fallback, and a temporary would dangle once
    // GetSpeeds returned.
    static const VSpeeds none;
    return none;
}

std::optional<int32_t> FakeTrackSituation::EdgeKm(bool last) const
{
    const VAprinfoKmRecord* edge = nullptr;
    // The strict comparisons keep the first record met on a tie, which in map order is the lowest
    // number. An empty map leaves edge null and gives none.
    for (const auto& [number, record] : kms)
        if (!edge || (last ? record.base > edge->base : record.base < edge->base))
            edge = &record;
    return edge ? std::optional<int32_t>(edge->km) : std::nullopt;
}

const std::any* FakeTrackSituation::Pick(const std::vector<Entry>& entries, double x)
{
    // NaN is the no-argument marker kLast: the last entry in the vector answers, and none when
    // nothing is set. A range set again is overwritten where it stands rather than moved to the
    // back.
    if (std::isnan(x))
        return entries.empty() ? nullptr : &entries.back().value;
    const Entry* best = nullptr;
    // Of the ranges holding x, the greatest begin wins, and >= lets a later entry win on an equal
    // begin. With the whole way set to 1 and From(1000) set to 2, x = 1500 gives 2 and x = 500
    // gives 1.
    for (const Entry& e : entries)
        if (e.range.Contains(x) && (!best || e.range.begin >= best->range.begin))
            best = &e;
    return best ? &best->value : nullptr;
}

FakeTrackSituation::VLookupCost FakeTrackSituation::TakeLookupCost() const
{
    // At most this many look-ups of each query are timed; the rest are
    // counted at the rate of those.
    constexpr uint64_t kSample = 20000;
    VLookupCost cost;
    // By the thread's processor time, as the benchmarks time their runs: a
    // loaded machine's waits are no cost of the look-ups.
    const auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    // Runs the look-up the given number of times. Storing each result through a volatile pointer
    // keeps the loop from being removed as having no effect.
    const auto time = [&now](uint64_t times, const auto& lookUp) {
        const double start = now();
        const std::any* volatile found = nullptr;
        for (uint64_t i = 0; i < times; ++i)
            found = lookUp();
        (void)found;
        return now() - start;
    };
    for (const Query& q : queries_) {
        // Copied before timing, because the timed Find calls raise asked themselves. For the same
        // reason the counters are cleared only after all the timing is done.
        const uint64_t asked = q.asked;
        const double x = q.lastX;
        if (asked == 0)
            continue;
        const uint64_t sample = std::min(asked, kSample);
        // Only up to kSample calls are timed, and the time is scaled up to the full count: 50000
        // asks, with 20000 timed at 0.01 s, count as 0.025 s.
        cost.seconds += time(sample, [&] { return Find(q.key, x); }) * static_cast<double>(asked) /
                        static_cast<double>(sample);
        cost.queries += asked;
    }
    if (const uint64_t asked = unsetAsked_; asked > 0) {
        // A key whose type is void matches no stored query, since IdOf always records a
        // member-pointer type. Find therefore takes the unset path and scans every query, just as
        // an unset ask did.
        KeyId none{};
        none.bytes.fill(0xFF);
        none.type = &typeid(void);
        const uint64_t sample = std::min(asked, kSample);
        cost.seconds += time(sample, [&] { return Find(none, 0.0); }) * static_cast<double>(asked) /
                        static_cast<double>(sample);
        cost.queries += asked;
    }
    for (const Query& q : queries_)
        q.asked = 0;
    unsetAsked_ = 0;
    return cost;
}

VWayCoord FakeTrackSituation::GetRealCoord(double x) const
{
    // x = 2500 gives km 2 and the coordinate (3, 500). floor keeps negative x consistent: x = -200
    // gives km -1 and (0, 800).
    const double km = std::floor(x / 1000.0);
    return VWayCoord(static_cast<int32_t>(km) + 1, static_cast<float>(x - km * 1000.0));
}

namespace {

bool Meets(const VInterval& a, const VInterval& range, bool intersect)
{
    // When intersecting, any overlap is enough; otherwise the object's range must contain both
    // ends of the asked range.
    return intersect ? a.Intersects(range) : (a.Contains(range.begin) && a.Contains(range.end));
}

}  // namespace

VSwitchFound FakeTrackSituation::FindSwitchBySide(const VInterval& range, int32_t side, bool intersect) const
{
    for (const FakeObject& s : objects)
        if (s.kind == FakeObjectKind::Switch && (s.side == 0 || s.side == side) && Meets(s.range, range, intersect))
            return {true, !s.corrected};
    return {};
}

VSwitchFound FakeTrackSituation::FindSwitchInRange(const VInterval& range, int32_t side, bool intersect) const
{
    for (const FakeObject& s : objects)
        if (s.kind == FakeObjectKind::Switch && s.side != 0 && s.side != side && Meets(s.range, range, intersect))
            return {true, !s.corrected};
    return {};
}

bool FakeTrackSituation::FindSwitchZone(const VInterval& range) const
{
    return std::any_of(objects.begin(), objects.end(), [&](const FakeObject& s) {
        // Only switches flagged zone count, and any overlap suffices.
        return s.kind == FakeObjectKind::Switch && s.zone && s.range.Intersects(range);
    });
}

VAprinfoKmRecord FakeTrackSituation::GetKm(double km) const
{
    // The kilometre is truncated toward zero, so 12.7 looks up kilometre 12. A miss returns a
    // default record that carries only that number.
    const auto found = kms.find(static_cast<int32_t>(km));
    if (found != kms.end())
        return found->second;
    VAprinfoKmRecord record;
    record.km = static_cast<int32_t>(km);
    return record;
}

VAprinfoKmRecord FakeTrackSituation::FindNearestKm(double x) const
{
    const VAprinfoKmRecord* best = nullptr;
    // On an equal distance the first record in number order is kept. No records gives a default
    // record.
    for (const auto& [number, record] : kms)
        if (!best || std::fabs(record.base - x) < std::fabs(best->base - x))
            best = &record;
    return best ? *best : VAprinfoKmRecord();
}

VAprinfoKmRecord FakeTrackSituation::FindKmByGnss(double latitude, double longitude) const
{
    const FakeGnssLabel* best = nullptr;
    double bestDistance = 0;
    for (const auto& label : gnssLabels) {
        const double distance = GetGeoDistance(latitude, longitude, label.latitude, label.longitude);
        if (!best || distance < bestDistance) {
            best = &label;
            bestDistance = distance;
        }
    }
    // No label, or a nearest label at a distance of 100 or more, gives an empty record. Otherwise
    // the label's kilometre goes through GetKm, so a number not held still comes back numbered.
    if (!best || bestDistance >= 100.0)
        return VAprinfoKmRecord();
    return GetKm(best->km);
}

int32_t FakeTrackSituation::GetKmNum(double x) const
{
    // min and max let a kilometre whose end lies below its base still match. The span is half-open
    // from the lower to the higher end, and the first match in number order answers.
    for (const auto& [number, record] : kms)
        if (x >= std::min(record.base, record.end) && x < std::max(record.base, record.end))
            return number;
    // Outside every held kilometre, a value set with Set answers, else 0.
    return Fact(&VTrackSituation::GetKmNum, x, 0);
}

bool FakeTrackSituation::IsCheckSection(int type, double x) const
{
    for (const FakeObject& o : objects)
        if (o.kind == FakeObjectKind::ControlArea && o.code == type && o.range.Contains(x))
            return true;
    return false;
}

const FakeObject* FakeTrackSituation::Holding(FakeObjectKind kind, double x) const
{
    for (const FakeObject& o : objects)
        if (o.kind == kind && o.range.Contains(x))
            return &o;
    return nullptr;
}

VSwitchFound FakeTrackSituation::HasSwitchInRange(const VInterval& range) const
{
    for (const FakeObject& s : objects)
        if (s.kind == FakeObjectKind::Switch && s.range.Intersects(range))
            return {true, true};
    return {};
}

uint32_t FakeTrackSituation::GetFrameTime(const VMvImportedParameter& frame) const
{
    return frame.rideTime;
}

VSpeed FakeTrackSituation::GetSpeed(double x, VTrainCategory category) const
{
    const VSpeeds* overrides = FindAs<VSpeeds>(&VTrackSituation::GetSpeed, x);
    // An override that holds no speed is ignored, so GetSpeeds answers instead.
    return (overrides && overrides->HasAnySpeed() ? *overrides : GetSpeeds(x)).GetSpeed(category);
}

bool FakeTrackSituation::IsGeometryCorrupt(const VMvParameter& frame) const
{
    return frame.corrupt != 0;
}

namespace {

// Holds when speeds were present at construction and sign × value − offset lies in [10 × degree,
// 10 × degree + 10). Degree 2 takes measures from 20 up to, but not including, 30.
class BandCondition : public VOverstepCondition {
public:
    // measure = sign * value - offset
    BandCondition(int64_t degree, bool hasSpeed, double sign, double offset)
        : low_(10.0 * static_cast<double>(degree)), hasSpeed_(hasSpeed), sign_(sign), offset_(offset)
    {
    }

    bool Check(double value, double) const override
    {
        const double measure = sign_ * value - offset_;
        return hasSpeed_ && measure >= low_ && measure < low_ + 10;
    }

private:
    double low_;
    bool hasSpeed_;
    double sign_;
    double offset_;
};

VConditionMakers::Condition Band(int64_t degree, const VSpeeds& speeds, double sign = 1, double offset = 0)
{
    return std::make_unique<BandCondition>(degree, speeds.HasAnySpeed(), sign, offset);
}

}  // namespace

VConditionMakers::Condition FakeConditionMakers::MakeRichCondition(int64_t degree, const VSpeeds& speeds, double,
                                                                   bool) const
{
    return Band(degree, speeds);
}

VConditionMakers::Condition FakeConditionMakers::MakeDistortionCondition(int64_t degree, const VSpeeds& speeds, double,
                                                                         bool) const
{
    return Band(degree, speeds);
}

VConditionMakers::Condition FakeConditionMakers::MakeLevelCondition(int64_t degree, const VSpeeds& speeds) const
{
    return Band(degree, speeds);
}

VConditionMakers::Condition FakeConditionMakers::MakePitCondition(int64_t degree, const VSpeeds& speeds) const
{
    return Band(degree, speeds);
}

VConditionMakers::Condition FakeConditionMakers::MakeWidenCondition(int64_t degree, const VSpeeds& speeds, double,
                                                                    double widenNorm, double, bool) const
{
    // Widening measures the value less the norm: a value of 1535 against a norm of 1520 gives 15,
    // which is degree 1.
    return Band(degree, speeds, 1, widenNorm);
}

VConditionMakers::Condition FakeConditionMakers::MakeNarrowCondition(int64_t degree, const VSpeeds& speeds, double,
                                                                     double narrowNorm, bool) const
{
    // Sign −1 with offset −norm gives the norm less the value: a norm of 1520 and a value of 1508
    // give 12, which is degree 1.
    return Band(degree, speeds, -1, -narrowNorm);
}

FakeConditionMakers::FakeConditionMakers() : FakeConditionMakers(std::make_shared<const VDetectOptions>()) {}

// A null pointer is replaced by default options. settings_ is built from *options_, which works
// only because options_ is declared first and so is initialized first.
FakeConditionMakers::FakeConditionMakers(std::shared_ptr<const VDetectOptions> options)
    : options_(options ? std::move(options) : std::make_shared<const VDetectOptions>()),
      settings_(ResolveRideSettings(*options_, VCalcOptions()))
{
}

VConditionMakers::Condition FakeConditionMakers::MakeJaggyProfileCondition(int64_t degree, const VSpeeds& speeds) const
{
    return Band(degree, speeds);
}

VConditionMakers::Condition FakeConditionMakers::MakeAnpHorizontalCondition(VTrainCategory category,
                                                                            double radius) const
{
    return std::make_unique<VAnpHorizontalCondition>(*options_, category, radius);
}

VConditionMakers::Condition FakeConditionMakers::MakePsiCondition(VTrainCategory category) const
{
    return std::make_unique<VPsiCondition>(category);
}

VConditionMakers::Condition FakeConditionMakers::MakeWearCondition(int64_t degree, const VSpeeds& speeds,
                                                                   double radius, int32_t railType) const
{
    return std::make_unique<VWearCondition>(settings_, degree, speeds, radius, railType);
}

double FakeConditionMakers::CountHighDegreeUnits(const VBasicOverstep& gaugeOverstep, const VSpeeds&) const
{
    // A gauge deviation of length 10 counts 2.5 units; the speeds are not consulted.
    return gaugeOverstep.GetLength() / 4;
}

VOverstepData FakeConditionMakers::CalculateLevel150(const std::deque<VPoint>& run, const VTrackSituation&) const
{
    VOverstepData data;
    data.type = 84;
    // An empty run returns only the type; the other fields keep their defaults.
    if (run.empty())
        return data;
    data.begin = run.front().coord;
    data.end = run.back().coord;
    // Run points at 100 and 108 give coord 104 and length 8. fabs keeps the length positive when
    // the run's coordinates fall.
    data.coord = (data.begin + data.end) / 2;
    data.length = std::fabs(data.end - data.begin);
    for (const VPoint& p : run)
        data.value = std::max(data.value, std::fabs(p.value));
    return data;
}

void InstallOverstepFakes()
{
    InstallDetectTables();
    InstallConditionMakers(std::make_shared<FakeConditionMakers>());
}

void FakeConditionMakers::CalculateGauge(VBasicOverstep& gaugeOverstep, const VTrackSituation& situation) const
{
    auto calculate = [&](auto& record) {
        VOverstepData data = CalculateLevel150(record.GetRun(), situation);
        // CalculateLevel150 stamps its own type, so the type, degree and options are restored from
        // the record before the result is stored.
        data.type = record.GetData().type;
        data.degree = record.GetDegree();
        data.options = record.GetData().options;
        return data;
    };
    // Only widening and narrowing deviations are recalculated; any other type passes through
    // unchanged.
    if (auto* widen = dynamic_cast<VWidenOverstep*>(&gaugeOverstep))
        widen->SetCalculated(calculate(*widen), widen->GetBaseWidth(), widen->GetWearNorm());
    else if (auto* narrow = dynamic_cast<VNarrowOverstep*>(&gaugeOverstep))
        narrow->SetCalculated(calculate(*narrow), narrow->GetBaseWidth(), narrow->IsGauge1520OnSleepers());
}

}  // namespace testing_support
