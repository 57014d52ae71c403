/*
 * Implements the graded level detector and the analyser that gates it by distortions. The analyser
 * owns both detectors. Every frame goes to its distortion detector and into the delay, and
 * distortion records are copied to the output as they appear. Only when the delay releases frames
 * at Flush or Finish are those frames checked against the kept distortions and passed to the level
 * detector, whose records are moved out last. The kept list is trimmed by coordinate and direction
 * before each released frame is tested.
 */
#include "calclib/detectors/leveldetector.h"

#include <cmath>

#include "calclib/detectors/levelconditions.h"
#include "calclib/detectors/levelrecord.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/oversteps/tracksituation.h"

VLevelOverstepDetector::VLevelOverstepDetector(const VLevelContext& context)
    : context_(context), extractors_(context.ride)
{
}

VLevelOverstepDetector::~VLevelOverstepDetector()
{
    ReportUnprocessed(L"VLevelOverstepDetector");
}

void VLevelOverstepDetector::Put(const VFramePtr& frame)
{
    VPoint p = extractors_.MakeLevelPoint(VSideSelector(0), *frame);
    // Flush also emits the runs it closes, so records can leave on an invalid point as well.
    if (!p.IsValid() || !std::isfinite(p.coord)) {
        Flush();
        return;
    }
    const VTrackSituation& situation = *context_.situation;
    const VSpeeds& speeds = situation.GetSpeeds(p.coord);
    // Subtracting the zero level here makes every degree band judge the deviation from the zero
    // level, not the raw level.
    p.value -= situation.GetLevelZero(p.coord);
    for (int k = 4; k >= 2; --k)
        finders_[k - 2].Put(p, VLevelCondition(context_, k, speeds));
    Process();
}

void VLevelOverstepDetector::Put(const VOverstepPtr& record)
{
    output_.push_back(record);
}

void VLevelOverstepDetector::Process()
{
    // Under "ЦДИ-436/р" a run of 9.9 m is dropped; elsewhere a run of 1 m or more is kept.
    const double shortest = context_.IsCdi436() ? 10.0 : 1.0;
    for (int k = 4; k >= 2; --k) {
        VFindExcess& finder = finders_[k - 2];
        while (finder.Ready()) {
            const VExcess& run = *finder.Front();
            if (run.GetLength() >= shortest && run.IsValid())
                output_.push_back(MakeLevelOverstep(run, k, context_));
            finder.Pop();
        }
    }
}

void VLevelOverstepDetector::Flush()
{
    for (int k = 4; k >= 2; --k)
        finders_[k - 2].Flush();
    Process();
}

VLevelAnalyser::VLevelAnalyser(const VLevelContext& context)
    : context_(context),
      distortions_(std::make_shared<VDistortionOverstepDetector>(context)),
      levels_(std::make_shared<VLevelOverstepDetector>(context)),
      delay_(250.0)
{
}

VLevelAnalyser::~VLevelAnalyser()
{
    ReportUnprocessed(L"VLevelAnalyser");
}

std::size_t VLevelAnalyser::GetHeldFrameCount() const
{
    return delay_.GetHeldCount() + delay_.GetReleasedCount();
}

void VLevelAnalyser::MoveDistortions()
{
    while (!distortions_->Empty()) {
        VOverstepPtr d = distortions_->TakeFront();
        // Only degree 2 and higher gate the level runs; lower degrees still reach the output.
        if (d->GetDegree() >= 2)
            kept_.push_back(d);
        output_.push_back(std::move(d));
    }
}

void VLevelAnalyser::Put(const VFramePtr& frame)
{
    distortions_->Put(frame);
    // The distortion detector sees the frame before the delay takes it, so a distortion ahead of a
    // held frame is found before that frame is released.
    delay_.Put(frame);
    MoveDistortions();
}

bool VLevelAnalyser::IsInDistortion(double x) const
{
    for (const VOverstepPtr& d : kept_)
        if (d->GetRange().Contains(x))
            return true;
    return false;
}

void VLevelAnalyser::DropPassedDistortions(double x)
{
    // Far enough that a frame stepping back is still cut by what it steps
    // back into.
    constexpr double kPassedBy = 100.0;
    const int32_t direction = context_.situation->GetMoveDirection();
    if (!std::isfinite(x) || direction == 0)
        return;
    std::erase_if(kept_, [&](const VOverstepPtr& d) {
        const VInterval range = d->GetRange();
        // When moving forward, a range ending at 1200 is kept at x = 1300 and dropped at x =
        // 1300.5; when moving backward, the same holds against range.begin - 100.
        return direction > 0 ? x > range.end + kPassedBy : x < range.begin - kPassedBy;
    });
}

void VLevelAnalyser::AssessReleased(bool atFlush)
{
    while (!delay_.Empty()) {
        const VFramePtr frame = delay_.TakeFront();
        const double x = frame->correctedAbsCoord;
        // Dropping first means a passed distortion can no longer cut this frame.
        DropPassedDistortions(x);
        if (IsInDistortion(x)) {
            if (atFlush)
                levels_->Flush();
        } else {
            levels_->Put(frame);
        }
    }
}

void VLevelAnalyser::MoveLevelRecords()
{
    while (!levels_->Empty())
        output_.push_back(levels_->TakeFront());
}

void VLevelAnalyser::Flush()
{
    // Distortions are flushed and moved before the delay releases its frames, so the last
    // distortions of the stretch are kept before any frame is tested against them.
    distortions_->Flush();
    MoveDistortions();
    delay_.Flush();
    AssessReleased(true);
    levels_->Flush();
    MoveLevelRecords();
}

void VLevelAnalyser::Finish()
{
    distortions_->Finish();
    MoveDistortions();
    delay_.Finish();
    AssessReleased(false);
    levels_->Finish();
    MoveLevelRecords();
}
