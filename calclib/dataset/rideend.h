#pragma once

// What happens to a deviation that is still being measured when the ride's
// points run out. Every derived deviation list of the data set decides it
// here, so all of them agree: a run open at the last point (an excess, a
// half-wave after the last sign change, a check section not yet left) is
// closed and judged like any other, with the same length, corrupt and degree
// tests. Dropping it would silently lose a deviation that reaches the end of
// the recording.
//
// Errors: none of its own; a close action's exception reaches the caller.
// Threads: no state; call from the thread that owns the list being built.

#include <utility>

class VFindExcess;

// The one switch. Tests pin it.
inline constexpr bool kJudgeRunsOpenAtRideEnd = true;

// Closes the finder's run that is still open, when the switch says so; the
// closed run then waits in the finder's output like any other.
void CloseRunAtRideEnd(VFindExcess& finder);

// Runs the list's own closing step for a run open at the last point (a
// half-wave, a check section, a run the list tracks by hand), when the
// switch says so.
template <class Close>
void CloseAtRideEnd(Close&& close)
{
    if constexpr (kJudgeRunsOpenAtRideEnd)
        std::forward<Close>(close)();
}
