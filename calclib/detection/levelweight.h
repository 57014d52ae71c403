#pragma once

// Two small frame stages of the level family.
//
// VLevelWeightCalculator gives every frame a weight between 0 and 1 saying
// how strongly it belongs to a curve of one sign: 1 inside such a curve (the
// frame's curveSign), a share of the curve's frames in the stretches around
// it, taken over the frames within the weight base on either side. One
// calculator per sign writes its own slot of the frame's levelWeights (0 for
// any other sign, 1 for -1, 2 for +1) and marks it in levelWeighted.
//
// VMvParameterDelay holds the frames until the newest lies more than its
// distance from them, whichever way the ride runs.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "calclib/detection/stagequeue.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/intake/recordring.h"

// LEVEL_WEIGHT_BASE of the tuning file (m), read once.
double ResolveLevelWeightBase();

class VLevelWeightCalculator
    : public VRingQueuedProcessor<std::shared_ptr<VMvParameter>, std::shared_ptr<VMvParameter>> {
public:
    // The window spans twice the base.
    explicit VLevelWeightCalculator(int sign, double weightBase = 50.0);
    void Put(const std::shared_ptr<VMvParameter>& frame) override;
    // Weighs and releases every held frame, the last ones with ever fewer
    // frames ahead of them.
    void Flush() override;

    int GetSign() const { return sign_; }
    double GetWindow() const { return window_; }
    std::size_t GetHeldCount() const { return buffer_.size(); }

private:
    // The index of the first frame not yet weighted; the buffer's size when
    // all are (the weighted frames are always a prefix).
    std::size_t FindUnweighted() const;
    void ComputeWeight(std::size_t index);
    // Lets the oldest held frame go.
    void Release();

    int sign_;
    double window_;
    std::size_t slot_;
    VRecordRing<std::shared_ptr<VMvParameter>> buffer_;
    // Per held frame, in step with buffer_, what the stage reads of it:
    // kept side by side so that the weighing and the search for the first
    // frame not yet weighed read this small ring, not frame records (some
    // kilobytes each) scattered over the hundred metres held.
    struct Held {
        // The frames of the sign taken in so far, itself included, so the
        // count over any run of held frames is a difference.
        uint64_t count = 0;
        double coord = 0.0;
        bool ofSign = false;
        // The frame's mark in levelWeighted, as this stage set it.
        bool weighted = false;
    };
    VRecordRing<Held> held_;
    uint64_t counted_ = 0;
    // The weighted frames at the front as this stage counts them: the
    // search's first guess.
    std::size_t weighted_ = 0;
};

class VMvParameterDelay
    : public VRingQueuedProcessor<std::shared_ptr<VMvParameter>, std::shared_ptr<VMvParameter>> {
public:
    explicit VMvParameterDelay(double distance = 0.0) : distance_(distance) {}
    void SetDistance(double distance) { distance_ = distance; }
    double GetDistance() const { return distance_; }

    void Put(const std::shared_ptr<VMvParameter>& frame) override;
    void Flush() override;

    std::size_t GetHeldCount() const { return buffer_.size(); }
    // Released frames not yet taken.
    std::size_t GetReleasedCount() const { return output_.size(); }

private:
    double distance_;
    VRecordRing<std::shared_ptr<VMvParameter>> buffer_;
};
