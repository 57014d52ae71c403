#pragma once

// The detector benchmarks run their detectors over the fake track situation
// of the test fixtures (a way described fact by fact, looked up by a scan),
// not over the program's own: what those look-ups cost is test code inside
// the timed loop. This prints it, so that a figure is read without it.

#include <cstdio>

#include "calclib/oversteps/testing/fakes.h"

// seconds: the thread's processor time of the run the look-ups were counted
// in (the look-ups are timed so), over `items` frames (or whatever the unit
// names).
inline void PrintFakeShare(const char* label, const testing_support::FakeTrackSituation::VLookupCost& cost,
                           std::size_t items, double seconds, const char* unit = "frame")
{
    const double n = static_cast<double>(items);
    const double share = seconds > 0 ? cost.seconds / seconds : 0;
    const double without = seconds > cost.seconds ? n / (seconds - cost.seconds) : 0;
    std::printf("%s  the fake track situation: %.1f look-ups a %s, about %.0f %% of the processor time (%.3f s, "
                "timed apart); without them %.0f %ss/s\n",
                label, static_cast<double>(cost.queries) / n, unit, 100 * share, cost.seconds, without, unit);
}
