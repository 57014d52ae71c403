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

#include <cstdint>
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
    // history of one slope sign, in the order they came; they leave in the
    // same order.
    //
    // A released cluster is, on a ride going forward, the waves from one new
    // extreme back to the older ones: they share their larger end, and the
    // spans came with larger ends that never fall. Whether a span lies inside
    // (b, e) is then whether the largest smaller end among the spans that end
    // below e is above b, and that bound, found by walking back from the
    // newest span, serves the whole cluster. Going back, the cluster shares
    // its smaller end and the spans' smaller ends never rise: the mirror
    // bound serves. Spans in no such order (a turn of the ride) are looked at
    // one by one.
    class SpanIndex {
    public:
        // The newest span; no end is NaN.
        void Insert(double begin, double end);
        void EraseOldest();
        // A span starts above begin and ends below end.
        bool HasInside(double begin, double end) const;

    private:
        using Span = std::pair<double, double>;
        enum class Bound { None, LargestBegin, SmallestEnd };

        std::size_t Size() const { return spans_.size() - first_; }
        // The largest smaller end of the spans that end below end, -inf
        // when none does; needs larger ends that never fall.
        double LargestBeginBelow(double end) const;
        // The smallest larger end of the spans that start above begin, +inf
        // when none does; needs smaller ends that never rise.
        double SmallestEndAbove(double begin) const;

        // The live spans are those from first_ on.
        std::vector<Span> spans_;
        std::size_t first_ = 0;
        // Spans inserted so far, and the count at the later span of the
        // last step where the larger end fell and of the last where the
        // smaller end rose: the order of the live spans without looking.
        uint64_t inserted_ = 0;
        uint64_t lastEndFall_ = 0;
        uint64_t lastBeginRise_ = 0;
        // The last bound found, for its key, until the spans change.
        mutable Bound bound_ = Bound::None;
        mutable double key_ = 0;
        mutable double value_ = 0;
    };
    // A recent wave: its middle, by which it leaves the history, and the
    // index that holds its span.
    struct HistoryEntry {
        double middle = 0;
        SpanIndex* index = nullptr;  // null when the wave is not indexed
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
    // A vector keeps its capacity from cluster to cluster.
    std::vector<Pending> pending_;
    std::deque<HistoryEntry, VRecyclingAllocator<HistoryEntry>> history_;
    SpanIndex rising_;   // sign +1
    SpanIndex falling_;  // sign -1
};
