#include "calclib/geometry/wavefilter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "baselib/processing.h"
#include "calclib/geometry/stagerecords.h"

namespace {

// +1 for a wave of one coordinate or a slope that is not negative, else -1.
int WaveSlopeSign(const VWave& w)
{
    const double x1 = w.GetFirst().coord;
    const double x2 = w.GetSecond().coord;
    if (x1 == x2)
        return 1;
    return (w.GetSecond().value - w.GetFirst().value) / (x2 - x1) >= 0 ? 1 : -1;
}

// The open span of a wave.
VInterval OpenSpan(const VWave& w)
{
    const double x1 = w.GetFirst().coord;
    const double x2 = w.GetSecond().coord;
    return VInterval(std::min(x1, x2), std::max(x1, x2), false, false);
}

}  // namespace

VWaveFilter::~VWaveFilter()
{
    if (!pending_.empty())
        WriteInputNotEmpty(L"VWaveFilter");
    if (!output_.empty())
        WriteOutputNotEmpty(L"VWaveFilter");
}

void VWaveFilter::Put(const VWavePtr& wave)
{
    if (!filtering_) {
        output_.push_back(wave);
        return;
    }
    const VInterval span = OpenSpan(*wave);
    // A span that starts at or after the end of the cluster's hull, or ends
    // at or before its start, meets none of the cluster: the new extreme's
    // own wave of one coordinate, going forward, is told at once.
    const bool nearHull = span.begin < hullEnd_ && span.end > hullBegin_;
    const bool joins = nearHull && std::any_of(pending_.begin(), pending_.end(),
                                               [&](const Pending& p) { return span.Intersects(p.span); });
    if (!joins)
        FlushPending();
    const int sign = WaveSlopeSign(*wave);
    pending_.push_back({wave, span, sign});
    // A NaN end moves neither bound: such a span meets nothing.
    if (span.begin < hullBegin_)
        hullBegin_ = span.begin;
    if (span.end > hullEnd_)
        hullEnd_ = span.end;
    AddToHistory(*wave, span, sign);
}

void VWaveFilter::Finish()
{
    FlushPending();
}

void VWaveFilter::AddToHistory(const VWave& w, const VInterval& span, int sign)
{
    HistoryEntry entry{w.GetMiddle(), nullptr};
    const bool significant = w.GetLength() >= minLength_ || w.GetAmplitude() >= minAmplitude_;
    // A wave with a NaN end lies inside nothing and would break the order.
    if (significant && !std::isnan(span.begin) && !std::isnan(span.end)) {
        entry.index = sign > 0 ? &rising_ : &falling_;
        entry.index->Insert(span.begin, span.end);
    }
    history_.push_back(entry);
}

bool VWaveFilter::IsUncontradicted(const VWave& wave) const
{
    return IsUncontradicted(OpenSpan(wave), WaveSlopeSign(wave));
}

bool VWaveFilter::IsUncontradicted(const VInterval& span, int sign) const
{
    const SpanIndex& opposite = sign > 0 ? falling_ : rising_;
    // Inside: the smaller end above the wave's, the larger below the wave's.
    return !opposite.HasInside(span.begin, span.end);
}

namespace {

constexpr uint64_t kNoWitness = std::numeric_limits<uint64_t>::max();

}  // namespace

// Going forward: spans ordered by the larger end, and the greatest smaller
// end is the bound.
struct VWaveFilter::SpanIndex::ByEnd {
    static constexpr Order kOrder = Order::EndsRise;
    static double Key(const Span& s) { return s.second; }
    static double Value(const Span& s) { return s.first; }
};

// Going back, the mirror image: negated, the smaller end orders the spans
// and the smallest larger end is the bound (exactly, as negation rounds
// nothing).
struct VWaveFilter::SpanIndex::ByBegin {
    static constexpr Order kOrder = Order::BeginsFall;
    static double Key(const Span& s) { return -s.first; }
    static double Value(const Span& s) { return -s.second; }
};

