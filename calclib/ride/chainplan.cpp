/*
 * Turns the ride's detect options into ordered lists of stage tags, one list for the main chain
 * and one for the processing chain; MakeRideStages later builds one stage per tag in that order.
 * GetWriterPlacement fixes where the writer goes, and PlanProcessingChain logs an unknown
 * placement value before using the fallback. GetRideStageName gives the class-like name used in
 * log messages about a stage.
 */
#include "calclib/ride/chainplan.h"

#include "baselib/log.h"
#include "calclib/options/detectoptions.h"

namespace {

// An option counts as on only when IsYes holds for it.
bool Yes(const VDetectOptions& options, const wchar_t* name) { return options.GetOption(name).IsYes(); }

// Only the exact value "Нет" counts as off. Any other value, "Да" included, returns false, so a
// stage gated by No is added only on an explicit "Нет".
bool No(const VDetectOptions& options, const wchar_t* name) { return options.GetOption(name).IsValue(L"Нет"); }

}  // namespace

std::wstring GetRideStageName(VRideStage stage)
{
    switch (stage) {
    case VRideStage::ParameterSourcePpr: return L"VParameterSourcePPR";
    case VRideStage::JointCalculator: return L"VJointCalculator";
    case VRideStage::JointValidator: return L"VJointValidator";
    case VRideStage::ZazorCalculatorLeft: return L"VZazorCalculatorLeft";
    case VRideStage::ZazorCalculatorRight: return L"VZazorCalculatorRight";
    case VRideStage::RailCalculatorLeft: return L"VRailCalculatorLeft";
    case VRideStage::RailCalculatorRight: return L"VRailCalculatorRight";
    case VRideStage::ButtstrapCalculatorLeft: return L"VButtstrapCalculatorLeft";
    case VRideStage::ButtstrapCalculatorRight: return L"VButtstrapCalculatorRight";
    case VRideStage::ZazorValidatorLeft: return L"VZazorValidator(-1)";
    case VRideStage::ZazorValidatorRight: return L"VZazorValidator(1)";
    case VRideStage::SidewayDetector: return L"VSidewayDetector";
    case VRideStage::SidewayHandler: return L"VSidewayHandler";
    case VRideStage::Writer: return L"VParameterWriter";
    case VRideStage::TrashFilter: return L"VTrashFilter";
    case VRideStage::GpsTimeInterpolation: return L"VGPSTimeInterpolation";
    case VRideStage::VerifyTime: return L"VVerifyTime";
    case VRideStage::RichCalculator: return L"VRichCalculator";
    case VRideStage::ProfileCalculator: return L"VProfileCalculator";
    case VRideStage::MeanCalculatorExperiment: return L"VMeanCalculatorExperiment";
    case VRideStage::MeanCalculator: return L"VMeanCalculator";
    case VRideStage::MarkerDetector: return L"VMarkerDetector";
    case VRideStage::CurveDetectorLeft: return L"VCurveDetector(-1, false)";
    case VRideStage::CurveDetectorRight: return L"VCurveDetector(1, false)";
    case VRideStage::CorrectedCurveDetectorLeft: return L"VCurveDetector(-1, true)";
    case VRideStage::CorrectedCurveDetectorRight: return L"VCurveDetector(1, true)";
    case VRideStage::CoordCorrector: return L"VCoordCorrector";
    case VRideStage::CorrectionVerificator: return L"VCorrectionVerificator";
    case VRideStage::LevelWeightLeft: return L"VLevelWeightCalculator(-1)";
    case VRideStage::LevelWeightRight: return L"VLevelWeightCalculator(1)";
    case VRideStage::ZeroLineCreator: return L"VZeroLineCreator";
    case VRideStage::SwitchDetector: return L"VSwitchDetector";
    case VRideStage::JointDetector: return L"VJointDetector";
    case VRideStage::InvalidCoordFilter: return L"VInvalidCoordFilter";
    }
    // Reached only by a value outside the listed enumerators, for instance one produced by a cast.
    return L"?";
}

VWriterPlacement GetWriterPlacement(const VDetectOptions& options)
{
    const VOption& option = options.GetOption(L"SAVE_CORRECTED_COORDINATE");
    // "Да" puts the writer after the detectors and "Нет" puts it before processing; neither case
    // is marked unknown.
    if (option.IsYes())
        return {VWriterPlace::AfterDetectors, false};
    if (option.IsValue(L"Нет"))
        return {VWriterPlace::BeforeProcessing, false};
    // Any other value would leave the writer out of both chains and the ride
    // would record nothing: the option's default decides instead.
    const bool afterByDefault = option.GetDefault() == L"Да";
    // The unknown flag lets PlanProcessingChain warn about the fallback; this function itself logs
    // nothing.
    return {afterByDefault ? VWriterPlace::AfterDetectors : VWriterPlace::BeforeProcessing, true};
}

