#pragma once

// Drops candidate waves that a significant wave of opposite slope, lying
// strictly inside them, contradicts. Waves whose open spans overlap gather in
// a cluster; a wave that overlaps none of the cluster releases it, and each
// released wave passes unless the history of recent waves (those whose middles
// lie within 100 m of the newest) holds a contradicting one. A significant
// wave is at least the minimum length long or of at least the minimum
// amplitude.
//
// Errors: none. Threads: one filter belongs to one thread.

#include <deque>
#include <functional>
#include <map>
#include <utility>

#include "baselib/recycling.h"
#include "calclib/geometry/wave.h"

class VWaveFilter : public VQueuedDataProcessor<VWavePtr, VWavePtr, std::deque<VWavePtr, VRecyclingAllocator<VWavePtr>>> {
public:
    VWaveFilter(bool filtering, double minAmplitude, double minLength)
        : filtering_(filtering), minAmplitude_(minAmplitude), minLength_(minLength)
    {
    }
    ~VWaveFilter() override;

    void Put(const VWavePtr& wave) override;
    // Releases the cluster.
    void Finish() override;

    // No wave of the history contradicts the wave.
    bool IsUncontradicted(const VWave& wave) const;

private:
    // The significant waves of the history by their smaller end, one map per
    // slope sign, so that the contradiction test looks only at the waves that
    // start inside the tested span. The map holds the larger end.
    using SpanIndex =
        std::multimap<double, double, std::less<double>, VRecyclingAllocator<std::pair<const double, double>>>;
    // A recent wave: its middle, by which it leaves the history, and where
    // it is indexed.
    struct HistoryEntry {
        double middle = 0;
        SpanIndex* index = nullptr;  // null when the wave is not indexed
        SpanIndex::iterator at;
    };
    // A wave of the cluster with its open span.
    struct Pending {
        VWavePtr wave;
        VInterval span;
    };

    void FlushPending();
    void AddToHistory(const VWave& wave, const VInterval& span);

    bool filtering_;
    double minAmplitude_;
    double minLength_;
    std::deque<Pending, VRecyclingAllocator<Pending>> pending_;
    std::deque<HistoryEntry, VRecyclingAllocator<HistoryEntry>> history_;
    SpanIndex rising_;   // sign +1
    SpanIndex falling_;  // sign -1
};
