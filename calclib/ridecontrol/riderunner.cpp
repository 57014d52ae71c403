#include "calclib/ridecontrol/riderunner.h"

#include <algorithm>
#include <chrono>

#include "baselib/threads.h"
#include "calclib/chain/riderecordercontrol.h"
#include "calclib/dataset/rideassembly.h"
#include "calclib/dataset/riderecorder.h"
#include "calclib/options/calcoptions.h"

VRideRunner::VRideRunner(VRideControlSetup setup, std::wstring ridesFolder)
    : ridesFolder_(std::move(ridesFolder)),
      recorders_(std::make_shared<std::vector<std::shared_ptr<VRideRecorderControl>>>())
{
    auto make = setup.makeRecorder;
    auto recorders = recorders_;
    setup.makeRecorder = [make, recorders] {
        std::shared_ptr<VRideRecorderControl> recorder =
            make ? make() : std::static_pointer_cast<VRideRecorderControl>(std::make_shared<VRideRecorder>());
        recorders->push_back(recorder);
        return recorder;
    };
    control_ = std::make_unique<VMvRideControl>(std::move(setup));
}

VRideRunner::~VRideRunner() = default;

VRideRunResult VRideRunner::Run(std::shared_ptr<VMvRideDescr> descr)
{
    // A saved file keeps the decoding modes its part ran by, and its curve
    // marking reads the calculation options the part ran by, not what the
    // window may set while the ride goes on.
    const auto fileContext = [&control = *control_](const std::wstring& folder) {
        VRideFileContext context;
        const auto options = control.recordingCalcOptions.get();
        if (const auto found = options.find(folder); found != options.end())
            context.calcOptions = found->second;
        const auto detect = control.recordingDetectOptions.get();
        if (const auto found = detect.find(folder); found != detect.end())
            context.options = found->second;
        return context;
    };
    VRideRunResult result;
    recorders_->clear();
    VMvRideControl& control = *control_;
    const auto take = [&] {
        const auto before = std::chrono::steady_clock::now();
        std::deque<VMvMessageData> messages = control.TakeMessages();
        result.longestTake = std::max(
            result.longestTake, std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count());
        for (const VMvMessageData& m : messages) {
            if (m.kind == kMessageDeviation)
                ++result.deviations;
            else if (m.kind == kMessageKilometre)
                ++result.kilometres;
        }
    };
    // Each closed part is saved once, and its recording folder removed once
    // its file is in place; one whose save failed stays for the recovery at
    // the next start.
    std::vector<std::wstring> saved;
    const auto save = [&](const std::wstring& folder) {
        if (folder.empty() || std::find(saved.begin(), saved.end(), folder) != saved.end())
            return;
        saved.push_back(folder);
        const VRideFileResult file = SaveSegmentFolder(folder, ridesFolder_, ridesFolder_, fileContext(folder));
        if (file.written)
            result.dataFiles.push_back(file.dataFile);
    };
    const auto saveClosed = [&] {
        for (const VMvClosedRecording& closed : control.TakeClosedRecordings())
            save(closed.folder);
    };
    const bool started = control.Start(std::move(descr));
    if (started) {
        // The window's timer: accept the point the binder proposes.
        const VStartPointAnswerer accept = [](const std::wstring&, float, double, const VWayCoord& proposed) {
            return std::optional<VWayCoord>(proposed);
        };
        while (!control.finished.get() && !control.failed_flag.get()) {
            if (stopRequested && stopRequested() && !result.stopped) {
                result.stopped = true;
                control.RequestStop();
            }
            take();
            control.ConfirmStartPoint(accept);
            // The closed parts are saved while the ride goes on, as the
            // window does; once it is finishing, after its end (so that
            // what the ride took is told apart from what its save took).
            if (control.partFinished.get())
                control.partFinished.set(false);
            if (control.rideState.get() != kRideFinishing)
                saveClosed();
            SleepMs(25);
        }
    }
    if (onEnded)
        onEnded();
    result.failed = !started || control.failed_flag.get();
    result.failure = control.failureText.get();
    if (result.failed && result.failure.empty())
        result.failure = L"Ошибка в процессе поездки";
    result.frames = control.frameCount.get() + (control.frameCount.get() > 0 ? 1 : 0);
    control.Stop();
    take();

    // Every recording closed by the ride (also one that failed) is saved:
    // the parts the controller closed, and the last recording of each
    // recorder, which a ride that failed before closing it leaves open.
    saveClosed();
    for (const std::shared_ptr<VRideRecorderControl>& recorder : *recorders_) {
        recorder->FinalizeAll();
        save(recorder->GetLastSegmentFolder());
    }
    return result;
}
