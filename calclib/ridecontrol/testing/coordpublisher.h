#pragma once

// A ride's values as the ride side publishes them into the coordinate
// server: the a-priori data of the way, the point pair, ride time,
// direction, host identity, car pair and the two current-position answers.

#include <cstdint>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/hostinfo.h"
#include "calclib/ridecontrol/coordanswer.h"
#include "calclib/ridecontrol/coordpublished.h"

namespace testing_support {

struct VPublishedRide {
    VAprinfo aprinfo{1};
    VMvCoordPointPair points;
    int64_t rideTime = 0;
    int32_t direction = 0;
    VHostInfo host;
    VMvCarPair car;
    CoordAnswer current{};
    CoordAnswerEx currentEx{};
};

// A ride on MakeCoordWay(kilometres): points (0, 0) and (2000, 500), so DPP
// d lies at d / 4 m; time 1767225600, direction 1, session "seans-1" and
// fragment "frag-1", car "ВПС-1" "77001"; the current answers at DPP 1000
// as the ride side builds them (speed 60 km/h, the session at 613 of the
// new form).
VPublishedRide MakePublishedRide(int kilometres = 5);

// The current answers of the ride side at a DPP on the ride's points.
void SetCurrentPosition(VPublishedRide& ride, uint32_t dpp, float speed);

// Publishes every value, one holder at a time, as the ride thread does.
void PublishRide(VCoordPublishedValues& values, const VPublishedRide& ride);

}  // namespace testing_support
