// The ride saver: rides the kilometre of the generated ride to its end and
// saves its parts as the window does, for the tests that kill the process
// before, during or after the saves (ridesave_test starts it).
//   ridesaver <frame file> <work folder> <rides folder> <frames apart> <restarts>
// The recorder asks for a restart of registration once a part has had
// <frames apart> frames, <restarts> times. The ride's parts are reported on
// the standard output (VRideSaverReport); on the word 's' from the standard
// input each part is saved into the rides folder and that reported; then it
// waits to be killed. It ends by itself when its standard input is closed.
// The segment folders go into the temporary folder of the profile that HOME
// (or USERPROFILE) names. Exit code 2 for bad arguments, 3 when the ride
// could not be started, 4 when it failed, 5 when a report could not be
// written.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "baselib/appfolders.h"
#include "baselib/encoding.h"
#include "baselib/threads.h"
#include "calclib/dataset/rideassembly.h"
#include "calclib/ride/testing/generatedride.h"
#include "calclib/ridecontrol/ridecontrol.h"
#include "calclib/ridecontrol/testing/generatedriderun.h"
#include "calclib/ridecontrol/testing/restartingride.h"
#include "platform/locale.h"

namespace testing_support {

namespace {

// What to ride: the kilometre of the generated ride (OneKilometreSpec) from
// its frame file, into the work and rides folders, with the restarts.
struct VRideSaverRun {
    std::string frameFile;
    std::string workFolder;
    std::string ridesFolder;
    int apart = 0;
    int restarts = 0;
};

// One report in one write, so that the test reads it whole.
bool Report(VRideSaverReport kind, int64_t first, int64_t second)
{
    const int64_t report[3] = {kind, first, second};
    return write(STDOUT_FILENO, report, sizeof report) == static_cast<ssize_t>(sizeof report);
}

// The next word from the standard input; 0 once it is closed.
char Word()
{
    char word = 0;
    while (read(STDIN_FILENO, &word, 1) != 1)
        if (errno != EINTR)
            return 0;
    return word;
}

int RideAndSave(const VRideSaverRun& run)
{
    VAppFolders::Instance();
    const VGeneratedRide ride(OneKilometreSpec());
    const VRideProcessScope process(ride);
    auto plan = std::make_shared<VRestartPlan>();
    plan->apart = run.apart;
    plan->restarts = run.restarts;
    auto recorder = std::make_shared<std::shared_ptr<VHookedRideRecorder>>();
    VMvRideControl control(MakeRestartingRideSetup(Utf8ToWString(run.workFolder), plan, recorder));
    plan->request = &control.restartRequest;
    if (!control.Start(DescribeGeneratedRide(ride, run.frameFile, TestRideStart()))) {
        std::cerr << "ridesaver: the ride could not be started\n";
        return 3;
    }
    while (!control.finished.get() && !control.failed_flag.get()) {
        control.TakeMessages();
        SleepMs(5);
    }
    if (control.failed_flag.get()) {
        std::cerr << "ridesaver: the ride failed\n";
        return 4;
    }
    control.Stop();
    const std::vector<VMvClosedRecording> closed = control.TakeClosedRecordings();
    const int64_t frames = *recorder ? static_cast<int64_t>((*recorder)->Frames()) : 0;
    if (!Report(kRideSaverRidden, static_cast<int64_t>(closed.size()), frames))
        return 5;
    // Unsaved until asked: a kill before the word leaves every part to the
    // recovery.
    if (Word() != 's')
        return 0;
    const std::wstring rides = Utf8ToWString(run.ridesFolder);
    for (const VMvClosedRecording& part : closed)
        SaveSegmentFolder(part.folder, rides, rides, VRideFileContext());
    if (!Report(kRideSaverSaved, 0, 0))
        return 5;
    // Waits to be killed; a test that is gone closes the input.
    while (Word() != 0) {
    }
    return 0;
}

// A count of the command line.
bool Number(const char* text, int& value)
{
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || n < 0 || n > 1000000)
        return false;
    value = static_cast<int>(n);
    return true;
}

}  // namespace

}  // namespace testing_support

int main(int argc, char** argv)
{
    platform::SetupProcessLocale();
    testing_support::VRideSaverRun run;
    if (argc == 6) {
        run.frameFile = argv[1];
        run.workFolder = argv[2];
        run.ridesFolder = argv[3];
    }
    if (argc != 6 || !testing_support::Number(argv[4], run.apart) || !testing_support::Number(argv[5], run.restarts)) {
        std::cerr << "usage: ridesaver <frame file> <work folder> <rides folder> <frames apart> <restarts>\n";
        return 2;
    }
    // No exit handlers, as for a process killed: the test goes by the files.
    _exit(testing_support::RideAndSave(run));
}
