/*
 * Assesses each curve as a whole once the ride leaves it. Put keeps one frame queue per side sign:
 * a frame extends a queue while the plan or level sign at its coordinate matches, and the first
 * frame matching neither hands the queue to Assess, which always empties it. Evaluate cuts the
 * frames into runs by element kind and makes ANP, tap, mismatch, horizontal ANP and PSI records
 * per train category. It then runs the per-curve detectors from the makers and folds the
 * speed-restricting records into summary records per kilometre division, before adding curve
 * information, wear and gauge difference records.
 */
#include "calclib/detectors/summarycurve.h"

#include <algorithm>
#include <cmath>

#include "baselib/log.h"
#include "baselib/waycoord.h"
#include "calclib/detectors/anp.h"
#include "calclib/detectors/curverecords.h"
#include "calclib/detectors/geometrysituation.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/hashname.h"
#include "calclib/oversteps/overstep_order.h"
#include "calclib/oversteps/tracksituation.h"

namespace {

constexpr uint32_t kSummaryAnpAverageType = 56;

bool SummaryOptionYes(const VDetectOptions& options, const wchar_t* name)
{
    return options.GetOptionByHash(HashName(name)).IsYes();
}

// The runs of one curve: the open run of a kind and its closed copies.
struct VRunList {
    explicit VRunList(const VRideContext& ride) : ride(ride), open(ride) {}

    const VRideContext& ride;
    VCurveCalc open;
    std::deque<VCurveCalc> closed;

    // Consecutive joining samples form one run, and each non-joining sample closes it and is
    // itself dropped: joins T, T, F, T give one closed run of two samples and an open run of one.
    void Take(bool joins, const VCurveSample& sample)
    {
        if (joins) {
            open.Add(sample);
        } else {
            Close();
        }
    }
    void Close()
    {
        // An empty open run is never moved to closed, and the moved-from run is replaced by a
        // fresh one so that it is usable again.
        if (!open.samples.empty()) {
            closed.push_back(std::move(open));
            open = VCurveCalc(ride);
        }
    }
};

bool Intersect(const VCurveCalc& a, const VCurveCalc& b)
{
    // The ends are ordered first, since a run may go against the coordinate. The intervals are
    // closed, so [10, 20] and [20, 30] intersect, while [10, 20] and [21, 30] do not.
    const double a1 = std::min(a.GetFirstCoord(), a.GetLastCoord());
    const double a2 = std::max(a.GetFirstCoord(), a.GetLastCoord());
    const double b1 = std::min(b.GetFirstCoord(), b.GetLastCoord());
    const double b2 = std::max(b.GetFirstCoord(), b.GetLastCoord());
    return std::max(a1, b1) <= std::min(a2, b2);
}

}  // namespace

VSummaryCurveOverstepDetector::VSummaryCurveOverstepDetector(const VGeometryContext& context,
                                                             VCurveDetectorMakers makers)
    : context_(context),
      makers_(std::move(makers)),
      extractors_(context.Ride()),
      detectTapMismatch_(SummaryOptionYes(context.Options(), L"DETECT_TAP_MISMATCH")),
      showExcludedAnpHorizontal_(SummaryOptionYes(context.Options(), L"SHOW_EXCLUDED_ANP_HORIZONTAL")),
      applyDiffWidth_(SummaryOptionYes(context.Options(), L"APPLY_DIFF_WIDTH_OVERSTEPS"))
{
}

void VSummaryCurveOverstepDetector::Put(const VCurveFramePtr& frame)
{
    const double x = frame->correctedAbsCoord;
    // A frame without a finite coordinate neither extends nor closes a queue.
    if (!std::isfinite(x))
        return;
    const int p = context_.geometry->GetPlanSign(x);
    const int l = context_.geometry->GetLevelSign(x);
    // The sides are independent: one frame can extend one queue and close the other, and a frame
    // with plan sign -1 and level sign +1 extends both.
    for (int s : {-1, 1}) {
        auto& queue = frames_[s < 0 ? 0 : 1];
        if (p == s || l == s)
            queue.push_back(frame);
        else
            Assess(queue, s);
    }
}

void VSummaryCurveOverstepDetector::Finish()
{
    for (int s : {-1, 1}) {
        auto& queue = frames_[s < 0 ? 0 : 1];
        if (queue.empty())
            continue;
        // A queue still open at the end is assessed only when its span holds more than one plan
        // break point.
        const double a = queue.front()->correctedAbsCoord;
        const double b = queue.back()->correctedAbsCoord;
        if (context_.geometry->CountPlanBreakPoints(VInterval(std::min(a, b), std::max(a, b), true, true)) > 1)
            Assess(queue, s);
        // A curve cut by the end of the data is not kept for a later end.
        queue.clear();
    }
}

