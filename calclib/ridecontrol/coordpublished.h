#pragma once

// What the ride side publishes for the coordinate server: eight values, each
// in a holder with its own mutex and change flag. The ride thread sets them
// one at a time; the server thread looks at each flag when a request comes
// and copies the value that changed (the flag cleared before the copy, so a
// set landing in between is seen at the next request, never lost). No code
// holds two of these mutexes at once.

#include <cstdint>
#include <string>

#include "baselib/threads.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/hostinfo.h"
#include "calclib/ridecontrol/coordanswer.h"

// The two points that tie the odometer count (DPP) to the absolute
// coordinate.
struct VMvCoordPointPair {
    double dpp1 = 0.0;
    double abs1 = 0.0;
    double dpp2 = 0.0;
    double abs2 = 0.0;

    bool operator==(const VMvCoordPointPair&) const = default;
};

// The measuring car: its name and its EKASUI code.
struct VMvCarPair {
    std::wstring name;
    std::wstring code;

    bool operator==(const VMvCarPair&) const = default;
};

struct VCoordPublishedValues {
    // The a-priori data of the current way.
    threads::safe_value<VAprinfo> aprinfo{VAprinfo(1)};
    threads::safe_value<VMvCoordPointPair> points;
    // Seconds since 1970.
    threads::safe_value<int64_t> rideTime;
    // As the ride side computes it; 0 when unset.
    threads::safe_value<int32_t> direction;
    threads::safe_value<VMvCarPair> car;
    // The computer's adapter text, the session and the fragment identifier.
    threads::safe_value<VHostInfo> host;
    // The current position in the old and the new form, as the ride side
    // built them.
    threads::safe_value<CoordAnswer> current;
    threads::safe_value<CoordAnswerEx> currentEx;

    // Constructed as Reset leaves them, but with every change flag clear.
    VCoordPublishedValues() = default;

    // Every value back to what no ride has touched, each followed by its
    // change flag: empty a-priori data, zero points, time and direction, an
    // empty car pair, a fresh host identity, zero-byte answers.
    void Reset();
};
