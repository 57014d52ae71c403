/*
 * Splits the frame stream into kilometre records and places each deviation in a record of its
 * kilometre-division index. Frames first pass a curve delay that holds curve frames until the next
 * straight frame. ProcessFrame then opens a new record whenever the index changes. A deviation
 * joins a record of its index that already spans frames. Otherwise it waits in pending_ until such
 * a record appears, or it is reported as unplaced once its index has left the queue. The rater
 * then runs either the four kilometre-level detectors under ЦП-617 or the summary detectors,
 * adding what they find to the record.
 */
#include "calclib/detectors/kmprocessor.h"

#include <cmath>

#include "baselib/exception.h"
#include "calclib/detectors/kmrecords.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/oversteps/stagereports.h"
#include "calclib/oversteps/tracksituation.h"

namespace {

const VTrackSituation& SituationOf(const VRideContext& context)
{
    // Throws when the situation or the detection options are missing, so every constructor that
    // calls it fails before storing the reference.
    if (context.situation == nullptr || !context.detectOptions)
        throw MakeNullPointerError(__FILE__, __LINE__);
    return *context.situation;
}

// The coordinates of a record's frames lie more than 0 m apart.
bool SpansFrames(const VMVKmData& km)
{
    const std::size_t n = km.GetFrameCount();
    // A single frame, or frames that all share one coordinate, do not count. For example, frames
    // at 1000.0 and 1000.5 span.
    return n > 1 && std::fabs(km.GetFrame(n - 1).correctedAbsCoord - km.GetFrame(0).correctedAbsCoord) > 0;
}

double FramesSpan(const VMVKmData& km)
{
    const std::size_t n = km.GetFrameCount();
    // Only the first and last frames are used, and an empty record gives 0. For example, frames at
    // 500 and 520 give 20.
    return n == 0 ? 0 : std::fabs(km.GetFrame(n - 1).correctedAbsCoord - km.GetFrame(0).correctedAbsCoord);
}

constexpr int64_t kNoKm = -1;

// The largest of the deviation's speeds lies in (low, 140]; an unset one
// lies in no range.
bool MaxSpeedIn(const VBasicOverstep& o, int low)
{
    const VSpeed& max = o.GetPrkSpeeds().GetMaxSpeed();
    return max.IsSet() && max.GetValue() > low && max.GetValue() <= 140;
}

bool IsWaveType(const VBasicOverstep& o)
{
    return o.IsType(5) || o.IsType(6) || o.IsType(11) || o.IsType(13) || o.IsType(14) || o.IsType(92);
}

int64_t SumAmounts(const std::deque<VOverstepPtr>& list)
{
    // The amounts of all collected deviations are added up, and each builder then compares the sum
    // with its own threshold.
    int64_t sum = 0;
    for (const VOverstepPtr& o : list)
        sum += o->GetAmount();
    return sum;
}

}  // namespace

// -------------------------------------------------------------- curve delay

VMvParameterCurveDelay::VMvParameterCurveDelay(const VRideContext& context)
    : situation_(SituationOf(context)), useCurv_(context.detectOptions->UseCurv())
{
}

void VMvParameterCurveDelay::Put(const VFramePtr& frame)
{
    // With UseCurv the frame's own curve side decides. Otherwise the passport plan sign at the
    // frame's coordinate decides.
    const int curve = useCurv_ ? frame->curveSide : situation_.GetPassportPlanSign(frame->correctedAbsCoord);
    // A straight frame passes through at once only while nothing is held. Once a curve frame is
    // held, later frames queue behind it so that order is kept.
    if (curve == 0 && held_.empty()) {
        output_.push_back(frame);
        return;
    }
    held_.push_back(frame);
    // The first straight frame after a curve releases the whole held run, with itself last.
    if (curve == 0)
        Flush();
}

void VMvParameterCurveDelay::Flush()
{
    for (VFramePtr& f : held_)
        output_.push_back(std::move(f));
    held_.clear();
}

// ---------------------------------------------------------- kilometre stage

