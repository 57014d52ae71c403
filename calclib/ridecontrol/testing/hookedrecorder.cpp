/*
 * Counts before forwarding. A new segment opens a part and zeroes the in-part count. Each frame
 * then raises both counts, fires onFrame and only after that is written.
 */
#include "calclib/ridecontrol/testing/hookedrecorder.h"

namespace testing_support {

VTime VHookedRideRecorder::AddSegment(const VAprinfo& aprinfo, const VRecordingStart& start)
{
    ++parts_;
    inPart_ = 0;
    return real_.AddSegment(aprinfo, start);
}

void VHookedRideRecorder::WriteFrame(const VMvParameter& frame)
{
    const std::size_t n = ++frames_;
    ++inPart_;
    if (onFrame)
        onFrame(n, inPart_);
    real_.WriteFrame(frame);
}

void VHookedRideRecorder::FinalizeAll()
{
    if (onFinalize)
        onFinalize();
    real_.FinalizeAll();
}

}  // namespace testing_support
