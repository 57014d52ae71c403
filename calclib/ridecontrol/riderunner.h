#pragma once

// A ride run without a window: a controller started with a ride description
// and polled every 25 ms as the window's timer polls it (its messages taken,
// the start point accepted as proposed, each closed part saved into a rides
// folder as it closes, finished or failed seen, Stop called); then the parts
// closed at the end saved. A stop asked for while it runs ends the ride as
// the end of its frames would. A part's recording folder goes once its data file
// is in place; one whose save failed stays for the recovery at the next
// start. The replay tool, the end-to-end tests and the benchmark run rides
// through it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/filename.h"
#include "calclib/ridecontrol/ridecontrol.h"

struct VRideRunResult {
    bool failed = false;
    // The failure as the log has it; empty when the ride did not fail.
    std::wstring failure;
    std::vector<VFileName> dataFiles;
    // Frames handed out by the binder, deviation and kilometre messages.
    int64_t frames = 0;
    int64_t deviations = 0;
    int64_t kilometres = 0;
    // The longest the polls waited for and took the controller's messages,
    // seconds: what the window's timer would have waited.
    double longestTake = 0.0;
    // The ride was stopped on request (stopRequested) before its frames
    // ended; what it made is saved all the same.
    bool stopped = false;
};

class VRideRunner {
public:
    // setup.makeRecorder may be empty (the real recorder); the runner keeps
    // every recorder made, to save its recording.
    VRideRunner(VRideControlSetup setup, std::wstring ridesFolder);
    ~VRideRunner();
    VRideRunner(const VRideRunner&) = delete;
    VRideRunner& operator=(const VRideRunner&) = delete;

    VRideRunResult Run(std::shared_ptr<VMvRideDescr> descr);
    VMvRideControl& Control() { return *control_; }

    // Asked on the polling thread at every poll while the ride goes on; the
    // first time it answers true, the ride is stopped as the end of its
    // frames ends it (what was received is processed and recorded) and
    // saved as at any end.
    std::function<bool()> stopRequested;
    // Called on the polling thread once the ride has finished or failed,
    // before Stop and the save (the benchmark reads its figures there).
    std::function<void()> onEnded;

private:
    std::wstring ridesFolder_;
    std::shared_ptr<std::vector<std::shared_ptr<VRideRecorderControl>>> recorders_;
    std::unique_ptr<VMvRideControl> control_;
};