std::vector<VRideStage> PlanMainChain(const VDetectOptions& options)
{
    using S = VRideStage;
    std::vector<S> stages;
    if (Yes(options, L"REQUEST_PPR_DATA"))
        stages.push_back(S::ParameterSourcePpr);
    // The joint calculator replaces every per-side stage: the early return skips all gap,
    // rail-length and butt-strap calculators and the side validators.
    if (Yes(options, L"JOINT_CALCULATOR")) {
        stages.push_back(S::JointCalculator);
        if (Yes(options, L"ZAZOR_CORRUPT_DETECTION"))
            stages.push_back(S::JointValidator);
        return stages;
    }
    const bool left = Yes(options, L"USE_ZAZOR_LEFT");
    const bool right = Yes(options, L"USE_ZAZOR_RIGHT");
    const bool magLeft = Yes(options, L"USE_MAG_ZAZOR_LEFT");
    const bool magRight = Yes(options, L"USE_MAG_ZAZOR_RIGHT");
    const bool strapLeft = Yes(options, L"USE_BUTT_STRAP_LEFT");
    const bool strapRight = Yes(options, L"USE_BUTT_STRAP_RIGHT");
    // Each side-specific stage also needs that side's gap option. All calculators are added before
    // any validator, left side before right.
    if (left && magLeft)
        stages.push_back(S::ZazorCalculatorLeft);
    if (right && magRight)
        stages.push_back(S::ZazorCalculatorRight);
    if (left && Yes(options, L"USE_RAIL_LENGTH_LEFT"))
        stages.push_back(S::RailCalculatorLeft);
    if (right && Yes(options, L"USE_RAIL_LENGTH_RIGHT"))
        stages.push_back(S::RailCalculatorRight);
    if (left && strapLeft)
        stages.push_back(S::ButtstrapCalculatorLeft);
    if (right && strapRight)
        stages.push_back(S::ButtstrapCalculatorRight);
    // The validator follows the magnetic-gap or butt-strap calculator but not the rail-length one.
    // Example: left gap on, magnetic off, butt-strap on gives ButtstrapCalculatorLeft and then
    // ZazorValidatorLeft.
    if (left && (magLeft || strapLeft))
        stages.push_back(S::ZazorValidatorLeft);
    if (right && (magRight || strapRight))
        stages.push_back(S::ZazorValidatorRight);
    return stages;
}

std::vector<VRideStage> PlanProcessingChain(const VDetectOptions& options, const VChainSwitches& switches)
{
    using S = VRideStage;
    const VWriterPlacement placement = GetWriterPlacement(options);
    // The option is read a second time only to quote its offending value in the warning.
    if (placement.unknownValue)
        VLog::Instance().Write(VLogRecord(
            L"SAVE_CORRECTED_COORDINATE: значение \"" + options.GetOption(L"SAVE_CORRECTED_COORDINATE").GetValue() +
                L"\" не \"Да\" и не \"Нет\"; используется значение по умолчанию",
            VLOG_WARN));
    const VWriterPlace writer = placement.place;
    std::vector<S> stages;
    // The side-track pair comes first, even before a writer placed "before processing".
    if (switches.detectSideways) {
        stages.push_back(S::SidewayDetector);
        stages.push_back(S::SidewayHandler);
    }
    if (writer == VWriterPlace::BeforeProcessing)
        stages.push_back(S::Writer);
    if (Yes(options, L"USE_TRASH_FILTER"))
        stages.push_back(S::TrashFilter);
    if (Yes(options, L"GPS_TIME_INTERPOLATION"))
        stages.push_back(S::GpsTimeInterpolation);
    if (Yes(options, L"VERIFY_TIME"))
        stages.push_back(S::VerifyTime);
    if (switches.symmetricRich)
        stages.push_back(S::RichCalculator);
    if (Yes(options, L"USE_GRADIENT"))
        stages.push_back(S::ProfileCalculator);
    // Exactly one of the two mean calculators is always added.
    stages.push_back(Yes(options, L"MEAN_CALC_EXPERIMENT") ? S::MeanCalculatorExperiment : S::MeanCalculator);
    stages.push_back(S::MarkerDetector);
    // The uncorrected curve detectors always run, and the corrected pair below always runs too,
    // whether or not coordinate correction is on; without correction, the second pair sees the
    // same coordinates as the first.
    stages.push_back(S::CurveDetectorLeft);
    stages.push_back(S::CurveDetectorRight);
    if (Yes(options, L"ENABLE_COORDINATES_CORRECTION")) {
        stages.push_back(S::CoordCorrector);
        stages.push_back(S::CorrectionVerificator);
    }
    stages.push_back(S::CorrectedCurveDetectorLeft);
    stages.push_back(S::CorrectedCurveDetectorRight);
    stages.push_back(S::LevelWeightLeft);
    stages.push_back(S::LevelWeightRight);
    // The zero line is built only when at least one of the rich, level or curvature parameters is
    // in use.
    if (options.UseRichLeft() || options.UseRichRight() || options.UseLevel() || options.UseCurv())
        stages.push_back(S::ZeroLineCreator);
    stages.push_back(S::SwitchDetector);
    stages.push_back(S::JointDetector);
    // The writer is appended here only for the after-detectors placement, so exactly one Writer
    // tag appears in every plan.
    if (writer == VWriterPlace::AfterDetectors)
        stages.push_back(S::Writer);
    // InvalidCoordFilter comes after the writer in either placement, and only on an explicit
    // "Нет".
    if (No(options, L"SHOW_INVALID_COORD"))
        stages.push_back(S::InvalidCoordFilter);
    return stages;
}
