#pragma once

// The six fields of the main window's status bar during a ride, from the
// values the timer copied out of the ride controller: 0 the ride state, 1
// the position, 2 the data source, 3 distance and time, 4 the ride date, 5
// the ride identity.
//
// Errors: none thrown.

#include <array>
#include <cstdint>
#include <string>

#include "baselib/vtime.h"

class VHostInfo;

struct VRideStatusInput {
    int rideState = 7;
    int kmDirection = 0;
    int moveDirection = 0;
    // The ride description's data source; for a frame file its bare name
    // and the replay's progress in percent.
    int dataSource = 0;
    std::wstring inmFileName;
    float progress = 0.0f;
    // The stream received (1 "оригинал") and the frames the collector holds.
    int linkKind = 0;
    int framesHeld = 0;
    bool developer = false;
    double distance = 0.0;
    // The ride's time, pauses left out.
    int64_t rideSeconds = 0;
    // The ride date and identity, given only when they were updated.
    const VTime* rideDate = nullptr;
    const VHostInfo* rideId = nullptr;
};

// The texts of the fields; fields 4 and 5 are empty (left as they are)
// unless the input gives their record.
std::array<std::wstring, 6> MakeRideStatusTexts(const VRideStatusInput& input);
