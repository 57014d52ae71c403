#pragma once

// What the ride processor needs of the ride recorder beyond the writer's
// frames and deviations: a recording (segment) per route section, its
// folder and start time, the ride's identifiers and the closing of every
// recording. The recorder belongs to the ride data set, a library above this
// one, and implements this interface; tests use a recorder that keeps what
// it is handed.
//
// Threads: the ride thread only.

#include <cstddef>
#include <cstdint>
#include <string>

#include "baselib/vtime.h"
#include "calclib/aprinfo/hostinfo.h"
#include "calclib/chain/riderecorderaccess.h"

class VAprinfo;

// What a new recording is started with, besides the section's a-priori data.
struct VRecordingStart {
    std::wstring sourceText;  // the ride's data source, as the processor names it
    std::wstring chief;       // chief of the shift
    std::wstring roadText;    // road of the route section
    std::wstring dfxPath;     // the ride description's file
    VTime rideStart;          // when the ride started (local time)
    int32_t typeOfTrail = -1;  // 0 working ... 4 debug; -1 none
    VHostInfo rideId;         // the route section's ride identity
};

class VRideRecorderControl : public VRideRecorderAccess {
public:
    // Opens recording number N = the number of recordings so far, writes the
    // a-priori data into its folder and returns its start time. Failures
    // throw.
    virtual VTime AddSegment(const VAprinfo& aprinfo, const VRecordingStart& start) = 0;
    // The folder of the last recording; empty when there is none.
    virtual std::wstring GetLastSegmentFolder() const = 0;
    // The start time of recording `index`; std::out_of_range when there is
    // no such recording.
    virtual VTime GetStartTime(std::size_t index) const = 0;
    // Writes the ride's identifiers into every open recording.
    virtual void WriteRideId(const VHostInfo& ids) = 0;
    // Closes every open recording (its "finalized" mark written).
    virtual void FinalizeAll() = 0;
};
