/*
 * Assembles the geometry detector's service, deviation and group stages from the decoding options
 * and the instruction, and records each member's class name. It also feeds the ride's first frame
 * and its direction into the situation writer. The constructor checks the context and registers
 * the three stages before choosing members. Assemble then fills them according to the use flags,
 * with any makers the caller hands in taking the place of built-in gauge detectors. The kilometre
 * and division indices come from the geometry role.
 */
#include "calclib/detectors/geometrydetector.h"

#include "baselib/exception.h"
#include "baselib/log.h"
#include "baselib/speeds.h"
#include "calclib/detection/fallbackdetector.h"
#include "calclib/detectors/anp.h"
#include "calclib/detectors/combinations.h"
#include "calclib/detectors/distortion.h"
#include "calclib/detectors/gaugedetectors.h"
#include "calclib/detectors/gaugerunoff.h"
#include "calclib/detectors/geometrysituation.h"
#include "calclib/detectors/groups.h"
#include "calclib/detectors/level75.h"
#include "calclib/detectors/levelcurve.h"
#include "calclib/detectors/leveldetector.h"
#include "calclib/detectors/leveldetector436.h"
#include "calclib/detectors/levelonstraight.h"
#include "calclib/detectors/pit.h"
#include "calclib/detectors/pkcorrupt.h"
#include "calclib/detectors/rich.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/norms/detecttables.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/hashname.h"
#include "calclib/oversteps/tracksituation.h"

namespace {

// The option is looked up by the hash of its name, and the answer is whether it reads as yes.
bool IsYes(const VDetectOptions& options, const wchar_t* name)
{
    return options.GetOptionByHash(HashName(name)).IsYes();
}

// Runs before the base flow is built, so a missing role throws before anything uses it. The
// situation writer is checked here too because OnFirstFrame and OnDirection dereference it without
// a test.
const VTrackSituation& GeometrySituationOf(const VGeometryContext& context)
{
    if (!context.wave.situation || !context.wave.options || !context.geometry || !context.level.levels ||
        !context.Ride().situationWriter)
        throw MakeNullPointerError(__FILE__, __LINE__);
    return *context.wave.situation;
}

}  // namespace

VGeometryOverstepDetector::VGeometryOverstepDetector(const VGeometryContext& context,
                                                     const VGeometryFamilies& families)
    : VOrderedOverstepFlow(GeometrySituationOf(context)), context_(context)
{
    // The stages are registered even when DISABLE_ALL_DETECTORS returns early, so the flow still
    // runs with empty stages. The group stage is set as follower after the deviation stage exists.
    AddFrameStage(service_);
    AddFrameStage(deviations_, true);
    SetFollower(groups_);
    // The penalty tables are built once for the process and never replaced.
    InstallDetectTables();
    // The tables are installed before this test, so they exist even when no member is added.
    if (IsYes(context_.Options(), L"DISABLE_ALL_DETECTORS"))
        return;
    Assemble(families);
}

void VGeometryOverstepDetector::AddService(const wchar_t* name, std::shared_ptr<VGeometryFrameStage> stage)
{
    // The stage and its name are appended together, so the name list stays parallel to the stage's
    // members and GetServiceMembers reports them in order.
    service_.AddStage(std::move(stage));
    serviceNames_.emplace_back(name);
}

void VGeometryOverstepDetector::AddDeviation(const std::wstring& name, std::shared_ptr<VGeometryFrameStage> stage)
{
    // Kept parallel to the deviation stage's members, the same as the service names.
    deviations_.AddStage(std::move(stage));
    deviationNames_.push_back(name);
}

// The pit and distortion group detectors can also close their windows on
// the car's position; here they are not given it, so their windows close by
// their own distance rules and at the end of the data (see orderedflow.h).
template <class Stage>
void VGeometryOverstepDetector::AddGroup(const wchar_t* name, std::shared_ptr<Stage> stage)
{
    // The group stage takes each stage type through this template, and its name list is kept
    // parallel to it.
    groups_.AddStage(std::move(stage));
    groupNames_.emplace_back(name);
}

