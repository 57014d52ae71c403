#include "calclib/geometry/wavefilter.h"

#include <algorithm>
#include <cmath>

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
    HistoryEntry entry{w.GetMiddle(), nullptr, {}};
    const bool significant = w.GetLength() >= minLength_ || w.GetAmplitude() >= minAmplitude_;
    // A wave with a NaN end lies inside nothing and would break the order.
    if (significant && !std::isnan(span.begin) && !std::isnan(span.end)) {
        entry.index = SlopeSign(w) > 0 ? &rising_ : &falling_;
        entry.at = entry.index->emplace(span.begin, span.end);
    }
    history_.push_back(entry);
}

bool VWaveFilter::IsUncontradicted(const VWave& wave) const
{
    const VInterval span = OpenSpan(wave);
    const SpanIndex& opposite = SlopeSign(wave) > 0 ? falling_ : rising_;
    // Inside: the smaller end above the wave's, the larger below the wave's.
    for (auto it = opposite.upper_bound(span.begin); it != opposite.end() && it->first < span.end; ++it)
        if (it->second < span.end)
            return false;
    return true;
}

void VWaveFilter::FlushPending()
{
    for (const Pending& p : pending_)
        if (IsUncontradicted(*p.wave))
            output_.push_back(p.wave);
    pending_.clear();
    while (!history_.empty() && std::fabs(history_.front().middle - history_.back().middle) > 100) {
        if (history_.front().index)
            history_.front().index->erase(history_.front().at);
        history_.pop_front();
    }
}
