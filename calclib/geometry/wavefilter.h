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
#include <limits>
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
    // spans came with larger ends that never fall. A span lies inside (b, e)
    // when the largest smaller end among the spans that end below e is above
    // b; those spans are the oldest ones up to a point, and as the ride goes
    // on that point only moves on, so the bound grows by the spans that came
    // since the last question. Going back, the mirror holds: the cluster
    // shares its smaller end, the spans came with smaller ends that never
    // rise, and the smallest larger end among the spans that start above b
    // answers. Spans in no such order (a turn of the ride) are looked at one
    // by one.
    class SpanIndex {
    public:
        // The newest span; no end is NaN. Inlined, as AddToHistory is.
        [[gnu::always_inline]] inline void Insert(double begin, double end);
        void EraseOldest();
        // A span starts above begin and ends below end.
        bool HasInside(double begin, double end) const;

    private:
        using Span = std::pair<double, double>;
        enum class Order { None, EndsRise, BeginsFall };
        struct ByEnd;
        struct ByBegin;
        // The bound of the last question: the spans numbered from the
        // oldest live one up to reach lie below the limit, and the greatest
        // value among them is that of the span numbered witness (none when
        // there is no such span).
        struct Bound {
            Order order = Order::None;
            double limit = 0;
            double value = 0;
            uint64_t reach = 0;
            uint64_t witness = 0;
        };

        std::size_t Size() const { return spans_.size() - first_; }
        // The span numbered n (counting every span inserted).
        const Span& At(uint64_t n) const { return spans_[static_cast<std::size_t>(n - (inserted_ - spans_.size()))]; }
        // x is below the greatest value of the spans whose key is below the
        // limit, in the order whose keys never fall.
        template <class Key>
        bool Below(double limit, double x) const;
        template <class Key>
        void FindBound(double limit) const;

        // The live spans are those from first_ on.
        std::vector<Span> spans_;
        std::size_t first_ = 0;
        // Spans inserted so far, and the count at the later span of the
        // last step where the larger end fell and of the last where the
        // smaller end rose: the order of the live spans without looking.
        uint64_t inserted_ = 0;
        uint64_t lastEndFall_ = 0;
        uint64_t lastBeginRise_ = 0;
        mutable Bound bound_;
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
        int sign;  // of the slope
    };

    void FlushPending();
    // Inlined into Put: every candidate wave, some ten a frame, passes here,
    // and as a call of its own the saving of registers cost a third of it.
    [[gnu::always_inline]] inline void AddToHistory(const VWave& wave, const VInterval& span, int sign);
    bool IsUncontradicted(const VInterval& span, int sign) const;

    bool filtering_;
    double minAmplitude_;
    double minLength_;
    // A vector keeps its capacity from cluster to cluster.
    std::vector<Pending> pending_;
    // The least smaller and the greatest larger end of the cluster's spans.
    double hullBegin_ = std::numeric_limits<double>::infinity();
    double hullEnd_ = -std::numeric_limits<double>::infinity();
    // The recent waves are those from historyFirst_ on.
    std::vector<HistoryEntry> history_;
    std::size_t historyFirst_ = 0;
    SpanIndex rising_;   // sign +1
    SpanIndex falling_;  // sign -1
};
