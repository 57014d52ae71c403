/*
 * Turns gauge frames into widening and narrowing records. Each Put extracts the gauge point, ends
 * all runs when the point is unusable or within the norm, and otherwise feeds one condition per
 * degree to that degree's run finder. Process turns finished runs into records in output_. The
 * plain detectors filter runs by length and, under "ЦДИ-436/р", join close runs of the same
 * degree. The 436 detectors gather the runs of every degree into one episode, then sort and merge
 * it. Flush closes the open runs before processing, and the destructor reports whatever is left
 * unprocessed.
 */
#include "calclib/detectors/gaugedetectors.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <type_traits>
#include <utility>

#include "calclib/detection/conditioncombinators.h"
#include "calclib/detection/mergedegrees.h"
#include "calclib/detectors/gaugeconditions.h"
#include "calclib/detectors/gaugerecords.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/norms/narrownormtable.h"
#include "calclib/norms/widennormtable.h"
#include "calclib/oversteps/tracksituation.h"

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();

// Beyond the lower bound of the degree-1 band, whatever the extent.
bool PassesEpisodeTest(const VInterval& degree1, double deviation)
{
    // The deviation must lie strictly above the degree-1 lower bound. For example, with a bound of
    // 8 mm, a deviation of 8 fails and 8.5 passes.
    return VRangeCondition(VInterval(degree1.begin, kLargest, false, true), VInterval(0, kLargest, true, true))
        .Check(deviation, 1);
}

using VExcludedWidenPart = VAllOfCondition<VNotCondition<VWidenCondition>, VWidenCondition, VRangeCondition>;
using VExcludedWidenCondition = VAnyOfCondition<VExcludedWidenPart, VExcludedWidenPart>;

// Of degree `kind` without the wear allowance but not with it, at a gauge of
// at least 1543 mm.
VExcludedWidenPart ExcludedPart(const VGaugeContext& context, int64_t kind, const VSpeeds& speeds, double norm,
                                double radius, double wear)
{
    // The widen conditions use the norm as both base width and norm width. The first includes the
    // wear and is negated, and the second has wear 0.
    return VExcludedWidenPart(VNotCondition<VWidenCondition>(context, kind, speeds, norm, norm, radius, wear),
                              VWidenCondition(context, kind, speeds, norm, norm, radius, 0),
                              VRangeCondition(VInterval(1543, kLargest, true, false), VInterval(0, kLargest, true, true)));
}

template <class Record>
void JoinInto(const VOverstepPtr& first, const VOverstepPtr& second, const VGaugeContext& context)
{
    // The first record takes the second's points and is then recalculated by its family's
    // function. The second record is left as it was.
    auto& a = static_cast<Record&>(*first);
    a.AppendRun(static_cast<const Record&>(*second).GetRun());
    if constexpr (std::is_same_v<Record, VWidenOverstep>)
        CalculateWidenOverstep(a, context, *context.situation);
    else
        CalculateNarrowOverstep(a, context, *context.situation);
}

// The records of an episode sorted by their rounded coordinate, the short
// higher degrees removed and the lower pieces around them joined.
template <class Record>
void SortAndMerge(std::deque<VOverstepPtr>& episode, const VGaugeContext& context)
{
    // A stable sort keeps records with equal coordinates in the order they were gathered, so the
    // merge result does not depend on the sort implementation.
    std::stable_sort(episode.begin(), episode.end(),
                     [](const VOverstepPtr& a, const VOverstepPtr& b) { return a->GetCoord() < b->GetCoord(); });
    const double t = context.JoinDistance();
    const auto degreeOf = [](const VOverstepPtr& r) { return static_cast<long>(r->GetDegree()); };
    const auto lengthOf = [](const VOverstepPtr& r) { return r->GetLength(); };
    const auto join = [&](const VOverstepPtr& a, const VOverstepPtr& b) { JoinInto<Record>(a, b, context); };
    // The merges run from the top degree down, each with the context's join distance, so a
    // degree-3 piece made by the first merge can take part in the next one.
    MergeDegrees(episode, 4, 3, 0, t, degreeOf, lengthOf, join);
    MergeDegrees(episode, 3, 2, t, t, degreeOf, lengthOf, join);
    MergeDegrees(episode, 2, 1, t, t, degreeOf, lengthOf, join);
}

}  // namespace

