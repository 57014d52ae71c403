#pragma once

// The output queues of the detector stages.
//
// A stage keeps its results in a queue that keeps its storage (a ring that
// grows to the longest it has been and reuses its slots), so a steady stream
// of frames or deviations costs no allocation in the queue itself. The
// holder takes results through the pull side: Ready, Front, Pop during the
// data; Flush, then Front and Pop while not Empty at its end.
//
// Errors, for the whole detection library: stages and conditions have no
// error results; a null member or neighbour is refused with the "Null
// pointer" exception of the VException family when it is handed over, and
// an exception of a member stage or condition passes through unchanged.
// Threads: a stage belongs to the thread that pumps its chain and takes no
// lock; the speed ladders are built once and then only read.

#include "baselib/processing.h"
#include "calclib/intake/recordring.h"

// The plain output queue: Ready when it holds an item, Empty when it holds
// none; Flush and Finish do nothing.
template <class In, class Out>
using VRingQueuedProcessor = VQueuedDataProcessor<In, Out, VRecordRing<Out>>;

// The queue that keeps its last result back: Ready only while it holds two
// items or more, so the newest result waits until a further one arrives or
// until the holder drains the stage after Flush.
template <class In, class Out>
class VHoldLastQueuedProcessor : public VRingQueuedProcessor<In, Out> {
public:
    bool Ready() const override { return this->output_.size() > 1; }
};
