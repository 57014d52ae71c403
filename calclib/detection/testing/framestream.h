#pragma once

// Streams of chain frames (shared VMvParameter records) for the tests and
// benchmarks of the detectors: the frames of a VRideMaker ride, decoded as
// a ride decodes them, at any step and in either direction, with chosen
// slots given as functions of the absolute coordinate, corrupt flags and
// marks where the test wants them.
//
//     VFrameStream stream({.startCoord = 1000, .frameStep = 0.25});
//     stream.Slot(&VMvImportedParameter::pitLeft, Sum(Trend(0.001), Dip(1010, 4, 12)));
//     auto frames = stream.Frames(200);

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "calclib/intake/constantvaluecheck.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/intake/testing/ridemaker.h"

namespace testing_support {

// A value along the absolute coordinate (m).
using VShape = std::function<double(double x)>;

// 0 outside [start, start + 2 length]; inside a cosine dip: 0 at start, the
// smallest value -depth at start + length, 0 again at start + 2 length, so
// its extremes lie length apart and its amplitude is depth.
VShape Dip(double start, double length, double depth);
// One full sine over [start, start + 2 length]: +amplitude at start +
// length / 2, -amplitude at start + 3 length / 2 (extremes length apart),
// 0 outside.
VShape STurn(double start, double length, double amplitude);
// height over [begin, end], reached by straight ramps of the given width
// outside it; 0 beyond the ramps.
VShape Plateau(double begin, double end, double height, double ramp = 0);
// 0 before at, height from at on.
VShape Step(double at, double height);
// slope x: a slight trend keeps a baseline from looking constant to the
// constant-value filter.
VShape Trend(double slope);
VShape Constant(double value);
// The sum of the shapes.
VShape Sum(std::vector<VShape> shapes);

// The float slots of a frame by member.
using VFloatSlotMember = VConstantValueCheck<float> VMvImportedParameter::*;

class VFrameStream {
public:
    // Frames of the ride the description sets out (a negative speed runs
    // against the coordinate).
    explicit VFrameStream(const VRideSpec& spec = {});

    // The slot takes the shape's value at each frame's absolute coordinate,
    // valid (both corrupt flags clear) unless a corrupt test says otherwise.
    VFrameStream& Slot(VFloatSlotMember slot, VShape shape);
    // The slot is corrupt where the test answers true.
    VFrameStream& Corrupt(VFloatSlotMember slot, std::function<bool(double x)> test);
    // Changes each frame after it is made (marks, flags, coordinates).
    VFrameStream& Tweak(std::function<void(std::size_t index, VMvParameter& frame)> tweak);

    double Coord(std::size_t index) const { return maker_.Coord(index); }
    // Frames first ... first + count - 1, decoded in order as one ride.
    std::vector<std::shared_ptr<VMvParameter>> Frames(std::size_t count, std::size_t first = 0) const;
    // The index of the first frame at or past x along the ride.
    std::size_t IndexAt(double x) const;

private:
    struct SlotShape {
        VFloatSlotMember slot;
        VShape shape;
        std::function<bool(double)> corrupt;
    };
    SlotShape& Find(VFloatSlotMember slot);

    VRideMaker maker_;
    std::vector<SlotShape> slots_;
    std::vector<std::function<void(std::size_t, VMvParameter&)>> tweaks_;
};

}  // namespace testing_support
