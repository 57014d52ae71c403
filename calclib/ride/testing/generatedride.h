#pragma once

// A generated ride for the end-to-end tests and the benchmark of the ride
// processor: a straight way of whole kilometres with a kilometre post at
// every kilometre and one speed set throughout, and the frames of a ride
// over it at 0.25 m whose geometry channels are quiet (flat track at the
// gauge norm) except for the defects planted in them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "baselib/speeds.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/intake/testing/ridemaker.h"
#include "calclib/oversteps/overstep_kind.h"

namespace testing_support {

enum class VPlantedKind {
    Pit,        // a dip of the left rail's longitudinal level
    Alignment,  // an S-bend of the right rail's alignment
    Widening,   // a rise of the gauge above its norm
    Level,      // a rise of the cross level
};

// One defect from `at` (m of way from the ride's start), of `size` mm:
//   pit: a raised-cosine dip `size` deep, its deepest point `length` after
//        `at`, level again `length` later;
//   alignment: one sine period `length` long, `size` from its crest to its
//        trough (the crest a quarter of the period in, the trough three);
//   widening and level: a raised-cosine ramp of `length` up to `size` above
//        the norm, `plateau` metres there, a ramp of `length` down.
struct VPlantedDefect {
    VPlantedKind kind = VPlantedKind::Pit;
    double at = 0.0;
    double length = 0.0;
    double size = 0.0;
    double plateau = 0.0;
};

// The value the defect adds to its channel at x.
double PlantedValue(const VPlantedDefect& defect, double x);
// The way the defect spans from `at`.
double PlantedSpan(const VPlantedDefect& defect);

// A deviation the ride must give: its class, degree and railway place.
struct VExpectedDeviation {
    VOverstepKind kind = VOverstepKind::Root;
    int64_t degree = 0;
    int32_t km = 0;
    double m = 0.0;
};

struct VGeneratedRideSpec {
    int firstKm = 1;
    int kilometres = 4;
    // The way's first absolute coordinate; the ride starts there and ends at
    // the end of the last kilometre. Its frames carry these coordinates as
    // the measuring computer's own: a track database lays kilometre k from
    // k × 1000 m, which a base of firstKm × 1000 matches.
    double base = 0.0;
    VSpeeds speeds = VSpeeds(VSpeed(60), VSpeed(60), VSpeed(60));
    std::vector<VPlantedDefect> defects;
};

class VGeneratedRide {
public:
    static constexpr double kFrameStep = 0.25;
    // The greatest irregularity of a geometry channel, mm.
    static constexpr double kNoise = 0.1;

    explicit VGeneratedRide(VGeneratedRideSpec spec);
    // The frame maker refers to the ride.
    VGeneratedRide(const VGeneratedRide&) = delete;
    VGeneratedRide& operator=(const VGeneratedRide&) = delete;

    const VGeneratedRideSpec& Spec() const { return spec_; }
    // The way: kilometres of 1000 m from spec.base, the speeds everywhere,
    // a passport kilometre post at the start of each kilometre.
    const VAprinfo& Way() const { return way_; }
    const VRideMaker& Maker() const { return maker_; }
    std::size_t FrameCount() const;

    // The frames into a frame file; false when it cannot be written whole.
    bool WriteFrameFile(const std::string& path) const;

    // The irregularity of the channel at the frame, in [-kNoise, kNoise].
    static double Noise(std::size_t index, unsigned channel);

private:
    double Channel(VPlantedKind kind, double x) const;

    VGeneratedRideSpec spec_;
    // The defects of each kind by their start, and the longest span.
    std::vector<VPlantedDefect> byKind_[4];
    double longestSpan_ = 0.0;
    VAprinfo way_;
    VRideMaker maker_;
};

// The small ride of the end-to-end test: four kilometres from 0 at
// 60/60/60 km/h with one defect of each kind, each just past a degree
// boundary, and what it must give.
VGeneratedRideSpec MakeDefectRideSpec();
std::vector<VExpectedDeviation> ExpectedDeviations();

// A widening the express assessment reports as well as the gauge detector:
// 30 mm above the norm, past the express threshold of 1548 mm, for 2 m from
// 5 m after `at`, with ramps of 5 m.
VPlantedDefect MakeExpressWidening(double at);

// The ride of the benchmark: `kilometres` with defects of every kind in
// turn every few hundred metres, of sizes across the degrees.
VGeneratedRideSpec MakeLongRideSpec(int kilometres);

}  // namespace testing_support
