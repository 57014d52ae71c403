#pragma once

// The arithmetic of one progress gauge, apart from the window that draws it:
// whether it pulses or shows a value, its range and value, and which calls
// are worth a redraw. A gauge stands for range / min(range, width) range
// units per pixel (its step); a change smaller than that would not move a
// pixel, so it is not drawn.

class VProgressGauge {
public:
    // What the window does with the gauge after a call.
    enum class Action {
        None,        // nothing to draw
        Pulse,       // pulse once and update the window
        SetValue,    // show GetValue() and update the window
        ValueOnly,   // show GetValue() without updating the window
    };

    // A gauge starts pulsing, with the range it was made with.
    explicit VProgressGauge(int range) : range_(range) {}

    void SetWidth(int pixels) { width_ = pixels; }
    // A range other than 0 switches to showing values; 0 makes the gauge
    // pulse and keeps the range for a later switch back.
    void SetRange(int range);
    // Pulse mode: a pulse. Value mode: the value when it differs from the
    // current one by more than the step (values outside the range too).
    Action SetPosition(int value);
    // Pulse mode: a pulse. Value mode: one more, at most the range; the
    // window is updated when the new value is a whole multiple of the step.
    Action Step();

    // Range units per pixel; 1 when the range fits the width, and when the
    // gauge has no width or no positive range.
    int GetStep() const;
    int GetRange() const { return range_; }
    int GetValue() const { return value_; }
    bool IsDeterminate() const { return determinate_; }

private:
    int range_;
    int value_ = 0;
    int width_ = 0;
    bool determinate_ = false;
};
