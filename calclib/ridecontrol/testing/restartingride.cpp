/*
 * Builds a test controller setup whose recorders ask for registration restarts. Each recorder's
 * onFrame reads the shared plan and sets the controller's request flag when a part reaches the
 * planned frame.
 */
#include "calclib/ridecontrol/testing/restartingride.h"

#include "calclib/ridecontrol/testing/generatedriderun.h"

namespace testing_support {

namespace {

// The real recorder, asking for a restart of registration as the plan says.
std::shared_ptr<VHookedRideRecorder> MakeRestartingRecorder(const std::shared_ptr<VRestartPlan>& plan)
{
    auto recorder = std::make_shared<VHookedRideRecorder>();
    // Reset for each recorder made, so every ride started from the setup gets the full number of
    // restarts.
    plan->asked = 0;
    recorder->onFrame = [plan](std::size_t, std::size_t inPart) {
        threads::safe_flag* request = plan->request.load();
        // An equality test, so each part asks at most once, at frame apart. With apart 0 it never
        // asks, because inPart is already 1 on a part's first frame.
        if (static_cast<int>(inPart) == plan->apart && plan->asked < plan->restarts && request) {
            ++plan->asked;
            request->set();
        }
    };
    return recorder;
}

}  // namespace

VRideControlSetup MakeRestartingRideSetup(const std::wstring& workFolder, const std::shared_ptr<VRestartPlan>& plan,
                                          const VRecorderHolder& recorder)
{
    VRideControlSetup setup = MakeTestRideSetup(workFolder);
    setup.folderClock = TestRideStart;
    setup.makeRecorder = [plan, recorder] {
        auto made = MakeRestartingRecorder(plan);
        *recorder = made;
        return made;
    };
    return setup;
}

}  // namespace testing_support