void VWaveFilter::SpanIndex::Insert(double begin, double end)
{
    if (Size() != 0) {
        // A step against an order leaves the bound found in that order
        // behind for good.
        if (end < spans_.back().second) {
            lastEndFall_ = inserted_;
            if (bound_.order == Order::EndsRise)
                bound_.order = Order::None;
        }
        if (begin > spans_.back().first) {
            lastBeginRise_ = inserted_;
            if (bound_.order == Order::BeginsFall)
                bound_.order = Order::None;
        }
    }
    spans_.emplace_back(begin, end);
    ++inserted_;
}

void VWaveFilter::SpanIndex::EraseOldest()
{
    ++first_;
    DropTakenFront(spans_, first_, 64);
}

template <class Key>
void VWaveFilter::SpanIndex::FindBound(double limit) const
{
    // From the newest span back: past those whose key is not below the
    // limit, the first whose key is at or below the greatest value so far
    // ends the search, as every older key, and so every older value (a
    // value never exceeds its key), is no greater.
    const uint64_t oldest = inserted_ - Size();
    Bound b{Key::kOrder, limit, -std::numeric_limits<double>::infinity(), oldest, kNoWitness};
    bool below = false;
    for (uint64_t n = inserted_; n-- > oldest;) {
        const Span& s = At(n);
        if (!(Key::Key(s) < limit))
            continue;
        if (!below) {
            b.reach = n + 1;
            below = true;
        }
        if (Key::Key(s) <= b.value)
            break;
        if (Key::Value(s) > b.value) {
            b.value = Key::Value(s);
            b.witness = n;
        }
    }
    bound_ = b;
}

template <class Key>
bool VWaveFilter::SpanIndex::Below(double limit, double x) const
{
    const uint64_t oldest = inserted_ - Size();
    Bound& b = bound_;
    // The last bound serves a limit no lower when its witness is still
    // there: the spans gone held no greater value.
    if (b.order != Key::kOrder || !(limit >= b.limit) || (b.witness != kNoWitness && b.witness < oldest)) {
        FindBound<Key>(limit);
    } else {
        b.reach = std::max(b.reach, oldest);
        for (; b.reach < inserted_; ++b.reach) {
            const Span& s = At(b.reach);
            if (!(Key::Key(s) < limit))
                break;
            if (Key::Value(s) > b.value) {
                b.value = Key::Value(s);
                b.witness = b.reach;
            }
        }
        b.limit = limit;
    }
    return x < b.value;
}

bool VWaveFilter::SpanIndex::HasInside(double begin, double end) const
{
    if (Size() == 0)
        return false;
    // A step lies among the live spans when its earlier span does.
    const uint64_t oldest = inserted_ - Size();
    if (lastEndFall_ <= oldest)
        return Below<ByEnd>(end, begin);
    if (lastBeginRise_ <= oldest)
        return Below<ByBegin>(-begin, -end);
    return std::any_of(spans_.begin() + static_cast<std::ptrdiff_t>(first_), spans_.end(),
                       [&](const Span& s) { return s.first > begin && s.second < end; });
}

void VWaveFilter::FlushPending()
{
    // The waves that pass move on; the pending ones hold nothing after.
    for (Pending& p : pending_)
        if (IsUncontradicted(p.span, p.sign))
            output_.push_back(std::move(p.wave));
    pending_.clear();
    hullBegin_ = std::numeric_limits<double>::infinity();
    hullEnd_ = -std::numeric_limits<double>::infinity();
    if (history_.size() == historyFirst_)
        return;
    const double newest = history_.back().middle;
    while (historyFirst_ < history_.size() && std::fabs(history_[historyFirst_].middle - newest) > 100) {
        if (history_[historyFirst_].index)
            history_[historyFirst_].index->EraseOldest();
        ++historyFirst_;
    }
    DropTakenFront(history_, historyFirst_, 64);
}
