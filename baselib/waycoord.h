#pragma once

#include <cstdint>
#include <string>

// A railway coordinate: kilometre number and the metre within it.
// Stored as the kilometre, then the metre (8 bytes, little-endian).
struct VWayCoord {
    int32_t km = 0;
    float m = 0.0f;

    VWayCoord() = default;
    VWayCoord(int32_t km_, float m_) : km(km_), m(m_) {}

    bool operator==(const VWayCoord&) const = default;
};

// The railway section of a ride, or of a plan element or control area in it:
// a size word (always 20) and the way coordinates of the first and the last
// point. Stored packed, 20 bytes.
struct VRideSection {
    uint32_t size = 20;
    VWayCoord start;
    VWayCoord end;
};

// "<km> км <m> м" with the metre rounded to a whole metre (halves away from zero).
std::wstring FormatWayCoord(const VWayCoord& coord);

// "<km>:<m>" with the metre rounded to a whole metre (halves away from zero),
// for log texts.
std::wstring FormatWayCoordShort(const VWayCoord& coord);
