#pragma once

// A generated ride data set, made in memory as the ride assembly leaves one:
// points every 0.25 m from the absolute coordinate 0, the a-priori data of a
// way under them, the chosen float and frame parameters, and marked curves.
// Every code it fills is loaded and changed. The decoding-mode options must
// be initialised (a curve reads the instruction when it is made).

#include <cstdint>
#include <memory>

class VDataSet;

namespace testing_support {

struct VGeneratedRide {
    double kilometres = 1;
    // Marked curves (CURVE_MARKS), spread evenly: each takes the middle half
    // of its share of the ride, four plan and four level marks, turning right
    // and left in turn.
    uint64_t curves = 0;
    // The way: MakeGeneratedAprinfo (every list filled) when set, else a
    // plain MakeWay of the kilometres.
    bool fullAprinfo = false;
};

// Parameters filled: ABS_COORD; CURV and LEVEL (the curves' models), KURS (the
// course they turn), WIDTH (1520 with a slow wave), SPEED (60), TIMESTAMP;
// GPS_LATITUDE, GPS_LONGITUDE, GPS_ALTITUDE; DPP (one count a point) and
// PPR_KADR_CODE; APRINFO and CURVE_MARKS. Kilometres from 101 up.
std::unique_ptr<VDataSet> MakeGeneratedDataSet(const VGeneratedRide& ride);

// The curvature (versine of the 20 m chord, mm) that turns the course by
// 1 / R, R = 50000 / curvature metres.
inline constexpr double kCurvaturePerRadian = 50000.0;

}  // namespace testing_support
