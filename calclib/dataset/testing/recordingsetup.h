#pragma once

// What the tests that record a segment and save it as a ride's file start
// from. Header only.

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/chain/riderecordercontrol.h"
#include "calclib/dataset/rideassembly.h"
#include "calclib/dataset/testing/recordedsegment.h"
#include "calclib/options/testing/scopedoptions.h"

namespace testing_support {

// For the life of the object: no segment folder of another test (none left
// at the end either), decoding modes of its own under the 436 instruction, a
// way of three kilometres from km 101 with its codes, a recording start with
// a chief, a road, a ride description and a ride identity, and a save that
// drops constant streams whatever the process's setting. A test fixture
// takes it as its first base, so that it is there before the fixture's
// SetUp runs.
class RecordingSetup {
public:
    RecordingSetup()
    {
        RemoveSegmentFolders();
        SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
        aprinfo_.dirCode = L"15201";
        aprinfo_.wayName = L"1";
        aprinfo_.dirName = L"Москва - Тверь";
        start_.chief = L"A";
        start_.roadText = L"17";
        start_.dfxPath = L"/rides/a.dfx";
        start_.rideStart.Assign(1700000000);
        start_.typeOfTrail = 1;
        start_.rideId.hostId = L"host";
        start_.rideId.guid = L"guid-1";
        start_.rideId.fragment = L"frag-1";
        context_.writeZeros = 0;
    }
    ~RecordingSetup() { RemoveSegmentFolders(); }
    RecordingSetup(const RecordingSetup&) = delete;
    RecordingSetup& operator=(const RecordingSetup&) = delete;

protected:
    ScopedOptions options_;
    VAprinfo aprinfo_ = MakeWay(101, 3);
    VRecordingStart start_;
    VRideFileContext context_;
};

}  // namespace testing_support
