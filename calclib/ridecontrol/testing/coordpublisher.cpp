/*
 * Builds the values a ride publishes into the coordinate server and writes them into the server's
 * holders. MakePublishedRide fills a VPublishedRide on a test way and then derives its two
 * current-position answers with SetCurrentPosition. PublishRide copies every field into the
 * matching holder of VCoordPublishedValues.
 */
#include "calclib/ridecontrol/testing/coordpublisher.h"

#include <cstring>

#include "calclib/ridecontrol/coordprocessor.h"
#include "calclib/ridecontrol/testing/coordway.h"

namespace testing_support {

VPublishedRide MakePublishedRide(int kilometres)
{
    VPublishedRide ride;
    ride.aprinfo = MakeCoordWay(kilometres);
    ride.points = VMvCoordPointPair{0.0, 0.0, 2000.0, 500.0};
    ride.rideTime = 1767225600;
    ride.direction = 1;
    ride.host.guid = L"seans-1";
    ride.host.fragment = L"frag-1";
    ride.car = VMvCarPair{L"ВПС-1", L"77001"};
    // This has to come last: SetCurrentPosition reads the points, ride time, direction, car, host
    // and a-priori data set above.
    SetCurrentPosition(ride, 1000, 60.0f);
    return ride;
}

void SetCurrentPosition(VPublishedRide& ride, uint32_t dpp, float speed)
{
    VCoordAnswerContext context;
    context.rideTime = ride.rideTime;
    context.direction = ride.direction;
    context.carName = ride.car.name;
    context.carCode = ride.car.code;
    // MakePublishedRide never sets hostId, so its default value goes into the answers.
    context.hostId = ride.host.hostId;
    // The ride side sends the session where the server sends the fragment.
    context.fragment = ride.host.guid;
    // The answers are built for the x that the ride's point pair gives this DPP, so moving the
    // points moves every answer.
    const double x = CoordAtDpp(ride.points, dpp);
    ride.current = BuildCoordAnswer(dpp, x, context, ride.aprinfo);
    ride.currentEx = BuildCoordAnswerEx(dpp, x, context, ride.aprinfo);
    // The built answers carry no chosen speed, so the 4 bytes of the float are copied over each
    // form's Speed field at the offset its own layout gives. The two forms have separate layouts,
    // so the offset is looked up twice.
    std::memcpy(ride.current.data() + FindCoordField(CoordAnswerLayout(), VCoordField::Speed).offset, &speed, 4);
    std::memcpy(ride.currentEx.data() + FindCoordField(CoordAnswerExLayout(), VCoordField::Speed).offset, &speed, 4);
}

void PublishRide(VCoordPublishedValues& values, const VPublishedRide& ride)
{
    // The holders are set in field order, and the two current answers come last.
    values.aprinfo.set(ride.aprinfo);
    values.points.set(ride.points);
    values.rideTime.set(ride.rideTime);
    values.direction.set(ride.direction);
    values.host.set(ride.host);
    values.car.set(ride.car);
    values.current.set(ride.current);
    values.currentEx.set(ride.currentEx);
}

}  // namespace testing_support
