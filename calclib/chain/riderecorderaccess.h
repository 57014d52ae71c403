#pragma once

// What the chain's writer needs of the ride recorder. The recorder belongs to
// the ride data set, a library above this one, and implements this
// interface; tests use a recorder that keeps what it is handed.

class VMvParameter;
class VBasicOverstep;

class VRideRecorderAccess {
public:
    virtual ~VRideRecorderAccess() = default;

    // Writes the frame's values to every open recording; a frame that closes
    // a route section also closes that section's recording.
    virtual void WriteFrame(const VMvParameter& frame) = 0;
    // Writes the deviation to every open recording.
    virtual void WriteOverstep(const VBasicOverstep& overstep) = 0;
};
