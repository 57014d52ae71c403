#pragma once

// The odometer table of a network ride part: the first and the latest
// (odometer count, absolute coordinate) seen, whose pair lets the
// coordinate server turn a count that a client asks for into a coordinate.
// The pair it gives is never two points with the same count: such a pair
// defines no line, and the server would take it as no data.
//
// Threads: one owner (the ride thread).

#include <cstdint>

#include "calclib/ridecontrol/coordpublished.h"

class VDppCoordTable {
public:
    // Adds the coordinate of a frame with its odometer count; true when the
    // summary changed (and is to be published).
    bool Add(double absCoord, uint32_t dpp);
    // The first point and the latest point of another count.
    const VMvCoordPointPair& GetSummary() const { return summary_; }
    // Back to no point, at the start of a ride part.
    void Clear();

private:
    bool hasFirst_ = false;
    uint32_t firstDpp_ = 0;
    double firstAbs_ = 0.0;
    VMvCoordPointPair summary_;
};
