/*
 * Builds a ride's context from its detection and calculation options. ResolveRideSettings reads
 * each option and tuning value once into a plain VRideSettings. MakeRideContext rejects a null
 * snapshot, shares both snapshots and stores the resolved settings beside them, leaving the
 * neighbour pointers null.
 */
#include "calclib/oversteps/ridecontext.h"

#include <utility>

#include "baselib/debugoption.h"
#include "baselib/exception.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/hashname.h"

VRideSettings ResolveRideSettings(const VDetectOptions& detect, const VCalcOptions& calc)
{
    VRideSettings s;
    s.instruction = GetInstructionCode(detect, L"INSTRUCTION");
    s.cdi436 = detect.IsInstructionCDI436();
    s.cp617 = detect.IsInstructionCP617();
    s.useCourse = detect.GetOptionByHash(HashName(L"USE_COURSE")).IsYes();
    s.useP50Correction = detect.GetOptionByHash(HashName(L"USE_P50_CORRECTION")).IsYes();
    s.useDppPpr = calc.GetOptionByHash(HashName(L"USE_DPP_PPR")).IsYes();
    s.diffWidthUsePpr = calc.GetOptionByHash(HashName(L"DIFF_WIDTH_USE_PPR")).IsYes();
    s.forceSummaryWear = detect.GetOptionByHash(HashName(L"FORCE_SUMMARY_WEAR")).IsYes();
    s.showWearOver15mm = detect.GetOptionByHash(HashName(L"SHOW_WEAR_OVER_15MM")).IsYes();
    const VOption& sideCorrection = detect.GetOptionByHash(HashName(L"SWITCH_SIDE_CORRECTION"));
    // A three-way value: Да gives 1, Нет gives 0, and any other value gives -1.
    s.switchSideCorrection = sideCorrection.IsYes() ? 1 : sideCorrection.IsValue(L"Нет") ? 0 : -1;
    s.speedChangeAlgorithm = SPEED_CHANGE_ALGORITHM::Instance().value;
    s.wearRestrictionByMaxValue = WEAR_RESTRICTION_BY_MAX_VALUE::Instance().value;
    s.detectSideways = DETECT_SIDEWAYS::Instance().value;
    s.symmetricRich = SYMMETRIC_RICH::Instance().value;
    s.displayWearRange = DISPLAY_WEAR_RANGE::Instance().value;
    s.switchXTolerance = SWITCH_X_TOLERANCE::Instance().value;
    s.enableControlCanting = ENABLE_CONTROL_CANTING::Instance().value;
    s.verticalAccelerations = ENABLE_ACCELERATIONS_VERTICAL_DETECTOR::Instance().value;
    s.accelerationLength = ACCELERATION_LENGTH::Instance().value;
    return s;
}

VRideContext MakeRideContext(const VDetectOptions& detect, const VCalcOptions& calc)
{
    // The option sets are copied, so later changes to the caller's objects do not reach this ride.
    return MakeRideContext(std::make_shared<const VDetectOptions>(detect), std::make_shared<const VCalcOptions>(calc));
}

VRideContext MakeRideContext(std::shared_ptr<const VDetectOptions> detect, std::shared_ptr<const VCalcOptions> calc)
{
    // The null check comes first because ResolveRideSettings dereferences both pointers.
    if (!detect || !calc)
        throw MakeNullPointerError(__FILE__, __LINE__);
    VRideContext context;
    // Settings are resolved before the pointers are moved, because the moved-from pointers are
    // null.
    context.settings = ResolveRideSettings(*detect, *calc);
    context.detectOptions = std::move(detect);
    context.calcOptions = std::move(calc);
    return context;
}
