/*
 * Builds a family's detector from a table of member parameters and runs each frame through its
 * private chain, from the constant filter to the worst-of-neighbours selector, collecting finished
 * deviations in output_. Put moves whatever each member has ready one member further, in chain
 * order. Finish closes the members one after another, so each member's leftovers reach the next
 * before that one is closed.
 */
#include "calclib/detectors/wavedetector.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "calclib/intake/mvparameter.h"

// Each initializer fills the fields of VWaveChainParameters in declaration order: name, maker,
// constant length, extremum neighbourhood and window, wave maximum length and minimum amplitude,
// wave flags, filter minimum amplitude and length, and selector distance. Distortion, and any
// value outside the listed cases, falls through to the return after the switch.
VWaveChainParameters GetWaveChainParameters(VWaveFamily family, const VWaveContext& context)
{
    switch (family) {
    case VWaveFamily::Pit:
        return {L"VPitOverstepDetector", &VPointExtractors::MakePitPoint, context.wave.maxPitConstantLength, 1, 10, 10,
                0, 1, 1, 3, context.tuning.waveSelectorDistance};
    case VWaveFamily::Rich:
        return {L"VRichOverstepDetector", &VPointExtractors::MakeRichPoint, context.wave.maxRichConstantLength, 1, 30,
                30, 0, 0, 3, 5, 30};
    case VWaveFamily::Distortion:
        break;
    }
    return {L"VDistortionOverstepDetector", &VPointExtractors::MakeLevelPoint,
            context.wave.maxDistortionConstantLength, 1, 30, 30, 0, 1, 6, 6, 30};
}

VWaveOverstepDetector::VWaveOverstepDetector(VWaveFamily family, int32_t side, std::unique_ptr<VWaveCheck> check,
                                             const VWaveContext& context)
    : VWaveOverstepDetector(GetWaveChainParameters(family, context), side, std::move(check), context)
{
}

VWaveOverstepDetector::VWaveOverstepDetector(const VWaveChainParameters& p, int32_t side,
                                             std::unique_ptr<VWaveCheck> check, const VWaveContext& context)
    : name_(p.name),
      extractors_(context.ride),
      maker_(p.maker),
      side_(side),
      constantFilter_(p.constantLength, true),
      extremumFinder_(p.extremumNeighbourhood, p.extremumWindow),
      waveFinder_(p.waveMaxLength, p.waveMinAmplitude, p.waveFlags),
      waveFilter_(true, p.filterMinAmplitude, p.filterMinLength),
      check_(std::move(check)),
      selector_(p.selectorDistance, true, context.ride, context.tuning)
{
    // Checked after the members are built, because check_ holds the pointer only once the
    // initializers have run. A null check would otherwise be dereferenced in Put and Finish.
    if (!check_)
        throw std::invalid_argument("Null pointer");
}

VWaveOverstepDetector::~VWaveOverstepDetector()
{
    ReportUnprocessed(name_);
}

void VWaveOverstepDetector::MoveSelectorOut()
{
    while (!selector_.Empty()) {
        output_.push_back(selector_.Front());
        selector_.Pop();
    }
}

void VWaveOverstepDetector::Put(const VFramePtr& frame)
{
    const VPoint point = (extractors_.*maker_)(VSideSelector(side_), *frame);
    const double p = point.coord;
    // A frame without a place cannot be on a wave, and its distances would
    // decide nothing.
    if (!std::isfinite(p))
        return;
    // Example: with held deviations over [1000, 1020], a point at 1330 is 310 m from the nearer
    // end, so they are flushed before the point enters the chain. A point at 1310 is 290 m away
    // and flushes nothing.
    if (selector_.GetPendingCount() > 0) {
        const VInterval held = selector_.GetCoordRange();
        if (!held.Intersects(VInterval(p, p, true, true)) &&
            std::min(std::fabs(p - held.begin), std::fabs(p - held.end)) > 300.0) {
            selector_.Flush();
            MoveSelectorOut();
        }
    }
    // The previous coordinate less this one: -1 while the coordinate grows.
    double difference = 0;
    if (held_ > 0)
        difference = previous_ - p;
    previous_ = p;
    held_ = 1;
    selector_.SetDirection(difference >= 0 ? 1 : -1);

    constantFilter_.Put(point);
    PassReady(constantFilter_, extremumFinder_);
    PassReady(extremumFinder_, waveFinder_);
    PassReady(waveFinder_, waveFilter_);
    PassReady(waveFilter_, *check_);
    PassReady(*check_, selector_);
    while (selector_.Ready()) {
        output_.push_back(selector_.Front());
        selector_.Pop();
    }
}

void VWaveOverstepDetector::Finish()
{
    constantFilter_.Finish();
    FlushInto<VPoint>(constantFilter_, extremumFinder_);
    extremumFinder_.Finish();
    FlushInto<VExtremumPtr>(extremumFinder_, waveFinder_);
    waveFinder_.Finish();
    FlushInto<VWavePtr>(waveFinder_, waveFilter_);
    waveFilter_.Finish();
    FlushInto<VWavePtr>(waveFilter_, *check_);
    check_->Finish();
    FlushInto<VOverstepPtr>(*check_, selector_);
    selector_.Finish();
    MoveSelectorOut();
}
