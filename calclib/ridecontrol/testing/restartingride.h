#pragma once

// A ride whose recorder asks for restarts of registration a set number of
// frames into each part, for the tests of the saves of a ride's parts; and
// the reports of the ride saver (ridesaver.cpp), a program of its own that
// rides such a ride and saves its parts, for the tests that kill the process
// around the saves.

#include <atomic>
#include <cstdint>
#include <memory>

#include "baselib/threads.h"
#include "calclib/ridecontrol/ridecontrol.h"
#include "calclib/ridecontrol/testing/hookedrecorder.h"

namespace testing_support {

// When to ask for the restarts: once a part has had `apart` frames written,
// until `restarts` were asked for, through `request` (the controller's
// restart request, set by whoever runs the ride). Read on the ride thread.
struct VRestartPlan {
    int apart = 0;
    int restarts = 0;
    int asked = 0;
    std::atomic<threads::safe_flag*> request{nullptr};
};

// The latest recorder a setup made, for a test to count what it was handed.
using VRecorderHolder = std::shared_ptr<std::shared_ptr<VHookedRideRecorder>>;

// The controller's setup of a test (MakeTestRideSetup) over the work folder,
// its folders named by the rides' start (TestRideStart), whose every ride is
// recorded by the real recorder asking for restarts as the plan says; each
// recorder made is kept in `recorder`.
VRideControlSetup MakeRestartingRideSetup(const std::wstring& workFolder, const std::shared_ptr<VRestartPlan>& plan,
                                          const VRecorderHolder& recorder);

// What the ride saver reports on its standard output, three 64-bit numbers
// at a time: the kind, then two values.
enum VRideSaverReport : int64_t {
    // The ride reached its end; its parts' recordings are kept, unsaved:
    // the parts, the frames recorded.
    kRideSaverRidden = 1,
    // Every part saved into the rides folder (0, 0).
    kRideSaverSaved = 2,
};

}  // namespace testing_support
