/*
 * Keeps the picture panel's zoom, pan and ruler mouse position as mouse calls arrive, and derives
 * the ruler ticks from zoom and scale.
 */
#include "mv/core/imageviewstate.h"

#include <algorithm>

// Example: zoom 2 with -5 steps gives 1, not -3.
void VImageViewState::Wheel(int steps) { zoom_ = std::max(1, zoom_ + steps); }

void VImageViewState::PressLeft(VViewPoint at)
{
    last_ = at;
    dragging_ = true;
}

void VImageViewState::Move(VViewPoint at, bool rulerPossible)
{
    if (dragging_) {
        // The pan moves by the mouse delta since the last point; from (10,10) to (13,8) it gains
        // (3,-2).
        pan_.x += at.x - last_.x;
        pan_.y += at.y - last_.y;
        last_ = at;
        return;
    }
    if (rulerPossible) {
        inside_ = true;
        mouse_ = at;
    }
}

void VImageViewState::Leave()
{
    inside_ = false;
    mouse_.reset();
}

std::vector<VRulerTick> VImageViewState::GetRulerTicks(double mmPerPixel) const
{
    // Spacing between consecutive ticks; tick n lies at n times it.
    const double d = zoom_ * mmPerPixel;
    std::vector<VRulerTick> ticks;
    for (int n = 0; n <= 100; ++n) {
        if (n % 10 == 0)
            ticks.push_back({n * d, 30, std::to_wstring(n)});
        else if (n % 5 == 0)
            ticks.push_back({n * d, 10, {}});
        else if (zoom_ > 2)
            ticks.push_back({n * d, 5, {}});
    }
    return ticks;
}