VGaugeDetectorBase::VGaugeDetectorBase(const wchar_t* name, const VGaugeContext& context)
    : name_(name), context_(context), extractors_(context.ride)
{
    // The check repeats the context's own check because a VGaugeContext can also be filled by
    // hand.
    if (!context_.options || !context_.situation)
        throw std::invalid_argument("Null pointer");
}

VGaugeDetectorBase::~VGaugeDetectorBase()
{
    ReportUnprocessed(name_);
}

VPoint VGaugeDetectorBase::GaugePoint(const VMvParameter& frame) const
{
    // Side selector 0 with the frame's source gives the gauge value and its coordinate.
    VPoint p = extractors_.MakeWidthPointBySource(VSideSelector(0), frame);
    // A gauge or a place that is no number measures nothing.
    if (!std::isfinite(p.value) || !std::isfinite(p.coord))
        p.corrupt = true;
    return p;
}

// The collecting_ flag makes repeated flushes cheap. Finders are flushed only while runs are being
// collected.
void VGaugeDetectorBase::CloseRuns()
{
    if (!collecting_)
        return;
    for (VFindExcess& finder : finders_)
        finder.Flush();
    collecting_ = false;
}

// ------------------------------------------------------------------ widening

VWidenOverstepDetector::VWidenOverstepDetector(const VGaugeContext& context)
    : VGaugeDetectorBase(L"VWidenOverstepDetector", context)
{
}

void VWidenOverstepDetector::Put(const VGaugeFramePtr& frame)
{
    const VPoint p = GaugePoint(*frame);
    // An unusable point ends every open run, so no run spans a gap in the data.
    if (!p.IsValid()) {
        Flush();
        return;
    }
    const VTrackSituation& s = *context_.situation;
    const double norm = s.GetMaxNormWidth(p.coord);
    // No widening band reaches down to the norm (every band of both tables
    // lies above 0 mm of widening, a compile-time check of the tables; the
    // instructions' adjustments keep the lower ends above 0, which a test
    // asks of the conditions at the norm for every row): a gauge within the
    // norm closes the runs as the conditions would.
    if (p.value <= norm && p.value <= 1548) {
        Flush();
        return;
    }
    const VSpeeds& speeds = s.GetSpeeds(p.coord);
    const double radius = s.GetCurveRadius(p.coord);
    // The wear allowance is taken only in curves of radius 1200 m or less. Elsewhere it is 0.
    const double wear = radius <= 1200 ? s.GetWearNorm(p.coord) : 0;
    // Only degrees 4 to 2 are fed. The plain widening detector never gives degree 1.
    for (int64_t degree = 4; degree >= 2; --degree)
        PutInto(degree, p, VWidenCondition(context_, degree, speeds, norm, norm, radius, wear));
    Process();
}

void VWidenOverstepDetector::Flush()
{
    CloseRuns();
    Process();
}

namespace {

// The record of the front run of the finder, the run popped; the record
// takes the run's points over.
template <class Record>
VOverstepPtr PopRecord(VFindExcess& finder, int64_t degree, const VGaugeContext& context)
{
    // The finder hands over the run's points by move, so the record owns them and the finder keeps
    // no copy.
    return finder.PopPoints([&](std::deque<VPoint>&& run) -> VOverstepPtr {
        if constexpr (std::is_same_v<Record, VWidenOverstep>)
            return MakeWidenOverstep(std::move(run), degree, context);
        else
            return MakeNarrowOverstep(std::move(run), degree, context);
    });
}

// The finished runs of the finders 4 down to the lowest as records: degree 4
// above minLength4; the others from t, joined to the last record of the same
// degree that ends less than t before them under "ЦДИ-436/р".
template <class Record, class Calculate>
void ProcessRuns(VFindExcess* finders, int64_t lowest, double minLength4, const VGaugeContext& context,
                 VRecordRing<VOverstepPtr>& output, Calculate calculate)
{
    // Degrees are processed from 4 down, so within one call higher-degree records reach output
    // before lower ones.
    const double t = context.JoinDistance();
    for (int64_t degree = 4; degree >= lowest; --degree) {
        VFindExcess& finder = finders[degree];
        while (finder.Ready()) {
            const VExcess& run = *finder.Front();
            // Degree 4 must be strictly longer than minLength4 (0 for widening, 0.25 m for
            // narrowing). The other degrees need at least the join distance. For example, under
            // "ЦДИ-436/р" a degree-3 run of 1.5 m is dropped.
            const bool longEnough = degree == 4 ? run.GetLength() > minLength4 : run.GetLength() >= t;
            if (!run.IsValid() || !longEnough) {
                finder.Pop();
                continue;
            }
            // The run is joined only to the very last record, of the same degree and ending less
            // than the join distance before it. For example, an end at 100.0 and a begin at 101.5
            // with a distance of 2 are joined.
            if (degree >= 2 && degree < 4 && context.IsCdi436() && !output.empty() &&
                output.back()->GetDegree() == degree && std::fabs(output.back()->GetEnd() - run.GetBegin()) < t) {
                auto& record = static_cast<Record&>(*output.back());
                record.AppendRun(run.GetPoints());
                calculate(record, context, *context.situation);
                finder.Pop();
                continue;
            }
            output.push_back(PopRecord<Record>(finder, degree, context));
        }
    }
}

}  // namespace

