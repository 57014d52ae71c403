/*
 * Builds the ride context for a ride the program starts, taking each piece from the process-wide
 * singletons that hold the options, the configuration and the track situation. The ride gets its
 * own copy of the decoding options with the ride choice applied. A situation, when there is one,
 * is told those options before the context is returned. Printing switches are handed over as a
 * function, so they are read from the configuration each time they are asked for rather than once
 * here.
 */
#include "calclib/situation/ridestart.h"

#include <memory>
#include <stdexcept>

#include "baselib/singleton.h"
#include "calclib/acquisition/mvconfig.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/norms/detecttables.h"
#include "calclib/oversteps/conditionmakers.h"
#include "calclib/situation/situation.h"

namespace {

// Null when GetDetectTables throws std::runtime_error, which is how the absence of installed
// tables reaches the context.
const VDetectTables* InstalledPenaltyTables()
{
    try {
        return &GetDetectTables();
    } catch (const std::runtime_error&) {
        return nullptr;
    }
}

}  // namespace

VRideContext MakeProcessRideContext()
{
    // Without an initialised situation singleton the context gets no situation rather than an
    // empty one made here.
    return MakeProcessRideContext(VSingleton<VSituation>::IsInitialized() ? &VSingleton<VSituation>::Instance()
                                                                          : nullptr);
}

VRideContext MakeProcessRideContext(VSituation* situation, const VRideOptionChoice& choice)
{
    // The choice is applied to the ride's own copy of the snapshot, so later publishing by the
    // dialog does not reach this ride.
    auto detect = ApplyRideChoice(VSingleton<VDetectOptions>::Snapshot(), choice);
    // Before calculation options are loaded the ride runs on default-constructed ones.
    auto calc = VSingleton<VCalcOptions>::IsInitialized() ? VSingleton<VCalcOptions>::Snapshot()
                                                          : std::make_shared<const VCalcOptions>();
    VRideContext context = MakeRideContext(std::move(detect), std::move(calc));
    if (situation != nullptr) {
        // Done before the context is handed out, so every query the ride makes already answers by
        // the ride's options.
        situation->SetRideOptions(context.detectOptions);
        context.situation = situation;
        context.situationWriter = situation;
    }
    context.correction = ProcessCoordCorrection();
    context.penaltyTables = InstalledPenaltyTables();
    context.conditionMakers = FindConditionMakers();
    // A function pointer rather than a value, so the switches published after the ride starts are
    // still seen.
    context.sheetPrinting = ReadPublishedSheetPrinting;
    return context;
}

VSheetPrinting ReadPublishedSheetPrinting()
{
    // The snapshot keeps the configuration alive while the three fields are read.
    const std::shared_ptr<const VMvConfig> config = VSingleton<VMvConfig>::Snapshot();
    return {config->PrintingGeometry, config->PrintingExtra, config->PrintingExtra2330};
}
