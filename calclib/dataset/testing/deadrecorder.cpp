// The dead recorder: records frames into a segment of a way and dies without
// closing it, as a recording that was killed leaves it, for the tests of the
// recovery (RecordInDeadProcess starts it).
//   deadrecorder <way file> <frames>
// The way file holds the a-priori data as VAprinfo::SaveToFile writes them;
// the segment goes into the temporary folder of the profile that HOME (or
// USERPROFILE) names. Exit code 0 once the frames are handed to the recorder,
// 2 for bad arguments, 3 when the recording could not be started.
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "baselib/encoding.h"
#include "baselib/filename.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/riderecorder.h"
#include "calclib/dataset/testing/recorderframe.h"
#include "calclib/intake/mvparameter.h"
#include "platform/locale.h"

namespace testing_support {

namespace {

int Record(const std::string& wayFile, int frames)
{
    VAprinfo way(1);
    if (!way.LoadFromFile(VFileName(Utf8ToWString(wayFile)))) {
        std::cerr << "deadrecorder: the way could not be read from " << wayFile << "\n";
        return 2;
    }
    VRecordingStart start;
    start.rideStart.Assign(1700000000);
    start.rideId.guid = L"g";
    try {
        // Never destroyed: the process ends as a killed one would.
        auto* recorder = new VRideRecorder;
        recorder->AddSegment(way, start);
        for (int i = 0; i < frames; ++i)
            recorder->WriteFrame(MakeRecorderFrame(i, 100.0 + i * 0.25));
    } catch (const std::exception& e) {
        std::cerr << "deadrecorder: " << e.what() << "\n";
        return 3;
    }
    return 0;
}

}  // namespace

}  // namespace testing_support

int main(int argc, char** argv)
{
    platform::SetupProcessLocale();
    char* end = nullptr;
    const long frames = argc == 3 ? std::strtol(argv[2], &end, 10) : -1;
    if (argc != 3 || *end != '\0' || frames < 0 || frames > 100000000) {
        std::cerr << "usage: deadrecorder <way file> <frames>\n";
        return 2;
    }
    // No exit handlers, no destructors, no buffers flushed: what the
    // recorder had not handed to the files stays unwritten.
    _exit(testing_support::Record(argv[1], static_cast<int>(frames)));
}
