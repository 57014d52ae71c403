#pragma once

// What the ride thread publishes besides its messages: the ride state and
// its text, the ride's decoding time, and the satellite positions by
// absolute coordinate.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <utility>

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

// The key a coordinate is stored and looked up under: truncated toward zero.
int GnssKey(double x);

// Satellite positions by key (a whole metre), kept in blocks of 64
// consecutive keys: a ride stores one position a metre for its whole length,
// and a node of its own for each would be an allocation every few frames
// and some 90 bytes a metre. Blocks that hold no key are not kept.
class VGnssPoints {
public:
    VGnssPoints() = default;
    VGnssPoints(std::initializer_list<std::pair<int, VGnssPoint>> points);

    // Stores the point under the key, replacing the one there.
    void Set(int key, const VGnssPoint& point);
    // The point stored under the key, or null.
    const VGnssPoint* Get(int key) const;
    // The point at the greatest key not above GnssKey(x), so a place between
    // two stored points gets the one passed last; an empty point before the
    // first.
    VGnssPoint Find(double x) const;
    // The keys stored.
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // Moves every point of `from` here, replacing those under the same keys,
    // and leaves `from` empty. A block this one lacks moves over whole and
    // the others are copied, so nothing is allocated here; `from` keeps one
    // emptied block for the next block it needs.
    void MergeFrom(VGnssPoints& from);

private:
    static constexpr int kBlockBits = 6;
    static constexpr int kBlockKeys = 1 << kBlockBits;
    struct Block {
        std::uint64_t present = 0;
        std::array<VGnssPoint, kBlockKeys> points;
    };
    using Blocks = std::map<int, Block>;
    // The block of a key (floor division) and the key's slot in it.
    static int BlockOf(int key) { return key >> kBlockBits; }
    static int SlotOf(int key) { return key & (kBlockKeys - 1); }

    Blocks blocks_;
    std::size_t count_ = 0;
    // A block emptied by a merge, used for the next block needed.
    Blocks::node_type spare_;
};

// The ride thread keeps the positions of its frames aside and hands them to
// the shared points ten keys at a time, so that the window's look-ups seldom
// wait: stores the position under GnssKey(absCoord) (replacing the one
// there) when latitude and longitude are both non-zero; true when ten or
// more keys wait to be merged.
bool AddGnssPoint(VGnssPoints& local, double absCoord, double latitude, double longitude, double altitude);
// The same as points.Find(x).
VGnssPoint FindGnssPoint(const VGnssPoints& points, double x);