VMVKmProcessor::VMVKmProcessor(const VRideContext& context)
    : situation_(SituationOf(context)),
      options_(context.detectOptions),
      instruction_(context.settings.instruction),
      expand_(options_->GetOption(L"EXPAND_VISIBLE_RANGE").IsYes()),
      delay_(context)
{
}

VMVKmProcessor::~VMVKmProcessor()
{
    // A flag reports the stage when kilometre records are still queued.
    ReportStageUnprocessed(L"VMVKmProcessor", !kms_.empty());
    // Deviations still waiting are reported as unplaced together.
    if (!pending_.empty())
        ReportUnplacedOversteps(std::deque<VOverstepPtr>(pending_.begin(), pending_.end()));
}

void VMVKmProcessor::Put(const VFramePtr& frame)
{
    delay_.Put(frame);
    // Each frame the delay releases is processed at once, in arrival order.
    while (delay_.Ready())
        ProcessFrame(delay_.TakeFront());
}

void VMVKmProcessor::Put(const VOverstepPtr& overstep)
{
    if (!overstep)
        throw MakeNullPointerError(__FILE__, __LINE__);
    const int64_t index = overstep->GetKmDivisionIndex();
    // The first record of the same index that already spans frames takes the deviation
    // immediately.
    if (VMVKmData* km = FindAttachable(index)) {
        km->AddOverstep(overstep);
        return;
    }
    // The index kNoKm, or an index whose records have all left the queue, can never be placed, so
    // the deviation is reported now.
    if (index == kNoKm || left_.count(index) != 0) {
        Report(overstep);
        return;
    }
    pending_.push_back(overstep);
}

bool VMVKmProcessor::Ready() const
{
    // For example, three records at 0, 1000 and 2100 are ready, while two records 3000 m apart are
    // not.
    return kms_.size() > 2 && std::fabs(kms_.back()->GetCoord() - kms_.front()->GetCoord()) > 2000;
}

