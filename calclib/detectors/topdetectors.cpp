#include "calclib/detectors/topdetectors.h"

#include "baselib/exception.h"
#include "calclib/detection/fallbackdetector.h"
#include "calclib/detectors/gaugecontext.h"
#include "calclib/detectors/gaugeexpress.h"
#include "calclib/detectors/servicedetectors.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/oversteps/stagereports.h"
#include "calclib/oversteps/tracksituation.h"

namespace {

const VTrackSituation& SituationOf(const VRideContext& context)
{
    if (context.situation == nullptr || !context.detectOptions)
        throw MakeNullPointerError(__FILE__, __LINE__);
    return *context.situation;
}

bool AllDisabled(const VRideContext& context)
{
    return context.detectOptions->GetOption(L"DISABLE_ALL_DETECTORS").IsYes();
}

}  // namespace

// ------------------------------------------------------------- ordered flow

VOrderedTopDetector::VOrderedTopDetector(const VRideContext& context) : situation_(SituationOf(context)) {}

VFrameStage& VOrderedTopDetector::AddStage()
{
    stages_.push_back(std::make_shared<VFrameStage>());
    return *stages_.back();
}

void VOrderedTopDetector::Put(const std::shared_ptr<VMvParameter>& frame)
{
    const double x = frame->absCoord;
    // The kilometre first; the division only on a frame of the same
    // kilometre.
    const auto index = situation_.GetKmDivisionIndex(x);
    bool changed = kmTracker_.Push(static_cast<int64_t>(index & 0xFFFFFFFFu));
    if (!changed)
        changed = divisionTracker_.Push(static_cast<int64_t>(index >> 32));
    if (changed)
        Flush();

    if (situation_.IsInDirection(x)) {
        for (const auto& stage : stages_)
            stage->Put(frame);
    } else {
        for (const auto& stage : stages_)
            stage->Flush();
    }

    const double d = history_.Push(x);
    if (d == 0)
        return;
    if (arranger_) {
        arranger_->Put(x);
        for (const auto& stage : stages_)
            MoveInto(*stage, false);
        return;
    }
    if (d > 0)
        arranger_ = std::make_unique<VOverstepArrangerBackward>();
    else
        arranger_ = std::make_unique<VOverstepArrangerForward>();
}

void VOrderedTopDetector::Flush()
{
    if (!arranger_)
        return;
    for (const auto& stage : stages_) {
        stage->Flush();
        MoveInto(*stage, true);
    }
}

void VOrderedTopDetector::Finish()
{
    for (const auto& stage : stages_) {
        stage->Finish();
        if (arranger_)
            MoveInto(*stage, true);
    }
}

void VOrderedTopDetector::MoveInto(VFrameStage& stage, bool all)
{
    while (all ? !stage.Empty() : stage.Ready())
        arranger_->Put(stage.TakeFront());
}

// ------------------------------------------------------- additional parameters

VExtraOverstepDetector::VExtraOverstepDetector(const VRideContext& context) : VOrderedTopDetector(context)
{
    VFrameStage& marks = AddStage();
    AddStage();  // the deviations of the additional-parameter families
    if (AllDisabled(context))
        return;
    const VDetectOptions& o = *context.detectOptions;
    const struct {
        bool used;
        uint32_t type;
    } channels[] = {
        {o.UseWearLeft(), 68},      {o.UseWearRight(), 69},     {o.UseZazorLeft(), 70},
        {o.UseZazorRight(), 71},    {o.UseMagZazorLeft(), 72},  {o.UseMagZazorRight(), 73},
    };
    for (const auto& c : channels)
        if (!c.used)
            marks.AddStage(std::make_shared<VFallbackOverstepDetector>(4, c.type, context));
}

// ------------------------------------------------------------------ service

VServiceOverstepDetector::VServiceOverstepDetector(const VRideContext& context, const VDetectionTuning& tuning)
    : VOrderedTopDetector(context)
{
    VFrameStage& service = AddStage();
    if (AllDisabled(context))
        return;
    const VDetectOptions& o = *context.detectOptions;
    service.AddStage(std::make_shared<VWheelDiameterDetector>(context));
    if (o.UseWidth()) {
        service.AddStage(std::make_shared<VWidthZeroDetector>(context));
        service.AddStage(std::make_shared<VCorrelationVerificator>(context));
    }
    if (o.UseLevel() || o.UseWidth())
        service.AddStage(std::make_shared<VControlSectionDetector>(context, tuning));
}

// ------------------------------------------------------------------ express

VMVExpressDetector::VMVExpressDetector(const VRideContext& context)
{
    SituationOf(context);
    const VDetectOptions& o = *context.detectOptions;
    if (o.UseWidth()) {
        const VGaugeContext gauge = MakeGaugeContext(context);
        express_.AddStage(std::make_shared<VWidenExpressDetector>(gauge, MakeWidenExpressCondition(o)));
        express_.AddStage(std::make_shared<VNarrowExpressDetector>(gauge, MakeNarrowExpressCondition(o)));
    }
    // The express wear and rail-gap members join here once their families
    // exist: wear per rail used, then rail gaps per rail used.
}

VMVExpressDetector::VMVExpressDetector(std::vector<std::shared_ptr<Member>> members)
{
    for (auto& m : members)
        express_.AddStage(std::move(m));
}

VMVExpressDetector::~VMVExpressDetector()
{
    if (collector_.Empty())
        return;
    ReportExpressDetector(true);
    // Those were both lines; the collector must not write its own again.
    while (!collector_.Empty())
        collector_.Pop();
}

void VMVExpressDetector::Put(const std::shared_ptr<VMvParameter>& frame)
{
    express_.Put(frame);
    while (express_.Ready())
        collector_.Put(express_.TakeFront());
}

void VMVExpressDetector::Flush()
{
    express_.Flush();
    Collect();
}

void VMVExpressDetector::Finish()
{
    express_.Finish();
    Collect();
}

void VMVExpressDetector::Collect()
{
    while (!express_.Empty())
        collector_.Put(express_.TakeFront());
}
