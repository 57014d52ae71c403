/*
 * Supplies the chain tests with the option names that choose a chain, a canonical option set with
 * all of them off, the chain that set is expected to give, and readable stage names for failure
 * output.
 */
#include "calclib/ride/testing/chaintags.h"

#include "calclib/options/testing/optionvalues.h"

namespace testing_support {

const std::vector<const wchar_t*>& ChainOptionNames()
{
    // As a function-local static, the list is built once on the first call and returned by
    // reference, so every caller shares one vector.
    static const std::vector<const wchar_t*> names = {
        L"REQUEST_PPR_DATA",      L"JOINT_CALCULATOR",       L"ZAZOR_CORRUPT_DETECTION", L"USE_ZAZOR_LEFT",
        L"USE_ZAZOR_RIGHT",       L"USE_MAG_ZAZOR_LEFT",     L"USE_MAG_ZAZOR_RIGHT",     L"USE_RAIL_LENGTH_LEFT",
        L"USE_RAIL_LENGTH_RIGHT", L"USE_BUTT_STRAP_LEFT",    L"USE_BUTT_STRAP_RIGHT",    L"USE_TRASH_FILTER",
        L"GPS_TIME_INTERPOLATION", L"VERIFY_TIME",           L"USE_GRADIENT",            L"MEAN_CALC_EXPERIMENT",
        L"ENABLE_COORDINATES_CORRECTION", L"USE_RICH_LEFT",  L"USE_RICH_RIGHT",          L"USE_LEVEL",
        L"USE_CURV"};
    return names;
}

VDetectOptions CanonicalChainOptions()
{
    VDetectOptions options;
    // Every chain option is first set to "Нет". The two coordinate options are not in that list,
    // so setting them to "Да" afterwards cannot be overwritten by the loop.
    for (const wchar_t* name : ChainOptionNames())
        SetOptionValue(options, name, L"Нет");
    SetOptionValue(options, L"SAVE_CORRECTED_COORDINATE", L"Да");
    SetOptionValue(options, L"SHOW_INVALID_COORD", L"Да");
    return options;
}

const std::vector<VRideStage>& CanonicalProcessingChain()
{
    using S = VRideStage;
    // This is a static as well, built once; tests compare it against the chain the canonical
    // options give.
    static const std::vector<S> chain = {
        S::MeanCalculator,          S::MarkerDetector,  S::CurveDetectorLeft, S::CurveDetectorRight,
        S::CorrectedCurveDetectorLeft, S::CorrectedCurveDetectorRight, S::LevelWeightLeft,
        S::LevelWeightRight,        S::SwitchDetector,  S::JointDetector,     S::Writer};
    return chain;
}

std::vector<std::wstring> StageNames(const std::vector<VRideStage>& stages)
{
    // There is one name per stage, in input order, so a stage out of place shows up at its
    // position in the printed list.
    std::vector<std::wstring> names;
    for (VRideStage stage : stages)
        names.push_back(GetRideStageName(stage));
    return names;
}

}  // namespace testing_support