void VWidenOverstepDetector::Process()
{
    // The lowest degree is 2, matching the degrees Put feeds.
    ProcessRuns<VWidenOverstep>(finders_, 2, 0, context_, output_, &CalculateWidenOverstep);
}

// ----------------------------------------------------------------- narrowing

VNarrowOverstepDetector::VNarrowOverstepDetector(const VGaugeContext& context)
    : VGaugeDetectorBase(L"VNarrowOverstepDetector", context)
{
}

void VNarrowOverstepDetector::Put(const VGaugeFramePtr& frame)
{
    const VPoint p = GaugePoint(*frame);
    const VTrackSituation& s = *context_.situation;
    // Norm 0 for an unusable point is never used, because that point flushes at once.
    const double norm = p.IsValid() ? s.GetMinNormWidth(p.coord) : 0;
    if (!p.IsValid() || p.value > norm) {
        Flush();
        return;
    }
    const VSpeeds& speeds = s.GetSpeeds(p.coord);
    const double radius = s.GetCurveRadius(p.coord);
    const bool sleepers = s.IsGauge1520OnSpala(p.coord);
    // Degree 1 is fed only under "ЦДИ-436/р".
    const int64_t lowest = context_.IsCdi436() ? 1 : 2;
    for (int64_t degree = 4; degree >= lowest; --degree)
        PutInto(degree, p, VNarrowCondition(context_, degree, speeds, norm, norm, radius, sleepers));
    Process();
}

void VNarrowOverstepDetector::Flush()
{
    CloseRuns();
    Process();
}

void VNarrowOverstepDetector::Process()
{
    ProcessRuns<VNarrowOverstep>(finders_, 1, 0.25, context_, output_, &CalculateNarrowOverstep);
}

// ------------------------------------------------------- "ЦДИ-436/р" episodes

VWidenOverstepDetector436::VWidenOverstepDetector436(const VGaugeContext& context)
    : VGaugeDetectorBase(L"VWidenOverstepDetector436", context)
{
}

void VWidenOverstepDetector436::Put(const VGaugeFramePtr& frame)
{
    const VPoint p = GaugePoint(*frame);
    const VTrackSituation& s = *context_.situation;
    if (!p.IsValid()) {
        Flush();
        return;
    }
    const double norm = s.GetMaxNormWidth(p.coord);
    // A gauge equal to the norm goes on to the episode test, which then ends the episode.
    if (norm > p.value) {
        Flush();
        return;
    }
    const VSpeeds& speeds = s.GetSpeeds(p.coord);
    const double radius = s.GetCurveRadius(p.coord);
    const double wear = radius <= 1200 ? s.GetWearNorm(p.coord) : 0;
    // A frame whose deviation is not beyond the degree-1 start, or that lies in a frog zone, ends
    // the episode and emits it.
    if (!PassesEpisodeTest(FindWidenNorm(context_.IsCp617(), 1, speeds, norm, radius), p.value - norm) ||
        !s.IsOutsideFrogZone(p.coord)) {
        Flush();
        return;
    }
    // Finder 0 gathers the widenings the wear allowance removes from degrees 3 and 2, and only
    // when that switch is on.
    if (context_.tuning.showExcludedWidens)
        PutInto(0, p, VExcludedWidenCondition(ExcludedPart(context_, 3, speeds, norm, radius, wear),
                                                   ExcludedPart(context_, 2, speeds, norm, radius, wear)));
    // Put never calls Process. Records come out only when a flush ends the episode.
    for (int64_t degree = 4; degree >= 1; --degree)
        PutInto(degree, p, VWidenCondition(context_, degree, speeds, norm, norm, radius, wear));
}

