#include "calclib/ride/testing/generatedride.h"

#include <cmath>
#include <numbers>

#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/intake/testing/framefile.h"

namespace testing_support {

namespace {

// A raised cosine from 0 at `at` to `size` at at + length and back to 0 at
// at + 2 length.
double Bump(const VPlantedDefect& d, double x)
{
    const double t = (x - d.at) / d.length;
    if (t <= 0.0 || t >= 2.0)
        return 0.0;
    return d.size * (1.0 - std::cos(std::numbers::pi * t)) / 2.0;
}

}  // namespace

double VGeneratedRide::Noise(std::size_t index, unsigned channel)
{
    // A hash of the frame and the channel: reproducible, without a trend.
    std::uint64_t h = (index + 1) * 0x9E3779B97F4A7C15ull ^ (channel * 0xC2B2AE3D27D4EB4Full);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return kNoise * (static_cast<double>(h % 2001) / 1000.0 - 1.0);
}

double WorstPoint(const VPlantedDefect& defect)
{
    return defect.at + defect.length;
}

VGeneratedRide::VGeneratedRide(VGeneratedRideSpec spec)
    : spec_(std::move(spec)), way_(MakeWay(spec_.firstKm, spec_.kilometres, spec_.base))
{
    VAprinfoSpeedRecord speed;
    speed.base = way_.absCoordBase;
    speed.end = way_.absCoordEnd;
    speed.spd = spec_.speeds;
    way_.speedList.Add(speed);
    // A loaded way always lies in a track distance; a place outside every
    // distance is outside the direction, and its frames are dropped.
    VAprinfoDistRecord distance;
    distance.base = way_.absCoordBase;
    distance.end = way_.absCoordEnd;
    distance.pchCode = L"10";
    distance.pchName = L"Дистанция 10";
    way_.pchList.Add(distance);
    for (int i = 0; i < spec_.kilometres; ++i)
        way_.markers_passport.markers.push_back(VMarker(-1, spec_.base + i * 1000.0, spec_.firstKm + i, MARKER_KM, 0,
                                                        0, VTime::Zero(), L"паспорт"));

    VRideSpec ride;
    ride.startCoord = spec_.base;
    ride.frameStep = kFrameStep;
    maker_ = VRideMaker(ride, [this](std::size_t index, VFrameBuilder& b) {
        const double x = maker_.Coord(index);
        // Flat straight track at the gauge norm, the defects on top, each
        // channel with the sensor's noise of a few tenths of a millimetre
        // (a sensor that reads one value frame after frame is taken for a
        // failed one, and its parameter is dropped as corrupt).
        const double pit = Channel(VPlantedKind::Pit, x);
        b.Set(L"pitLeft", Noise(index, 1) - pit).Set(L"pitRight", Noise(index, 2));
        b.Set(L"richLeft", Noise(index, 3) + Channel(VPlantedKind::Alignment, x)).Set(L"richRight", Noise(index, 4));
        b.Set(L"level", Noise(index, 5) + Channel(VPlantedKind::Level, x));
        b.Set(L"curv", Noise(index, 6)).Set(L"grad", Noise(index, 7));
        const double width = 1520.0 + Noise(index, 8) + Channel(VPlantedKind::Widening, x);
        for (const wchar_t* field : {L"width", L"widthFront", L"widthBack", L"pprWidth"})
            b.Set(field, width);
        // The receiver has a fix; the operator marks each kilometre post
        // as the car passes it.
        b.Set(L"gpsStat", 0xFFFF);
        const auto perKm = static_cast<std::size_t>(1000.0 / kFrameStep);
        b.Set(L"buttons", index % perKm == 0 ? 0x40 : 0);
    });
}

double VGeneratedRide::Channel(VPlantedKind kind, double x) const
{
    double value = 0.0;
    for (const VPlantedDefect& d : spec_.defects)
        if (d.kind == kind)
            value += Bump(d, x);
    return value;
}

std::size_t VGeneratedRide::FrameCount() const
{
    return static_cast<std::size_t>(spec_.kilometres * 1000.0 / kFrameStep);
}

bool VGeneratedRide::WriteFrameFile(const std::string& path) const
{
    return testing_support::WriteFrameFile(path, maker_, FrameCount());
}

// At 60/60/60 km/h under "ЦДИ-436/р" every norm is found in the row of
// 41-60 km/h; a degree's band is open below and closed above:
//   pit (longitudinal level) 11, 14, 25, 30: 31 mm is degree 4;
//   alignment up to 20 m long 18, 20, 35, 40: 36 mm is degree 3;
//   gauge widening at the norm of 1520 mm 9, 18, 22, 26 mm above it:
//     1543 mm is degree 3;
//   cross level 11, 14, 25, 30: 26 mm is degree 3.
// Each defect is a raised cosine whose worst point lies one length after
// its start, in a kilometre of its own, at least 300 m from the ends.
VGeneratedRideSpec MakeDefectRideSpec()
{
    VGeneratedRideSpec spec;
    spec.defects = {
        {VPlantedKind::Pit, 498.5, 1.5, 31.0},
        {VPlantedKind::Alignment, 1496.0, 4.0, 36.0},
        {VPlantedKind::Widening, 2480.0, 20.0, 23.0},
        {VPlantedKind::Level, 3480.0, 20.0, 26.0},
    };
    return spec;
}

std::vector<VExpectedDeviation> ExpectedDeviations()
{
    return {
        {VOverstepKind::VPitOverstep, 4, 1, 500.0},
        {VOverstepKind::VRichOverstep, 3, 2, 500.0},
        {VOverstepKind::VWidenOverstep, 3, 3, 500.0},
        {VOverstepKind::VLevelOverstep, 3, 4, 500.0},
    };
}

VGeneratedRideSpec MakeLongRideSpec(int kilometres)
{
    VGeneratedRideSpec spec;
    spec.kilometres = kilometres;
    // Every 250 m a defect, the kinds in turn, the sizes stepping across the
    // degrees (a small fixed pseudo-random walk keeps runs reproducible).
    const double pits[] = {12, 15, 26, 31};
    const double alignments[] = {19, 21, 36, 41};
    const double widenings[] = {10, 19, 23, 27};
    const double levels[] = {12, 15, 26, 31};
    int n = 0;
    for (double x = 300.0; x + 300.0 < kilometres * 1000.0; x += 250.0, ++n) {
        const int size = (n / 4) % 4;
        switch (n % 4) {
        case 0: spec.defects.push_back({VPlantedKind::Pit, x, 1.5, pits[size]}); break;
        case 1: spec.defects.push_back({VPlantedKind::Alignment, x, 4.0, alignments[size]}); break;
        case 2: spec.defects.push_back({VPlantedKind::Widening, x, 20.0, widenings[size]}); break;
        default: spec.defects.push_back({VPlantedKind::Level, x, 20.0, levels[size]}); break;
        }
    }
    return spec;
}

}  // namespace testing_support
