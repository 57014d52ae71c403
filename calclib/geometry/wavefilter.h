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
#include <utility>
#include <vector>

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
    // The spans (smaller end, larger end) of the significant waves of the
    // history of one slope sign, so that the contradiction test looks only
    // at the spans that start inside the tested one. Most spans lie sorted
    // by their smaller end; the newest few wait unsorted until there are
    // enough of them to merge in one pass. A span that leaves is marked, and
    // the marked ones are dropped once they are half of all.
    // Spans of equal ends are interchangeable.
    class SpanIndex {
    public:
        void Insert(double begin, double end);
        // Removes one span with these ends; it must be there.
        void Erase(double begin, double end);
        // A span starts above begin and ends below end.
        bool HasInside(double begin, double end) const;

    private:
        using Span = std::pair<double, double>;
        void Merge();

        // Sorted by the smaller end; those before first_ have left, and
        // gone_ of them all.
        std::vector<Span> sorted_;
        std::size_t first_ = 0;
        std::size_t gone_ = 0;
        std::vector<Span> newest_;
    };
    // A recent wave: its middle, by which it leaves the history, and the
    // index that holds its span.
    struct HistoryEntry {
        double middle = 0;
        SpanIndex* index = nullptr;  // null when the wave is not indexed
        double begin = 0;
        double end = 0;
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