void VGeometryOverstepDetector::Assemble(const VGeometryFamilies& families)
{
    const VDetectOptions& options = context_.Options();
    const VGeometryContext& c = context_;
    const VWaveContext& w = context_.wave;
    // Each flag is read once here, and these copies decide every member added below.
    const bool gauge = options.UseWidth();
    const bool pitLeft = options.UsePitLeft();
    const bool pitRight = options.UsePitRight();
    const bool level = options.UseLevel();
    const bool richLeft = options.UseRichLeft();
    const bool richRight = options.UseRichRight();
    const bool cdi436 = c.IsCdi436();
    const bool cp617 = c.IsCp617();

    // The service stage: corrupt pickets, then the marks of the parameters
    // not assessed.
    if (IsYes(options, L"SHOW_PK_CORRUPT")) {
        using Width = VPkCorruptDetector<VWidthExtractor, 3>;
        using Pit = VPkCorruptDetector<VPitExtractor, 3>;
        using Level = VPkCorruptDetector<VLevelExtractor, 3>;
        using Rich = VPkCorruptDetector<VRichExtractor, 3>;
        // For pit and alignment, -1 selects the left side and 1 the right, matching the use flags
        // that guard each one.
        if (gauge)
            AddService(L"VPkCorruptDetector<VWidthExtractor>", std::make_shared<Width>(VWidthExtractor{}, 23, 25, c));
        if (pitLeft)
            AddService(L"VPkCorruptDetector<VPitExtractor>", std::make_shared<Pit>(VPitExtractor{-1}, 24, 25, c));
        if (pitRight)
            AddService(L"VPkCorruptDetector<VPitExtractor>", std::make_shared<Pit>(VPitExtractor{1}, 25, 25, c));
        if (level)
            AddService(L"VPkCorruptDetector<VLevelExtractor>", std::make_shared<Level>(VLevelExtractor{}, 28, 25, c));
        if (richLeft)
            AddService(L"VPkCorruptDetector<VRichExtractor>", std::make_shared<Rich>(VRichExtractor{-1}, 26, 25, c));
        if (richRight)
            AddService(L"VPkCorruptDetector<VRichExtractor>", std::make_shared<Rich>(VRichExtractor{1}, 27, 25, c));
    }
    // Each parameter whose use flag is false gets one fallback stage of its own type. With only
    // pitRight off, one fallback of type 64 is added.
    const std::pair<bool, uint32_t> fallbacks[] = {{gauge, 62}, {pitLeft, 63}, {pitRight, 64},
                                                   {level, 67}, {richLeft, 65}, {richRight, 66}};
    for (const auto& [used, type] : fallbacks)
        if (!used)
            AddService(L"VFallbackOverstepDetector", std::make_shared<VFallbackOverstepDetector>(3, type, c.Ride()));

    // The deviation stage.
    auto addMade = [&](const std::vector<VGeometryFamilies::Named>& makers) {
        // Empty makers are skipped, so a caller can leave a slot unset without adding a member.
        for (const auto& [name, make] : makers)
            if (make)
                AddDeviation(name, make(c));
    };
    // The gauge family: under "ЦДИ-436/р" the episode variants, otherwise
    // those that report each run as it ends. Makers handed in take their
    // place.
    const VGaugeContext g = MakeGaugeContext(c.Ride());
    if (gauge) {
        // Makers handed in replace the built-in gauge trio regardless of the instruction.
        if (!families.gauge.empty()) {
            addMade(families.gauge);
        } else if (cdi436) {
            AddDeviation(L"VWidenOverstepDetector436", std::make_shared<VWidenOverstepDetector436>(g));
            AddDeviation(L"VNarrowOverstepDetector436", std::make_shared<VNarrowOverstepDetector436>(g));
            AddDeviation(L"VOtvodWidthOverstepDetector436", std::make_shared<VOtvodWidthOverstepDetector436>(g));
        } else {
            AddDeviation(L"VWidenOverstepDetector", std::make_shared<VWidenOverstepDetector>(g));
            AddDeviation(L"VNarrowOverstepDetector", std::make_shared<VNarrowOverstepDetector>(g));
            AddDeviation(L"VOtvodWidthOverstepDetector", std::make_shared<VOtvodWidthOverstepDetector>(g));
        }
    }
    if (pitLeft)
        AddDeviation(L"VPitOverstepDetector", std::make_shared<VPitOverstepDetector>(-1, w));
    if (pitRight)
        AddDeviation(L"VPitOverstepDetector", std::make_shared<VPitOverstepDetector>(1, w));
    const VLevelContext& l = context_.level;
    if (level) {
        if (cdi436) {
            AddDeviation(L"VDistortionOverstepDetector", std::make_shared<VDistortionOverstepDetector>(w));
            AddDeviation(L"VLevelOverstepDetector436", std::make_shared<VLevelOverstepDetector436>(l));
        } else {
            AddDeviation(L"VLevelAnalyser", std::make_shared<VLevelAnalyser>(l));
        }
    }
    if (richLeft)
        AddDeviation(L"VRichOverstepDetector", std::make_shared<VRichOverstepDetector>(-1, w));
    if (richRight)
        AddDeviation(L"VRichOverstepDetector", std::make_shared<VRichOverstepDetector>(1, w));
    // Needs the level and both alignment sides. With either side off, the summary curve and the
    // ЦП-617 detector are left out.
    const bool curveParameters = level && richLeft && richRight;
    if (cdi436) {
        if (curveParameters) {
            // A copy of the caller's makers. The three level makers are always replaced, while the
            // transition-width and width-difference makers are filled in only where the caller
            // left them empty.
            VCurveDetectorMakers curve = families.curve;
            curve.passportLevel = [l] { return std::make_unique<VPassportLevelOverstepDetector>(l); };
            curve.level150 = [l] { return std::make_unique<VLevel150OverstepDetector>(l); };
            curve.reverseLevel = [l] { return std::make_unique<VReverseLevelOverstepDetector>(l); };
            if (!curve.transitionWidth)
                curve.transitionWidth = [g] { return std::make_unique<VTransitionWidthOverstepDetector>(g); };
            if (!curve.diffWidth)
                curve.diffWidth = [g] { return std::make_unique<VDiffWidthOverstepDetector>(g); };
            AddDeviation(L"VSummaryCurveOverstepDetector", std::make_shared<VSummaryCurveOverstepDetector>(c, curve));
        }
        // Needs only the level, so it is added even when the curve assessment is left out.
        if (level)
            AddDeviation(L"VLevel75OverstepDetector", std::make_shared<VLevel75OverstepDetector>(l));
    }
    if (cp617 && curveParameters)
        AddDeviation(L"VAnpOverstepDetectorOld", std::make_shared<VAnpOverstepDetectorOld>(c));
    if (IsYes(options, L"DETECT_LEVEL_ON_STRAIGHT") && level)
        AddDeviation(L"VLevelOnStraightOverstepDetector", std::make_shared<VLevelOnStraightOverstepDetector>(l));

    // The group stage.
    if (pitLeft && pitRight) {
        if (cdi436) {
            // Under "ЦДИ-436/р" there is one pit group per side. Otherwise a pit group detector
            // and an 8-pit group cover both sides.
            AddGroup(L"VOverstepGroupDetector<VPitGroupOverstep>", std::make_shared<VPitGroupOverstepDetector>(30, 3, -1, w));
            AddGroup(L"VOverstepGroupDetector<VPitGroupOverstep>", std::make_shared<VPitGroupOverstepDetector>(30, 3, 1, w));
        } else {
            AddGroup(L"VPitGroupDetector", std::make_shared<VPitGroupDetector>(w));
            AddGroup(L"VOverstepGroupDetector<V8PitGroupOverstep>", std::make_shared<V8PitGroupOverstepDetector>(100, 8, 0, w));
        }
    }
    // Either alignment side in use adds the groups for both sides.
    if (richLeft || richRight) {
        AddGroup(L"VOverstepGroupDetector<VRichGroupOverstep>", std::make_shared<VRichGroupOverstepDetector>(100, 3, -1, w));
        AddGroup(L"VOverstepGroupDetector<VRichGroupOverstep>", std::make_shared<VRichGroupOverstepDetector>(100, 3, 1, w));
    }
    if (level) {
        if (cdi436)
            AddGroup(L"VOverstepGroupDetector<VDistortionGroupOverstep>",
                     std::make_shared<VDistortionGroupOverstepDetector>(30, 3, 0, w));
        else
            AddGroup(L"VDistortionGroupDetector", std::make_shared<VDistortionGroupDetector>(w));
    }
    // Needs alignment and pit on the same side. Right alignment with only left pit adds nothing.
    if ((richRight && pitRight) || (richLeft && pitLeft))
        AddGroup(L"VOverstepCombinationDetector<VRichAndPitCombination>",
                 std::make_shared<VRichAndPitCombinationDetector>(w));
    if ((richLeft || richRight) && level)
        AddGroup(L"VOverstepCombinationDetector<VRichAndDistortionCombination>",
                 std::make_shared<VRichAndDistortionCombinationDetector>(w));
    if (cdi436 && (level || richLeft || richRight))
        AddGroup(L"VOverstepGroupDetector<VRichOrDistortionGroupOverstep>",
                 std::make_shared<VRichOrDistortionGroupOverstepDetector>(200, 3, 0, w));
}

