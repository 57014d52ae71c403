/*
 * Builds a ride's ordered top detectors and its express detector from the detection options. Each
 * ordered detector adds its member stages in a fixed order and then fills them with detectors
 * chosen by option switches. The extra detector adds its marks stage before its deviations stage.
 * Kilometre and division queries are answered from one packed situation index, cached for the last
 * place asked. The express detector passes each frame to its member stage and moves ready findings
 * into the collector, and both end signals drain the stage completely. Construction throws when
 * the context lacks a situation or an option set.
 */
#include "calclib/detectors/topdetectors.h"

#include "baselib/exception.h"
#include "calclib/detection/fallbackdetector.h"
#include "calclib/detectors/acceleration.h"
#include "calclib/detectors/canting.h"
#include "calclib/detectors/extracontext.h"
#include "calclib/detectors/gaugecontext.h"
#include "calclib/detectors/gaugeexpress.h"
#include "calclib/detectors/profile.h"
#include "calclib/detectors/servicedetectors.h"
#include "calclib/detectors/wear.h"
#include "calclib/detectors/zazor.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/oversteps/stagereports.h"
#include "calclib/oversteps/tracksituation.h"

namespace {

// Every constructor below runs this check first, so later code dereferences detectOptions without
// testing it again.
const VTrackSituation& TopSituationOf(const VRideContext& context)
{
    if (context.situation == nullptr || !context.detectOptions)
        throw MakeNullPointerError(__FILE__, __LINE__);
    return *context.situation;
}

bool AllDisabled(const VRideContext& context)
{
    // Relies on detectOptions having already been checked by TopSituationOf in the base
    // constructor.
    return context.detectOptions->GetOption(L"DISABLE_ALL_DETECTORS").IsYes();
}

}  // namespace

// ------------------------------------------------------------- ordered flow

VOrderedTopDetector::VOrderedTopDetector(const VRideContext& context) : VOrderedOverstepFlow(TopSituationOf(context)) {}

VTopMemberStage& VOrderedTopDetector::AddStage()
{
    // Held by shared_ptr so the stage keeps its address when stages_ grows; the reference
    // registered with AddFrameStage and the one returned stay valid.
    stages_.push_back(std::make_shared<VTopMemberStage>());
    AddFrameStage(*stages_.back());
    return *stages_.back();
}

int64_t VOrderedTopDetector::GetKmIndex(double x)
{
    // The packed index holds the kilometre in the low 32 bits and the division in the high 32
    // bits; 0x0000000300000005 gives kilometre 5, division 3.
    index_ = GetSituation().GetKmDivisionIndex(x);
    indexedAt_ = x;
    return static_cast<int64_t>(index_ & 0xFFFFFFFFu);
}

int64_t VOrderedTopDetector::GetDivisionIndex(double x)
{
    // The division of the place whose kilometre was just asked.
    const uint64_t index = x == indexedAt_ ? index_ : GetSituation().GetKmDivisionIndex(x);
    // indexedAt_ starts as NaN, which equals no x, so the first call always queries the situation.
    return static_cast<int64_t>(index >> 32);
}

void VOrderedTopDetector::Finish()
{
    VOrderedOverstepFlow::Finish();
    // Runs after the base Finish so that what members release on the end signal is moved too.
    MoveHeld();
}

// ------------------------------------------------------- additional parameters

