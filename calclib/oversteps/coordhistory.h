#pragma once

// The last two coordinates of the frames a detector saw, which give its
// direction of travel: the older minus the newer, positive while the
// coordinate decreases. Until two are held the fallback answers. Holds no
// more than two values and allocates nothing.
class VCoordHistory {
public:
    explicit VCoordHistory(double fallback = 0) : fallback_(fallback) {}

    // Takes the coordinate; returns GetDelta.
    double Push(double x)
    {
        if (count_ < 2) {
            held_[count_++] = x;
        } else {
            held_[0] = held_[1];
            held_[1] = x;
        }
        return GetDelta();
    }
    double GetDelta() const { return count_ == 2 ? held_[0] - held_[1] : fallback_; }
    double GetFallback() const { return fallback_; }

private:
    double fallback_;
    double held_[2] = {0, 0};
    int count_ = 0;
};
