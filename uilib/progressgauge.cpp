/*
 * Derives a gauge's step from its range and width, and from each call decides whether the window
 * pulses, redraws or does nothing.
 */
#include "uilib/progressgauge.h"

#include <algorithm>
#include <cstdlib>

void VProgressGauge::SetRange(int range)
{
    if (range != 0) {
        range_ = range;
        determinate_ = true;
    } else {
        determinate_ = false;
    }
}

int VProgressGauge::GetStep() const
{
    if (width_ <= 0 || range_ <= 0)
        return 1;
    // For example, range 1000 over 400 pixels gives 1000 / 400 = 2 units per pixel, and range 300
    // over 400 pixels gives 300 / 300 = 1.
    return std::max(1, range_ / std::min(range_, width_));
}

VProgressGauge::Action VProgressGauge::SetPosition(int value)
{
    if (!determinate_)
        return Action::Pulse;
    // The difference is taken in long long, so values far apart cannot overflow it.
    if (std::abs(static_cast<long long>(value) - value_) <= GetStep())
        return Action::None;
    value_ = value;
    return Action::SetValue;
}

VProgressGauge::Action VProgressGauge::Step()
{
    if (!determinate_)
        return Action::Pulse;
    const long long next = static_cast<long long>(value_) + 1;
    value_ = static_cast<int>(std::min<long long>(next, range_));
    return next % GetStep() == 0 ? Action::SetValue : Action::ValueOnly;
}
