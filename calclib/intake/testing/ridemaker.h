#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "calclib/intake/measurementframe.h"
#include "calclib/intake/testing/framebuilder.h"

namespace testing_support {

// The shape of a generated ride.
struct VRideSpec {
    double startCoord = 100000.0;  // absCoord of the first frame, m
    double frameStep = 0.25;       // way between two frames, m
    float wayStep = 0.05f;         // way per path-sensor pulse, m
    float speed = 60.0f;           // km/h; negative: the coordinate falls
    double startWay = 0.0;         // wayPassed of the first frame, m
    std::uint32_t startDpp = 1000;
    std::uint32_t startTime = 1700000000;  // seconds since 1970
    int version = 9;
};

// Frames of a ride at a fixed step: absCoord, wayPassed, dpp, the times and
// the speed agree with each other; gauge, level, alignment, curvature, wear
// and the other channels are smooth functions of the coordinate inside
// their ranges. A tweak, when given, changes each frame after it is made.
class VRideMaker {
public:
    using Tweak = std::function<void(std::size_t index, VFrameBuilder& frame)>;

    explicit VRideMaker(const VRideSpec& spec = {}, Tweak tweak = {}) : spec_(spec), tweak_(std::move(tweak)) {}

    // The frame of the index (0 the first).
    VMeasurementFrame Frame(std::size_t index) const;
    // The coordinate of the frame of the index.
    double Coord(std::size_t index) const;
    // Frames first, first + 1, ... first + count - 1.
    std::vector<VMeasurementFrame> Frames(std::size_t count, std::size_t first = 0) const;
    // Frames from, from + 1, ... to - 1 back to back, as the measuring
    // computer sends them.
    std::string FrameBytes(std::size_t from, std::size_t to) const;

    const VRideSpec& Spec() const { return spec_; }

private:
    VRideSpec spec_;
    Tweak tweak_;
};

}  // namespace testing_support
