/*
 * Feeds the frames within half a base of frame i through an extremum finder into a wave finder and
 * keeps the wave of largest amplitude.
 */
#include "calclib/geometry/maxwave.h"

#include <algorithm>

#include "calclib/geometry/wavefinder.h"
#include "vztlib/parameters.h"

VWavePtr FindMaxWave(const VParameter& parameter, uint64_t i, double base, const VAbsCoordData& coordinates,
                     double extremumThreshold, double waveThreshold)
{
    const uint64_t count = std::min(parameter.GetCount(), coordinates.GetCount());
    if (i >= count)
        return nullptr;
    const double x = coordinates.GetItem(i);
    const uint64_t from = coordinates.FindIndex(x - base / 2, true);
    const uint64_t to = std::min(coordinates.FindIndex(x + base / 2, true), count - 1);
    // An empty or inverted range gives no wave.
    if (from > to || from >= count)
        return nullptr;

    VFindExtremum extremes(extremumThreshold, base / 2);
    VFindWave waves(waveThreshold, 0, 1);
    VWavePtr best;
    // Strict > keeps the earliest of waves with equal amplitude.
    auto takeWaves = [&] {
        for (; waves.Ready(); waves.Pop())
            if (!best || waves.Front()->GetAmplitude() > best->GetAmplitude())
                best = waves.Front();
    };
    for (uint64_t j = from; j <= to; ++j) {
        extremes.Put(VPoint(coordinates.GetItem(j), parameter.GetItem(j), parameter.GetCorrupt(j)));
        MoveReady<VExtremumPtr>(extremes, waves);
        takeWaves();
    }
    // Extremes are finished and moved first, so the last ones reach the wave finder before it is
    // finished.
    extremes.Finish();
    MoveReady<VExtremumPtr>(extremes, waves);
    waves.Finish();
    takeWaves();
    return best;
}