VExtraOverstepDetector::VExtraOverstepDetector(const VRideContext& context) : VOrderedTopDetector(context)
{
    // Both stages are added before the disabled check, so GetMarkStage and GetDeviationStage
    // (indices 0 and 1) work even with everything disabled.
    VTopMemberStage& marks = AddStage();
    VTopMemberStage& deviations = AddStage();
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
    // One mark detector per switched-off channel: with only left wear off, a single fallback
    // detector of category 4, type 68.
    for (const auto& c : channels)
        if (!c.used)
            marks.AddStage(std::make_shared<VFallbackOverstepDetector>(4, c.type, context));

    const auto yes = [&o](const wchar_t* key) { return o.GetOption(key).IsYes(); };
    const VExtraContext extra = MakeExtraContext(context);
    const bool zeroGaps = yes(L"DETECT_ZERO_ZAZOR");
    // Zero gaps only where the gaps themselves are looked at.
    const struct {
        int32_t side;
        bool gaps;
        bool magnetic;
    } sides[] = {{-1, o.UseZazorLeft(), o.UseMagZazorLeft()}, {1, o.UseZazorRight(), o.UseMagZazorRight()}};
    // Left side before right; each side's zero-gap detector follows its own gap detector.
    for (const auto& s : sides) {
        if (!s.gaps)
            continue;
        deviations.AddStage(std::make_shared<VZazorOverstepDetector>(s.side, extra));
        if (s.magnetic && zeroGaps)
            deviations.AddStage(std::make_shared<VZeroZazorOverstepDetector>(s.side, extra));
    }
    const bool cp617 = o.IsInstructionCP617();
    const bool cdi436 = o.IsInstructionCDI436();
    // A single wear detector serves both rails, and only under the CP617 instruction.
    if (cp617 && (o.UseWearLeft() || o.UseWearRight()))
        deviations.AddStage(std::make_shared<VWearOverstepDetector>(extra));
    if (yes(L"USE_CANTING_LEFT_PPR"))
        deviations.AddStage(std::make_shared<VCantingOverstepDetector>(-1, extra));
    if (yes(L"USE_CANTING_RIGHT_PPR"))
        deviations.AddStage(std::make_shared<VCantingOverstepDetector>(1, extra));
    if (yes(L"USE_NPK_LEFT_PPR"))
        deviations.AddStage(std::make_shared<VNPKOverstepDetector>(-1, extra));
    if (yes(L"USE_NPK_RIGHT_PPR"))
        deviations.AddStage(std::make_shared<VNPKOverstepDetector>(1, extra));
    // Profile and acceleration checks exist only under the CDI436 instruction.
    if (cdi436 && yes(L"USE_GRADIENT"))
        deviations.AddStage(std::make_shared<VProfileOverstepDetector>(extra));
    if (cdi436 && yes(L"APPLY_PLAN_PROFILE_OVERSTEPS"))
        deviations.AddStage(
            std::make_shared<VAccelerationOverstepDetector>(context, ResolveDynamicsTuning(context.settings)));
}

// ------------------------------------------------------------------ service

VServiceOverstepDetector::VServiceOverstepDetector(const VRideContext& context, const VDetectionTuning& tuning)
    : VOrderedTopDetector(context)
{
    // Added before the disabled check so GetServiceStage always finds stage 0.
    VTopMemberStage& service = AddStage();
    if (AllDisabled(context))
        return;
    const VDetectOptions& o = *context.detectOptions;
    service.AddStage(std::make_shared<VWheelDiameterDetector>(context));
    if (o.UseWidth()) {
        service.AddStage(std::make_shared<VWidthZeroDetector>(context));
        service.AddStage(std::make_shared<VCorrelationVerificator>(context));
    }
    // Order in the stage: wheel diameter, gauge zero, correlation, control sections.
    if (o.UseLevel() || o.UseWidth())
        service.AddStage(std::make_shared<VControlSectionDetector>(context, tuning));
}

// ------------------------------------------------------------------ express

VMVExpressDetector::VMVExpressDetector(const VRideContext& context)
{
    // Called only for its null checks; the result is not used.
    TopSituationOf(context);
    const VDetectOptions& o = *context.detectOptions;
    if (o.UseWidth()) {
        const VGaugeContext gauge = MakeGaugeContext(context);
        express_.AddStage(std::make_shared<VWidenExpressDetector>(gauge, MakeWidenExpressCondition(o)));
        express_.AddStage(std::make_shared<VNarrowExpressDetector>(gauge, MakeNarrowExpressCondition(o)));
    }
    // Skips building the extra context when no wear or gap channel is on.
    if (!o.UseWearLeft() && !o.UseWearRight() && !o.UseZazorLeft() && !o.UseZazorRight())
        return;
    const VExtraContext extra = MakeExtraContext(context);
    if (o.UseWearLeft())
        express_.AddStage(std::make_shared<VWearExpressDetector>(-1, extra));
    if (o.UseWearRight())
        express_.AddStage(std::make_shared<VWearExpressDetector>(1, extra));
    if (o.UseZazorLeft())
        express_.AddStage(std::make_shared<VZazorExpressDetector>(-1, extra));
    if (o.UseZazorRight())
        express_.AddStage(std::make_shared<VZazorExpressDetector>(1, extra));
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
    // Findings move as soon as they are ready, so the collector receives them in arrival order.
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
    // Drains everything, not just what is ready, since after an end signal members release all
    // they held.
    while (!express_.Empty())
        collector_.Put(express_.TakeFront());
}
