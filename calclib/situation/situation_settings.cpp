/*
 * Builds the Settings snapshot that the situation queries read, and decides which snapshot
 * applies. Ride options installed by SetRideOptions take precedence. Without them, each thread
 * caches Settings built from the published VDetectOptions singleton and rebuilds them when the
 * singleton's generation or the asking situation changes.
 */
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

#include "baselib/exception.h"
#include "baselib/singleton.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/hashname.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/situation/situation.h"
#include "calclib/situation/situation_internal.h"

VSituation::Settings::Settings(std::shared_ptr<const VDetectOptions> detect, const VSituation& situation)
    : options(std::move(detect))
{
    // Null options throw before any option is read.
    if (!options)
        throw MakeNullPointerError(__FILE__, __LINE__);
    cdi436 = options->IsInstructionCDI436();
    cp617 = options->IsInstructionCP617();
    prjDisabled = options->GetOptionByHash(HashName(L"ENABLE_PRJ")).IsValue(L"Нет");
    useP50Correction = options->GetOptionByHash(HashName(L"USE_P50_CORRECTION")).IsYes();
    maxSwitchCorrectionDistance = options->GetOption(L"MAX_SWITCH_CORRECTION_DISTANCE").GetDouble();
    time = GetFrameTimeSource(*options);
    // The extractors ask nothing of the calculation options that these
    // queries use.
    VRideContext context = MakeRideContext(options, std::make_shared<const VCalcOptions>());
    // The side correction is read from the ride context before the situation is attached and the
    // extractors are built from a copy of the context.
    switchSideCorrection = context.settings.switchSideCorrection;
    zeroLineSwitches = ResolveZeroLineSwitches(*options);
    context.situation = &situation;
    points.emplace(context);
}

const VSituation::Settings& PublishedSettings(const VSituation& situation)
{
    struct Cache {
        uint64_t generation = std::numeric_limits<uint64_t>::max();
        const VSituation* situation = nullptr;
        std::unique_ptr<const VSituation::Settings> settings;
    };
    // thread_local gives each thread its own cache, so no lock is needed. An empty settings
    // pointer forces a build on the first call.
    thread_local Cache cache;
    if (!VSingleton<VDetectOptions>::IsInitialized())
        VSingleton<VDetectOptions>::CheckInitialized();
    const uint64_t generation = VSingleton<VDetectOptions>::Generation();
    // Rebuilds when the options generation changes or a different situation asks. The returned
    // reference stays valid until this thread's next rebuild replaces the unique_ptr.
    if (!cache.settings || generation != cache.generation || cache.situation != &situation) {
        cache.settings = std::make_unique<const VSituation::Settings>(VSingleton<VDetectOptions>::Snapshot(), situation);
        cache.generation = generation;
        cache.situation = &situation;
    }
    return *cache.settings;
}

const VSituation::Settings& VSituation::CurrentSettings() const
{
    const Settings* ride = rideSettings_.load(std::memory_order_acquire);
    // The acquire load makes the fields of installed ride settings visible before they are read.
    // Without ride settings, the per-thread published cache is used.
    return ride != nullptr ? *ride : PublishedSettings(*this);
}

void VSituation::SetRideOptions(std::shared_ptr<const VDetectOptions> options)
{
    // Settings are built before mutex_ is taken. Null options pass empty settings to
    // InstallRideSettings.
    std::shared_ptr<const Settings> settings;
    if (options)
        settings = std::make_shared<const Settings>(options, *this);
    std::lock_guard<std::mutex> lock(mutex_);
    rideOptions_ = std::move(options);
    InstallRideSettings(std::move(settings));
    // Clearing the flag lets GetFrameTime log an unusable GPS time once more under the new
    // options.
    frameTimeReported_.store(false);
}
