#pragma once

// A generated ride as the controller is started with it: its description
// for a fast replay of its frame file over its way (the generated way
// itself, or the way loaded back from its track database), the controller's
// setup of a test (loopback coordinate server, a replay clock that never
// waits), and the process-wide state a ride reads, set up for the life of a
// scope.

#include <memory>
#include <optional>
#include <string>

#include "calclib/acquisition/ridedescr.h"
#include "calclib/ride/testing/generatedride.h"
#include "calclib/ride/testing/generatedridedb.h"
#include "calclib/ridecontrol/ridecontrol.h"

namespace testing_support {

// A fast replay of the ride's frame file over its way, bound at the way's
// first point.
std::shared_ptr<VMvRideDescr> DescribeGeneratedRide(const VGeneratedRide& ride, const std::string& frameFile,
                                                    const VTime& start);
// When the tests' rides start: 13 March 2026, 11:59.
VTime TestRideStart();
// A kilometre of the generated ride, without defects: a short ride whose
// parts and saves a test can afford many of.
VGeneratedRideSpec OneKilometreSpec();
VRideControlSetup MakeTestRideSetup(const std::wstring& workFolder);
// A start point that never comes: the ride waits for a kilometre post and
// may not bind at one, so its frames wait until the ride ends.
void WaitForAPointThatNeverComes(VMvRideDescr& descr);
// The start point of the description and of its first route item (a copy
// of its own, the route's other items keep theirs).
void SetStartPoint(VMvRideDescr& descr, const VWayCoord& start);

// A route item over a copy of the first item's way from `start` to `end`
// (absolute coordinates), whose change-of-track point is at `point`, or
// which has none; so that a test has the end of a part announced where it
// wants.
VRouteItem MakeRoutePart(const VRouteItem& first, std::optional<double> point, double start, double end);

// The replay of a frame file (data source 1) over the way the key names,
// loaded from the track database file with LoadAprinfo at the start's date;
// the route from the way's first to its last point in the kilometre
// direction. Null, with the reason in error, when the frame file cannot be
// read or the way cannot be loaded.
struct VReplayRequest {
    std::string frameFile;
    std::string database;
    VGeneratedWayKey way;
    int kmDirection = 1;
    // The start point; the way's first point when not set.
    bool hasStart = false;
    VWayCoord start;
    // Bound by the frames' own coordinates (the measuring computer's), not
    // at the start point.
    bool byComputer = false;
    VTime time;
};
std::shared_ptr<VMvRideDescr> DescribeReplay(const VReplayRequest& request, std::wstring& error);

// What a ride of the generated ride reads of the process for the life of
// the scope: the option sets, the track situation of its way, the
// coordinate correction, the detection tables and the condition makers.
class VRideProcessScope {
public:
    explicit VRideProcessScope(const VGeneratedRide& ride);
    ~VRideProcessScope();
    VRideProcessScope(const VRideProcessScope&) = delete;
    VRideProcessScope& operator=(const VRideProcessScope&) = delete;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace testing_support
