#include "calclib/situation/ridestart.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

#include "baselib/singleton.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/conditionmakers.h"
#include "calclib/oversteps/penaltytables.h"
#include "calclib/situation/situation_internal.h"

namespace {

const VPenaltyTables* InstalledPenaltyTables()
{
    try {
        return &GetPenaltyTables();
    } catch (const std::runtime_error&) {
        return nullptr;
    }
}

}  // namespace

const VPointExtractors& PublishedPointExtractors(const VSituation& situation)
{
    struct Cache {
        uint64_t detect = std::numeric_limits<uint64_t>::max();
        uint64_t calc = std::numeric_limits<uint64_t>::max();
        const VSituation* situation = nullptr;
        std::optional<VPointExtractors> extractors;
    };
    thread_local Cache cache;
    if (!VSingleton<VDetectOptions>::IsInitialized())
        VSingleton<VDetectOptions>::CheckInitialized();
    const uint64_t detect = VSingleton<VDetectOptions>::Generation();
    const uint64_t calc = VSingleton<VCalcOptions>::Generation();
    if (!cache.extractors || detect != cache.detect || calc != cache.calc || cache.situation != &situation) {
        VRideContext context = MakeRideContext(VSingleton<VDetectOptions>::Snapshot(),
                                               VSingleton<VCalcOptions>::IsInitialized()
                                                   ? VSingleton<VCalcOptions>::Snapshot()
                                                   : std::make_shared<const VCalcOptions>());
        context.situation = &situation;
        cache.extractors.emplace(context);
        cache.detect = detect;
        cache.calc = calc;
        cache.situation = &situation;
    }
    return *cache.extractors;
}

VRideContext MakeProcessRideContext()
{
    auto detect = VSingleton<VDetectOptions>::Snapshot();
    auto calc = VSingleton<VCalcOptions>::IsInitialized() ? VSingleton<VCalcOptions>::Snapshot()
                                                          : std::make_shared<const VCalcOptions>();
    VRideContext context = MakeRideContext(std::move(detect), std::move(calc));
    if (VSingleton<VSituation>::IsInitialized()) {
        VSituation& situation = VSingleton<VSituation>::Instance();
        context.situation = &situation;
        context.situationWriter = &situation;
    }
    context.correction = ProcessCoordCorrection();
    context.penaltyTables = InstalledPenaltyTables();
    context.conditionMakers = FindConditionMakers();
    context.kmAssessment = GetKmAssessmentFactory();
    return context;
}
