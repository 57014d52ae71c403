#pragma once

#include "baselib/speeds.h"

// The track situation as the deviation model asks it: the a-priori facts of
// the way at a coordinate. The deviation model lies below the library that
// builds the situation, so it declares here what it asks, and the situation
// answers it.
class VTrackSituation {
public:
    virtual ~VTrackSituation() = default;

    // The permitted speeds at the absolute coordinate.
    virtual VSpeeds GetSpeeds(double coord) const = 0;
};