void VSummaryCurveOverstepDetector::Assess(std::deque<VCurveFramePtr>& frames, int sign)
{
    if (frames.empty())
        return;
    // The queue is emptied even when the assessment throws: the next curve
    // must not inherit this one's frames.
    struct Clear {
        std::deque<VCurveFramePtr>& frames;
        ~Clear() { frames.clear(); }
    } clear{frames};
    Evaluate(frames, sign);
}

std::deque<VOverstepPtr> VSummaryCurveOverstepDetector::RunDetector(const VCurveDetectorMakers::Maker& maker,
                                                                    const std::deque<VCurveFramePtr>& frames) const
{
    std::deque<VOverstepPtr> out;
    // An unset maker gives no records; otherwise a fresh stage is made for each call, so no stage
    // state passes from one curve to the next.
    if (!maker)
        return out;
    const std::unique_ptr<VCurveFrameStage> stage = maker();
    for (const auto& f : frames)
        stage->Put(f);
    stage->Flush();
    while (!stage->Empty())
        out.push_back(stage->TakeFront());
    return out;
}

void VSummaryCurveOverstepDetector::Evaluate(const std::deque<VCurveFramePtr>& frames, int sign)
{
    const VTrackSituation& situation = context_.Situation();
    const VGeometrySituation& geometry = *context_.geometry;
    const double x1 = frames.front()->correctedAbsCoord;
    const double xn = frames.back()->correctedAbsCoord;
    const double lo = std::min(x1, xn);
    const double hi = std::max(x1, xn);

    // 1. A curve on a side track is not assessed.
    if (std::any_of(frames.begin(), frames.end(), [](const VCurveFramePtr& f) { return f->sideway; })) {
        VLogStream(VLOG_DEBUG) << L"Кривая на боковом пути. Оценка не производится. ("
                               << FormatWayCoord(situation.GetRealCoord(lo)) << L" - "
                               << FormatWayCoord(situation.GetRealCoord(hi)) << L")";
        return;
    }
    // 2. The categories with a speed over the curve.
    const std::set<VTrainCategory> categories = geometry.GetSpeedCategories(lo, hi);

    // 3. The runs.
    const VRideContext& ride = context_.Ride();
    // Each frame is sorted into runs by plan kind n, level kind o and the signs p and l. circular
    // takes plan kind 3 of this sign; level takes level kind 3 of this sign or level kind 1 of any
    // sign; the transitions take kinds 2 or 4 of this sign; mismatch takes frames where either
    // kind is 2 and the kinds or the signs differ. whole takes every frame.
    VRunList circular(ride), level(ride), planTransition(ride), levelTransition(ride), mismatch(ride);
    VCurveCalc whole(ride);
    for (const auto& f : frames) {
        const double x = f->correctedAbsCoord;
        const int n = geometry.GetPlanElementKind(x);
        const int o = geometry.GetLevelElementKind(x);
        const int p = geometry.GetPlanSign(x);
        const int l = geometry.GetLevelSign(x);
        const VCurveSample sample = MakeCurveSample(extractors_, *f);
        circular.Take(n == 3 && p == sign, sample);
        level.Take((o == 3 && l == sign) || o == 1, sample);
        planTransition.Take((n == 2 || n == 4) && p == sign, sample);
        levelTransition.Take((o == 2 || o == 4) && l == sign, sample);
        mismatch.Take((n == 2 || o == 2) && (n != o || p != l), sample);
        whole.Add(sample);
    }
    planTransition.Close();
    levelTransition.Close();
    mismatch.Close();

    std::deque<VOverstepPtr> summary;
    // 4. ANP averages of the circular parts.
    for (const VCurveCalc& r : circular.closed) {
        // Circular runs near a switch give no average. Each category's record goes out when it
        // restricts speed or is close to unsafe, but only the restricting ones enter the group and
        // the summary; the group record goes to the summary alone.
        if (r.IsNearSwitch(situation))
            continue;
        std::deque<VOverstepPtr> group;
        for (VTrainCategory k : categories) {
            VOverstepPtr anp = MakeAnpAverageOverstep(r, k, context_);
            const bool restricts = anp->RestrictsSpeed();
            if (restricts) {
                group.push_back(anp);
                summary.push_back(anp);
            }
            if (restricts || anp->IsCloseToUnsafe())
                output_.push_back(anp);
        }
        if (!group.empty())
            summary.push_back(MakeAnpAverageGroupOverstep(std::move(group), context_));
    }
    // 5. Taps.
    for (const VCurveCalc& r : levelTransition.closed)
        for (VTrainCategory k : categories) {
            // Only level transition runs yield tap records, and only the restricting ones are
            // kept, in both the summary and the output.
            VOverstepPtr tap = MakeTapOverstep(r, k, context_);
            if (tap->RestrictsSpeed()) {
                summary.push_back(tap);
                output_.push_back(tap);
            }
        }
    // 6. Ramp mismatches.
    if (detectTapMismatch_)
        for (const VCurveCalc& m : mismatch.closed) {
            const double middle = m.GetMiddleCoord();
            const int planKind = geometry.GetPlanElementKind(middle);
            // A mismatch run is judged only when, at its middle, the level kind is 2 and the plan
            // kind is 3 or 1; each category is then tested on the run's ANP range and length.
            if (geometry.GetLevelElementKind(middle) != 2 || (planKind != 3 && planKind != 1))
                continue;
            for (VTrainCategory k : categories)
                if (VTapMismatchCondition().Check(m.GetAnpRange(k, situation), m.GetLength()))
                    output_.push_back(MakeTapMismatchOverstep(m, k, context_));
        }
    // 7. Horizontal ANP and PSI.
    for (VTrainCategory k : categories) {
        for (const VExcessPtr& excess : whole.FindAnpExcesses(k, situation)) {
            VOverstepPtr h = MakeAnpHorizontalOverstep(*excess, whole, k, context_);
            const VSpeed own = h->GetRestrictedSpeeds().GetSpeed(k);
            // Step 4 has already put every restricting ANP average into the summary. h is covered
            // when one of them intersects it and its speed for category k is not above h's own.
            // Uncovered restricting records are kept; every other record is shown, flagged close
            // to the limit, only under SHOW_EXCLUDED_ANP_HORIZONTAL.
            const bool covered = std::any_of(summary.begin(), summary.end(), [&](const VOverstepPtr& a) {
                return a->IsType(kSummaryAnpAverageType) && a->Intersects(*h) && !(a->GetRestrictedSpeeds().GetSpeed(k) > own);
            });
            if (h->RestrictsSpeed() && !covered) {
                summary.push_back(h);
                output_.push_back(h);
            } else if (showExcludedAnpHorizontal_) {
                h->SetCloseToLimit(true);
                output_.push_back(h);
            }
        }
        for (const VExcessPtr& excess : whole.FindPsiExcesses(k, situation)) {
            VOverstepPtr psi = MakePsiOverstep(*excess, whole, k, context_);
            if (psi->RestrictsSpeed()) {
                summary.push_back(psi);
                output_.push_back(psi);
            }
        }
    }
    // 8 to 11. The per-curve level and gauge detectors.
    for (const VOverstepPtr& o : RunDetector(makers_.passportLevel, frames)) {
        // All passport level records go out; only those at display level 3 also enter the summary.
        output_.push_back(o);
        if (o->GetDisplayLevel() == 3)
            summary.push_back(o);
    }
    for (const VOverstepPtr& o : RunDetector(makers_.level150, frames))
        output_.push_back(o);
    {
        // The reverse level detector adds at most one record per curve, the worst of its records.
        const std::deque<VOverstepPtr> reverse = RunDetector(makers_.reverseLevel, frames);
        if (!reverse.empty())
            output_.push_back(FindWorstOverstep(reverse, context_.Options()));
    }
    for (const VOverstepPtr& o : RunDetector(makers_.transitionWidth, frames))
        output_.push_back(o);

    // 12. One summary per kilometre and division.
    if (!summary.empty()) {
        // Stable sorting keeps records at equal coordinates in insertion order. Runs of
        // consecutive records in one kilometre division then form one summary each, so division
        // indices 4, 4, 5 give one summary of two records and one of one record.
        std::stable_sort(summary.begin(), summary.end(),
                         [](const VOverstepPtr& a, const VOverstepPtr& b) { return a->GetCoord() < b->GetCoord(); });
        std::deque<VOverstepPtr> collected;
        for (const VOverstepPtr& o : summary) {
            if (!collected.empty() && situation.GetKmDivisionIndex(o->GetCoord()) !=
                                          situation.GetKmDivisionIndex(collected.back()->GetCoord())) {
                output_.push_back(MakeSummaryCurveOverstep(std::move(collected), context_));
                collected.clear();
            }
            collected.push_back(o);
        }
        output_.push_back(MakeSummaryCurveOverstep(std::move(collected), context_));
    }
    // 13. Curve information.
    for (const VCurveCalc& r : circular.closed) {
        // A circular run gets one information record for each intersecting level run. When none
        // intersects, the first intersecting level transition is used instead, and failing that
        // the record covers the circular run alone.
        bool any = false;
        for (const VCurveCalc& l : level.closed)
            if (Intersect(r, l)) {
                output_.push_back(MakeCurveInfoOverstep(r, l, context_));
                any = true;
            }
        if (any)
            continue;
        const auto t = std::find_if(levelTransition.closed.begin(), levelTransition.closed.end(),
                                    [&](const VCurveCalc& l) { return Intersect(r, l); });
        output_.push_back(t != levelTransition.closed.end() ? MakeCurveInfoOverstep(r, *t, context_)
                                                            : MakeCurveInfoOverstep(r, context_));
    }
    // 14. Side wear.
    for (const VOverstepPtr& o : whole.GetWearOversteps(situation))
        output_.push_back(o);
    // 15. Gauge difference.
    if (applyDiffWidth_)
        for (const VOverstepPtr& o : RunDetector(makers_.diffWidth, frames))
            output_.push_back(o);
}
