/*
 * Implements the per-episode level detector. Put gates each frame on a cheap value first, builds
 * the full point only for frames inside an episode, and feeds all four degree finders; it never
 * emits records itself. Each Flush, whether Put calls it at an episode's end or it is called from
 * outside, closes the finders. Process then turns their runs into one merged batch.
 */
#include "calclib/detectors/leveldetector436.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "calclib/detection/mergedegrees.h"
#include "calclib/detectors/levelconditions.h"
#include "calclib/detectors/levelrecord.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/norms/normtable.h"
#include "calclib/oversteps/tracksituation.h"

VLevelOverstepDetector436::VLevelOverstepDetector436(const VLevelContext& context)
    : context_(context), extractors_(context.ride)
{
}

VLevelOverstepDetector436::~VLevelOverstepDetector436()
{
    ReportUnprocessed(L"VLevelOverstepDetector436");
}

void VLevelOverstepDetector436::Put(const VFramePtr& frame)
{
    // Most frames lie outside every episode: their whole point is not made.
    const VPointValue v = extractors_.MakeLevelOverstepValue(VSideSelector(0), *frame);
    if (!v.IsValid() || !std::isfinite(v.coord)) {
        Flush();
        return;
    }
    const VTrackSituation& situation = *context_.situation;
    const VSpeeds& speeds = situation.GetSpeeds(v.coord);
    const double level = v.value - situation.GetLevelZero(v.coord);
    // The episode lasts while the level lies above the degree-1 band's lower
    // bound, whatever that bound's own flag.
    constexpr double kMax = std::numeric_limits<double>::max();
    // The degree-1 band is looked up for each point, so the episode threshold follows the speeds
    // at each coordinate.
    const VInterval& lowest = FindLevelNorm(context_.IsCp617(), 1, speeds);
    const VRangeCondition episode(VInterval(lowest.begin, kMax, false, true), VInterval(0, kMax, true, true));
    if (!episode.Check(std::fabs(level), 1)) {
        Flush();
        return;
    }
    VPoint p = extractors_.MakeLevelOverstepPoint(VSideSelector(0), *frame);
    // The point's value is replaced with the zero-relative level already computed, so the gate and
    // the finders judge the same number.
    p.value = level;
    for (int k = 4; k >= 1; --k)
        finders_[k - 1].Put(p, VLevelCondition(context_, k, speeds));
}

void VLevelOverstepDetector436::Flush()
{
    for (int k = 4; k >= 1; --k)
        finders_[k - 1].Flush();
    Process();
}

void VLevelOverstepDetector436::Process()
{
    // The finders are drained from degree 1 up, and the stable sort then keeps that order among
    // records at one coordinate.
    for (int k = 1; k <= 4; ++k) {
        VFindExcess& finder = finders_[k - 1];
        while (finder.Ready()) {
            episode_.push_back(MakeLevelOverstep(*finder.Front(), k, context_));
            finder.Pop();
        }
    }
    if (episode_.empty())
        return;
    std::stable_sort(episode_.begin(), episode_.end(),
                     [](const VOverstepPtr& a, const VOverstepPtr& b) { return a->GetCoord() < b->GetCoord(); });
    auto degreeOf = [](const VOverstepPtr& r) { return r->GetDegree(); };
    auto lengthOf = [](const VOverstepPtr& r) { return r->GetLength(); };
    auto join = [this](const VOverstepPtr& a, const VOverstepPtr& b) {
        // The cast relies on episode_ holding only records made by MakeLevelOverstep, since
        // Process is its only filler.
        auto& target = static_cast<VLevelOverstep&>(*a);
        target.AppendRun(static_cast<const VLevelOverstep&>(*b).GetRun());
        CalculateLevelOverstep(target, context_);
    };
    // The order of the calls matters: each call works on the records the previous call has already
    // joined or dropped.
    MergeDegrees(episode_, 4, 3, 10, 10, degreeOf, lengthOf, join);
    MergeDegrees(episode_, 3, 2, 10, 20, degreeOf, lengthOf, join);
    MergeDegrees(episode_, 2, 1, 20, 20, degreeOf, lengthOf, join);
    for (VOverstepPtr& r : episode_)
        output_.push_back(std::move(r));
    // Cleared so that the next episode starts with an empty batch.
    episode_.clear();
}
