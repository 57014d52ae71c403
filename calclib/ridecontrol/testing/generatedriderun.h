#pragma once

// A generated ride as the controller is started with it: its description
// for a fast replay of its frame file over its way, and the controller's
// setup of a test (loopback coordinate server, a replay clock that never
// waits).

#include <memory>
#include <string>

#include "calclib/acquisition/ridedescr.h"
#include "calclib/ride/testing/generatedride.h"
#include "calclib/ridecontrol/ridecontrol.h"

namespace testing_support {

std::shared_ptr<VMvRideDescr> DescribeGeneratedRide(const VGeneratedRide& ride, const std::string& frameFile,
                                                    const VTime& start);
VRideControlSetup MakeTestRideSetup(const std::wstring& workFolder);

}  // namespace testing_support
