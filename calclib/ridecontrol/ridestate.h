#pragma once

// What the ride thread publishes besides its messages: the ride state and
// its text, the ride's decoding time, and the satellite positions by
// absolute coordinate.

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "baselib/vtime.h"

enum VMvRideState {
    kRideWaitingStart = 0,
    kRideDecoding = 1,
    kRidePaused = 2,
    kRideWaitingChange = 3,
    kRideChanging = 4,
    kRideRestarting = 5,
    kRideFinishing = 6,
    kRideStopped = 7,
};

// The status-bar text of a ride state; empty for a value outside 0..7.
std::wstring GetRideStateText(int state);

// The decoding time of a ride, pauses left out. The clock gives seconds
// since 1970 (the computer's clock when empty); every member may be called
// from any thread.
class VRideStopwatch {
public:
    explicit VRideStopwatch(std::function<time64_t()> clock = {});

    void Reset();
    // Starts the running part unless it is running already.
    void Resume();
    // Adds the running part to the accumulated time and stops it.
    void Suspend();
    // The accumulated seconds plus the running part.
    time64_t GetSeconds() const;

private:
    time64_t Now() const;

    std::function<time64_t()> clock_;
    mutable std::mutex mutex_;
    time64_t accumulated_ = 0;
    time64_t runningSince_ = 0;
};

// A satellite position; each value with its own set-mark.
struct VGnssPoint {
    double latitude = 0.0;
    double longitude = 0.0;
    double altitude = 0.0;
    bool hasLatitude = false;
    bool hasLongitude = false;
    bool hasAltitude = false;

    bool IsEmpty() const { return !hasLatitude && !hasLongitude && !hasAltitude; }
};

using VGnssPointMap = std::map<int, VGnssPoint>;

// The key a coordinate is stored and looked up under: truncated toward zero.
int GnssKey(double x);
// The ride thread keeps the positions of its frames aside and hands them to
// the shared points ten keys at a time, so that the window's look-ups seldom
// wait: stores the position under GnssKey(absCoord) (replacing the one
// there) when latitude and longitude are both non-zero; true when ten or
// more keys wait to be merged.
bool AddGnssPoint(VGnssPointMap& local, double absCoord, double latitude, double longitude, double altitude);
// The point at the greatest key not above GnssKey(x), so a place between two
// stored points gets the one passed last; an empty point before the first.
VGnssPoint FindGnssPoint(const VGnssPointMap& points, double x);