void VWidenOverstepDetector436::Flush()
{
    CloseRuns();
    Process();
}

void VWidenOverstepDetector436::Process()
{
    // Nothing ready means no episode to sort, so the merge is skipped.
    if (!finders_[0].Ready() && !finders_[1].Ready() && !finders_[2].Ready() && !finders_[3].Ready() &&
        !finders_[4].Ready())
        return;
    const double t = context_.JoinDistance();
    while (finders_[0].Ready()) {
        // The length is rounded half-up, taken as at least 1, and must exceed the join distance.
        // For example, with a distance of 2, 2.4 m gives 2 and is dropped, while 2.6 m gives 3 and
        // is kept.
        if (std::max(1.0, std::floor(finders_[0].Front()->GetLength() + 0.5)) > t)
            episode_.push_back(PopRecord<VWidenOverstep>(finders_[0], 0, context_));
        else
            finders_[0].Pop();
    }
    // Popping order does not matter, because the episode is sorted next.
    for (int64_t degree = 1; degree <= 4; ++degree)
        while (finders_[degree].Ready())
            episode_.push_back(PopRecord<VWidenOverstep>(finders_[degree], degree, context_));
    SortAndMerge<VWidenOverstep>(episode_, context_);
    // Records are moved out after the merge, and the cleared episode is ready for the next one.
    for (VOverstepPtr& record : episode_)
        output_.push_back(std::move(record));
    episode_.clear();
}

VNarrowOverstepDetector436::VNarrowOverstepDetector436(const VGaugeContext& context)
    : VGaugeDetectorBase(L"VNarrowOverstepDetector436", context)
{
}

void VNarrowOverstepDetector436::Put(const VGaugeFramePtr& frame)
{
    const VPoint p = GaugePoint(*frame);
    const VTrackSituation& s = *context_.situation;
    if (!p.IsValid()) {
        Flush();
        return;
    }
    const double norm = s.GetMinNormWidth(p.coord);
    if (p.value > norm) {
        Flush();
        return;
    }
    const VSpeeds& speeds = s.GetSpeeds(p.coord);
    const double radius = s.GetCurveRadius(p.coord);
    const bool sleepers = s.IsGauge1520OnSpala(p.coord);
    // As for widening, a frame not beyond the degree-1 start, or in a frog zone, ends the episode.
    if (!PassesEpisodeTest(FindNarrowNorm(context_.IsCp617(), 1, speeds, norm), norm - p.value) ||
        !s.IsOutsideFrogZone(p.coord)) {
        Flush();
        return;
    }
    // Put never calls Process. The episode comes out at the next flush.
    for (int64_t degree = 4; degree >= 1; --degree)
        PutInto(degree, p, VNarrowCondition(context_, degree, speeds, norm, norm, radius, sleepers));
}

void VNarrowOverstepDetector436::Flush()
{
    CloseRuns();
    Process();
}

void VNarrowOverstepDetector436::Process()
{
    // Narrowing has no finder-0 episode part, so only degrees 1 to 4 are checked and gathered.
    if (!finders_[1].Ready() && !finders_[2].Ready() && !finders_[3].Ready() && !finders_[4].Ready())
        return;
    for (int64_t degree = 1; degree <= 4; ++degree)
        while (finders_[degree].Ready())
            episode_.push_back(PopRecord<VNarrowOverstep>(finders_[degree], degree, context_));
    SortAndMerge<VNarrowOverstep>(episode_, context_);
    for (VOverstepPtr& record : episode_)
        output_.push_back(std::move(record));
    episode_.clear();
}
