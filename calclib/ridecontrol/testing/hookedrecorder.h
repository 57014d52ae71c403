#pragma once

// The real ride recorder with hooks that a test sets to act on the ride
// thread at a frame of its choosing (a restart, a pause, a look at what the
// ride publishes) where nothing else would let it: before each frame is
// written, with its number in the ride and in its part, and before the
// recordings are closed. It counts the frames and parts it was handed.

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

#include "calclib/dataset/riderecorder.h"

namespace testing_support {

class VHookedRideRecorder : public VRideRecorderControl {
public:
    VTime AddSegment(const VAprinfo& aprinfo, const VRecordingStart& start) override;
    std::wstring GetLastSegmentFolder() const override { return real_.GetLastSegmentFolder(); }
    VTime GetStartTime(std::size_t index) const override { return real_.GetStartTime(index); }
    void WriteRideId(const VHostInfo& ids) override { real_.WriteRideId(ids); }
    void WriteOverstep(const VBasicOverstep& overstep) override { real_.WriteOverstep(overstep); }
    void WriteFrame(const VMvParameter& frame) override;
    void FinalizeAll() override;

    std::size_t Frames() const { return frames_.load(); }
    std::size_t Parts() const { return parts_.load(); }

    // On the ride thread, before the frame is written: its number in the
    // ride and in its part, both from 1.
    std::function<void(std::size_t frame, std::size_t inPart)> onFrame;
    // On the ride thread, before the recordings are closed.
    std::function<void()> onFinalize;

private:
    VRideRecorder real_;
    std::atomic<std::size_t> frames_{0};
    std::atomic<std::size_t> parts_{0};
    std::size_t inPart_ = 0;
};

}  // namespace testing_support
