#include "calclib/geometry/wavefilter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "calclib/geometry/stagerecords.h"

namespace {

// +1 for a wave of one coordinate or a slope that is not negative, else -1.
int SlopeSign(const VWave& w)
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
    const bool joins =
        std::any_of(pending_.begin(), pending_.end(), [&](const Pending& p) { return span.Intersects(p.span); });
    if (!joins)
        FlushPending();
    pending_.push_back({wave, span});
    AddToHistory(*wave, span);
}

void VWaveFilter::Finish()
{
    FlushPending();
}

void VWaveFilter::AddToHistory(const VWave& w, const VInterval& span)
{
    HistoryEntry entry{w.GetMiddle(), nullptr};
    const bool significant = w.GetLength() >= minLength_ || w.GetAmplitude() >= minAmplitude_;
    // A wave with a NaN end lies inside nothing and would break the order.
    if (significant && !std::isnan(span.begin) && !std::isnan(span.end)) {
        entry.index = SlopeSign(w) > 0 ? &rising_ : &falling_;
        entry.index->Insert(span.begin, span.end);
    }
    history_.push_back(entry);
}

bool VWaveFilter::IsUncontradicted(const VWave& wave) const
{
    const VInterval span = OpenSpan(wave);
    const SpanIndex& opposite = SlopeSign(wave) > 0 ? falling_ : rising_;
    // Inside: the smaller end above the wave's, the larger below the wave's.
    return !opposite.HasInside(span.begin, span.end);
}

void VWaveFilter::SpanIndex::Insert(double begin, double end)
{
    if (Size() != 0) {
        if (end < spans_.back().second)
            lastEndFall_ = inserted_;
        if (begin > spans_.back().first)
            lastBeginRise_ = inserted_;
    }
    spans_.emplace_back(begin, end);
    ++inserted_;
    bound_ = Bound::None;
}

void VWaveFilter::SpanIndex::EraseOldest()
{
    ++first_;
    bound_ = Bound::None;
    // The spans gone at the front are dropped once they are half of all.
    if (first_ == spans_.size()) {
        spans_.clear();
        first_ = 0;
    } else if (first_ >= 64 && 2 * first_ >= spans_.size()) {
        spans_.erase(spans_.begin(), spans_.begin() + static_cast<std::ptrdiff_t>(first_));
        first_ = 0;
    }
}

double VWaveFilter::SpanIndex::LargestBeginBelow(double end) const
{
    double largest = -std::numeric_limits<double>::infinity();
    for (std::size_t i = spans_.size(); i-- > first_;) {
        const Span& s = spans_[i];
        if (!(s.second < end))
            continue;
        // The older spans end at or below this one's larger end, and so
        // start there too: none starts above the bound.
        if (s.second <= largest)
            break;
        largest = std::max(largest, s.first);
    }
    return largest;
}

double VWaveFilter::SpanIndex::SmallestEndAbove(double begin) const
{
    double smallest = std::numeric_limits<double>::infinity();
    for (std::size_t i = spans_.size(); i-- > first_;) {
        const Span& s = spans_[i];
        if (!(s.first > begin))
            continue;
        // The older spans start at or above this one's smaller end, and so
        // end there too: none ends below the bound.
        if (s.first >= smallest)
            break;
        smallest = std::min(smallest, s.second);
    }
    return smallest;
}

bool VWaveFilter::SpanIndex::HasInside(double begin, double end) const
{
    if (Size() == 0)
        return false;
    // A step lies among the live spans when its earlier span does.
    const uint64_t oldest = inserted_ - Size();
    if (lastEndFall_ <= oldest) {
        if (bound_ != Bound::LargestBegin || key_ != end) {
            value_ = LargestBeginBelow(end);
            key_ = end;
            bound_ = Bound::LargestBegin;
        }
        return begin < value_;
    }
    if (lastBeginRise_ <= oldest) {
        if (bound_ != Bound::SmallestEnd || key_ != begin) {
            value_ = SmallestEndAbove(begin);
            key_ = begin;
            bound_ = Bound::SmallestEnd;
        }
        return value_ < end;
    }
    return std::any_of(spans_.begin() + static_cast<std::ptrdiff_t>(first_), spans_.end(),
                       [&](const Span& s) { return s.first > begin && s.second < end; });
}

void VWaveFilter::FlushPending()
{
    // The waves that pass move on; the pending ones hold nothing after.
    for (Pending& p : pending_)
        if (IsUncontradicted(*p.wave))
            output_.push_back(std::move(p.wave));
    pending_.clear();
    while (!history_.empty() && std::fabs(history_.front().middle - history_.back().middle) > 100) {
        if (history_.front().index)
            history_.front().index->EraseOldest();
        history_.pop_front();
    }
}
