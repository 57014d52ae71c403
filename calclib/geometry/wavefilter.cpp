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
    HistoryEntry entry{w.GetMiddle(), nullptr, span.begin, span.end};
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

namespace {

// The larger end of a span that has left the index: no span ends below it.
constexpr double kGone = std::numeric_limits<double>::infinity();
// Unsorted spans that wait for a merge: few enough to look at one by one.
constexpr std::size_t kNewest = 32;

bool BeginsBefore(const std::pair<double, double>& a, const std::pair<double, double>& b)
{
    return a.first < b.first;
}

}  // namespace

void VWaveFilter::SpanIndex::Insert(double begin, double end)
{
    newest_.emplace_back(begin, end);
    if (newest_.size() >= kNewest)
        Merge();
}

void VWaveFilter::SpanIndex::Merge()
{
    // The new spans start near the end of the sorted ones, so they are merged
    // in from the back and only the spans after the first new one move.
    std::sort(newest_.begin(), newest_.end(), BeginsBefore);
    const std::size_t old = sorted_.size();
    sorted_.resize(old + newest_.size());
    std::size_t i = old;
    std::size_t j = newest_.size();
    std::size_t w = sorted_.size();
    while (j > 0) {
        if (i > first_ && BeginsBefore(newest_[j - 1], sorted_[i - 1]))
            sorted_[--w] = sorted_[--i];
        else
            sorted_[--w] = newest_[--j];
    }
    newest_.clear();
    // Drop the spans that left once they are half of all (on a ride going
    // forward they gather at the front, going back at the end).
    if (2 * gone_ > sorted_.size()) {
        sorted_.erase(std::remove_if(sorted_.begin(), sorted_.end(), [](const Span& g) { return g.second == kGone; }),
                      sorted_.end());
        first_ = 0;
        gone_ = 0;
    }
}

void VWaveFilter::SpanIndex::Erase(double begin, double end)
{
    const auto markGone = [this](Span& span) {
        span.second = kGone;
        ++gone_;
        // Skip the spans gone at the front.
        while (first_ < sorted_.size() && sorted_[first_].second == kGone)
            ++first_;
    };
    // On a ride going forward the oldest span is the first live one: no
    // search for it.
    if (first_ < sorted_.size() && sorted_[first_].first == begin && sorted_[first_].second == end) {
        markGone(sorted_[first_]);
        return;
    }
    const auto live = sorted_.begin() + static_cast<std::ptrdiff_t>(first_);
    auto it = std::lower_bound(live, sorted_.end(), Span(begin, 0), BeginsBefore);
    for (; it != sorted_.end() && it->first == begin; ++it)
        if (it->second == end) {
            markGone(*it);
            return;
        }
    for (auto n = newest_.begin(); n != newest_.end(); ++n)
        if (n->first == begin && n->second == end) {
            *n = newest_.back();
            newest_.pop_back();
            return;
        }
}

bool VWaveFilter::SpanIndex::HasInside(double begin, double end) const
{
    auto it = std::upper_bound(sorted_.begin() + static_cast<std::ptrdiff_t>(first_), sorted_.end(),
                               Span(begin, 0), BeginsBefore);
    for (; it != sorted_.end() && it->first < end; ++it)
        if (it->second < end)
            return true;
    for (const Span& n : newest_)
        if (n.first > begin && n.first < end && n.second < end)
            return true;
    return false;
}

void VWaveFilter::FlushPending()
{
    for (const Pending& p : pending_)
        if (IsUncontradicted(*p.wave))
            output_.push_back(p.wave);
    pending_.clear();
    while (!history_.empty() && std::fabs(history_.front().middle - history_.back().middle) > 100) {
        const HistoryEntry& gone = history_.front();
        if (gone.index)
            gone.index->Erase(gone.begin, gone.end);
        history_.pop_front();
    }
}
