#pragma once

// Candidate waves from the extremes of the extremum finder. Each new extremum
// is paired with every held extremum, from the newest (itself: a wave of
// length and amplitude 0) back to the oldest, and nearly every pair leaves as
// a wave; the choice among them is left to the wave filter and to the
// detectors' checks. With bit 0 of the flags set, an ordered pair of opposite
// kinds within the maximum length and of at least the minimum amplitude is
// withheld when an extremum between them leaves the range of their values.
// Extrema older than the maximum length are dropped after the pairing.
//
// Errors: none. Threads: one finder belongs to one thread.

#include <cstdint>
#include <deque>
#include <vector>

#include "baselib/recycling.h"
#include "calclib/geometry/extremumfinder.h"
#include "calclib/geometry/wave.h"

class VFindWave : public VQueuedDataProcessor<VExtremumPtr, VWavePtr, std::deque<VWavePtr, VRecyclingAllocator<VWavePtr>>> {
public:
    VFindWave(double maxLength, double minAmplitude, uint32_t flags)
        : maxLength_(maxLength), minAmplitude_(minAmplitude), flags_(flags)
    {
    }
    ~VFindWave() override;

    void Put(const VExtremumPtr& extremum) override;
    // Releases the held extrema; emits nothing.
    void Finish() override;

private:
    void PairNewest();

    double maxLength_;
    double minAmplitude_;
    uint32_t flags_;
    // The held extrema are those from first_ on; a vector is indexed at
    // once when the pairing walks back over them.
    std::vector<VExtremumPtr> held_;
    std::size_t first_ = 0;
};