void VMVKmProcessor::Pop()
{
    const int64_t index = kms_.front()->GetKmIndex();
    kms_.pop_front();
    // Another queued record of the index may still take its deviations.
    for (const VKmDataPtr& km : kms_)
        if (km->GetKmIndex() == index)
            return;
    // From here the index is closed. Later deviations of this index are reported in Put, and those
    // already waiting are reported now.
    left_.insert(index);
    for (auto it = pending_.begin(); it != pending_.end();) {
        if ((*it)->GetKmDivisionIndex() == index) {
            Report(*it);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
}

void VMVKmProcessor::Flush()
{
    // Held curve frames are released so that the last records still receive them.
    delay_.Flush();
    while (!delay_.Empty())
        ProcessFrame(delay_.TakeFront());
}

void VMVKmProcessor::ProcessFrame(const VFramePtr& frame)
{
    const double x = frame->correctedAbsCoord;
    // A frame without a finite coordinate reaches no record and no history.
    if (!std::isfinite(x))
        return;
    const auto index = static_cast<int64_t>(situation_.GetKmDivisionIndex(x));
    // A new record opens whenever the index differs from the newest record's, even for an index
    // seen earlier, so one index can own several records.
    if (kms_.empty() || kms_.back()->GetKmIndex() != index) {
        auto km = std::make_shared<VMVKmData>(situation_.GetKmNum(x), x, situation_, instruction_, options_);
        // A new record is seeded with the recent frames kept within 15 m of each other.
        if (expand_)
            for (const VFramePtr& f : history_)
                km->AddFrame(f);
        kms_.push_back(std::move(km));
    }
    VMVKmData& newest = *kms_.back();
    // Only deviations that wait look for the record that comes to span frames.
    const bool waiting = !pending_.empty();
    // This is computed before the frame is added, so AttachOversteps runs only on the frame that
    // first makes the record span.
    const bool wasAttachable = waiting && SpansFrames(newest);
    newest.AddFrame(frame);
    if (expand_) {
        // While the newest record spans less than 30 m, its frames also go to the previous record.
        if (kms_.size() >= 2 && FramesSpan(newest) < 30)
            kms_[kms_.size() - 2]->AddFrame(frame);
        // The frames a new record starts with.
        history_.push_back(frame);
        // History keeps only frames within 15 m of the newest one. For example, after frames at 0,
        // 10 and 20, the frame at 0 is dropped.
        while (std::fabs(history_.back()->correctedAbsCoord - history_.front()->correctedAbsCoord) > 15)
            history_.pop_front();
    }
    if (waiting && !wasAttachable && SpansFrames(newest))
        AttachOversteps(index);
}

VMVKmData* VMVKmProcessor::FindAttachable(int64_t index) const
{
    for (const VKmDataPtr& km : kms_)
        if (km->GetKmIndex() == index && SpansFrames(*km))
            return km.get();
    return nullptr;
}

void VMVKmProcessor::AttachOversteps(int64_t index)
{
    VMVKmData* km = FindAttachable(index);
    if (km == nullptr)
        return;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if ((*it)->GetKmDivisionIndex() == index) {
            km->AddOverstep(*it);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
}

void VMVKmProcessor::Report(const VOverstepPtr& overstep)
{
    // reported_ counts every deviation reported from Put or Pop, but not those reported by the
    // destructor.
    ++reported_;
    ReportUnplacedOversteps(std::deque<VOverstepPtr>{overstep});
}

// --------------------------------------------------- kilometre-level detectors

void VKmLevelDetector::Put(const VOverstepPtr& overstep)
{
    // Excluded deviations are skipped before the test.
    if (!overstep->IsExcluded() && test_(*overstep))
        collected_.push_back(overstep);
}

void VKmLevelDetector::Flush()
{
    if (collected_.empty())
        return;
    std::deque<VOverstepPtr> list;
    // The swap empties collected_ so the next Flush starts clean, and the builder receives the
    // list by value.
    list.swap(collected_);
    // A builder that returns null adds no record.
    if (VOverstepPtr record = build_(std::move(list)))
        output_.push_back(std::move(record));
}

std::unique_ptr<VKmLevelDetector> MakeK100OverstepDetector(const VTrackSituation& situation,
                                                           const std::shared_ptr<const VDetectOptions>& options)
{
    return std::make_unique<VKmLevelDetector>(
        [](const VBasicOverstep& o) { return o.GetDegree() == 2 && MaxSpeedIn(o, 60); },
        [&situation, options](std::deque<VOverstepPtr> list) -> VOverstepPtr {
            // The summed amount must exceed 100, so exactly 100 gives no record.
            if (SumAmounts(list) <= 100)
                return nullptr;
            return MakeK100Overstep(std::move(list), situation, options);
        });
}

std::unique_ptr<VKmLevelDetector> MakeK60OverstepDetector(const VTrackSituation& situation,
                                                          const std::shared_ptr<const VDetectOptions>& options)
{
    return std::make_unique<VKmLevelDetector>(
        [](const VBasicOverstep& o) { return o.GetDegree() == 2 && IsWaveType(o) && MaxSpeedIn(o, 60); },
        [&situation, options](std::deque<VOverstepPtr> list) -> VOverstepPtr {
            // The same rule applies with 60: a summed amount of 60 gives no record.
            if (SumAmounts(list) <= 60)
                return nullptr;
            return MakeK60Overstep(std::move(list), situation, options);
        });
}

std::unique_ptr<VKmLevelDetector> MakeW10OverstepDetector(const VTrackSituation& situation,
                                                          const std::shared_ptr<const VDetectOptions>& options)
{
    return std::make_unique<VKmLevelDetector>(
        [](const VBasicOverstep& o) { return (o.IsType(1) || o.IsType(2)) && o.GetDegree() == 3 && MaxSpeedIn(o, 25); },
        [&situation, options](std::deque<VOverstepPtr> list) -> VOverstepPtr {
            // The sum must exceed 10.
            if (SumAmounts(list) <= 10)
                return nullptr;
            return MakeW10Overstep(std::move(list), situation, options);
        });
}

std::unique_ptr<VKmLevelDetector> MakeD3OverstepDetector(const VTrackSituation& situation,
                                                         const std::shared_ptr<const VDetectOptions>& options)
{
    return std::make_unique<VKmLevelDetector>(
        [](const VBasicOverstep& o) { return o.GetDegree() == 3 && (IsWaveType(o) || o.IsType(9)); },
        [&situation, options](std::deque<VOverstepPtr> list) -> VOverstepPtr {
            // There is no amount threshold. The record is always built and is kept only when it
            // restricts speed.
            VOverstepPtr record = MakeD3Overstep(std::move(list), situation, options);
            return record->RestrictsSpeed() ? record : nullptr;
        });
}

VSummaryOverstepDetector::VSummaryOverstepDetector(bool canting, const VTrackSituation& situation,
                                                   std::shared_ptr<const VDetectOptions> options)
    : canting_(canting), situation_(situation), options_(std::move(options))
{
}

void VSummaryOverstepDetector::Put(const VOverstepPtr& overstep)
{
    const uint32_t type = overstep->GetType();
    // Types base to base + 3 are taken, which is 10039 to 10042 for canting and 10076 to 10079
    // otherwise.
    const uint32_t base = canting_ ? 10039 : 10076;
    if (type < base || type > base + 3)
        return;
    const bool left = overstep->GetSide() == -1;
    const bool high = overstep->GetValue() > 5;
    // There are four lists. 0 is left side above 5 and 1 is left side at most 5. 2 and 3 are the
    // same split for every other side, including 0.
    lists_[(left ? 0 : 2) + (high ? 0 : 1)].push_back(overstep);
}

void VSummaryOverstepDetector::Flush()
{
    for (auto& list : lists_) {
        if (list.empty())
            continue;
        // Each non-empty list gives one summary record.
        output_.push_back(canting_ ? MakeSummaryCantingOverstep(list, situation_, options_)
                                   : MakeSummaryNPKOverstep(list, situation_, options_));
        list.clear();
    }
}

// -------------------------------------------------------------------- rater

VKmRater::VKmRater(const VRideContext& context)
    : situation_(SituationOf(context)), options_(context.detectOptions), cp617_(context.settings.cp617)
{
}

void VKmRater::Put(const VKmDataPtr& km)
{
    // The record is output before its deviations are rated. It is a shared pointer, so the rating
    // still adds to the object that was output.
    output_.push_back(km);
    if (cp617_) {
        DetectKmDeviations(*km);
        return;
    }
    DetectSummaries(*km);
    // The record is closed only on this branch, after its summaries were added.
    km->Close(situation_);
}

void VKmRater::DetectKmDeviations(VMVKmData& km) const
{
    std::unique_ptr<VKmLevelDetector> detectors[] = {
        MakeK100OverstepDetector(situation_, options_), MakeK60OverstepDetector(situation_, options_),
        MakeW10OverstepDetector(situation_, options_), MakeD3OverstepDetector(situation_, options_)};
    // Every detector reads every deviation before any of them flushes. Found records are added
    // afterwards, so GetOverstepCount does not grow during the loop.
    for (std::size_t i = 0; i < km.GetOverstepCount(); ++i)
        for (auto& d : detectors)
            d->Put(km.GetOverstep(i));
    std::deque<VOverstepPtr> found;
    for (auto& d : detectors) {
        d->Flush();
        while (!d->Empty())
            found.push_back(d->TakeFront());
    }
    // Found records join the same kilometre as the deviations they came from.
    for (VOverstepPtr& o : found)
        km.AddOverstep(std::move(o));
}

void VKmRater::DetectSummaries(VMVKmData& km) const
{
    VSummaryOverstepDetector canting(true, situation_, options_);
    VSummaryOverstepDetector npk(false, situation_, options_);
    for (std::size_t i = 0; i < km.GetOverstepCount(); ++i) {
        canting.Put(km.GetOverstep(i));
        npk.Put(km.GetOverstep(i));
    }
    std::deque<VOverstepPtr> found;
    for (VSummaryOverstepDetector* d : {&canting, &npk}) {
        d->Flush();
        while (!d->Empty())
            found.push_back(d->TakeFront());
    }
    // Summaries are added only after both detectors have read the record's deviations, for the
    // same reason as in DetectKmDeviations.
    for (VOverstepPtr& o : found)
        km.AddOverstep(std::move(o));
}