int64_t VGeometryOverstepDetector::GetKmIndex(double x)
{
    // The kilometre and division changes follow the geometry role, not the track situation.
    return context_.geometry->GetKmIndex(x);
}

int64_t VGeometryOverstepDetector::GetDivisionIndex(double x)
{
    return context_.geometry->GetDivisionIndex(x);
}

void VGeometryOverstepDetector::OnFirstFrame(const VMvParameter& frame)
{
    VSituationWriter& writer = *context_.Ride().situationWriter;
    // The situation writer was checked at construction, so it is written without a test.
    writer.SetStartGpsTime(frame.gpsTime.value);
    writer.SetRideTime(frame.rideTime);
}

void VGeometryOverstepDetector::OnDirection(double d, const VMvParameter& frame)
{
    VSituationWriter& writer = *context_.Ride().situationWriter;
    // A negative d gives direction 1 and any other value gives -1. A speed of 0 gives orientation
    // -1. The log then reads both back from the situation rather than from d and the speed.
    writer.SetMoveDirection(d < 0 ? 1 : -1);
    writer.SetCarOrientation(frame.speed > 0 ? 1 : -1);
    const VTrackSituation& situation = context_.Situation();
    VLogStream(VLOG_DEBUG) << L"Ориентация вагона: " << GetMoveDirectionName(situation.GetCarOrientation())
                           << L" // Направление движения: " << GetKmDirectionName(situation.GetMoveDirection());
}
