#include "calclib/ride/testing/generatedride.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/intake/testing/framefile.h"

namespace testing_support {

namespace {

// A raised cosine rising from 0 at t = 0 to 1 at t = 1.
double Rise(double t)
{
    return (1.0 - std::cos(std::numbers::pi * t)) / 2.0;
}

}  // namespace

double PlantedSpan(const VPlantedDefect& d)
{
    switch (d.kind) {
    case VPlantedKind::Pit: return 2.0 * d.length;
    case VPlantedKind::Alignment: return d.length;
    default: return 2.0 * d.length + d.plateau;
    }
}

double PlantedValue(const VPlantedDefect& d, double x)
{
    const double in = x - d.at;
    if (!(in > 0.0 && in < PlantedSpan(d)))
        return 0.0;
    switch (d.kind) {
    case VPlantedKind::Pit: return -d.size * Rise(in / d.length);
    case VPlantedKind::Alignment: return d.size / 2.0 * std::sin(2.0 * std::numbers::pi * in / d.length);
    default:
        if (in < d.length)
            return d.size * Rise(in / d.length);
        if (in <= d.length + d.plateau)
            return d.size;
        return d.size * Rise((PlantedSpan(d) - in) / d.length);
    }
}

double VGeneratedRide::Noise(std::size_t index, unsigned channel)
{
    // The small irregularities of a good track as the sensors see them:
    // waves of a few metres, a phase of each channel's own.
    const double x = kFrameStep * static_cast<double>(index);
    const double c = 1.7 * channel;
    const double tau = 2.0 * std::numbers::pi;
    return kNoise * (0.5 * std::sin(tau * x / 3.1 + c) + 0.3 * std::sin(tau * x / 7.7 + 2.0 * c) +
                     0.2 * std::sin(tau * x / 17.3 + 3.0 * c));
}

VGeneratedRide::VGeneratedRide(VGeneratedRideSpec spec)
    : spec_(std::move(spec)), way_(MakeWay(spec_.firstKm, spec_.kilometres, spec_.base))
{
    // The way of the ride description's route (MakeRideDescr), so that the
    // ride's data file names it.
    way_.dirCode = L"27001";
    way_.wayName = L"1";
    way_.dirName = L"Генерированное направление";
    for (const VPlantedDefect& d : spec_.defects) {
        byKind_[static_cast<int>(d.kind)].push_back(d);
        longestSpan_ = std::max(longestSpan_, PlantedSpan(d));
    }
    for (auto& defects : byKind_)
        std::sort(defects.begin(), defects.end(),
                  [](const VPlantedDefect& a, const VPlantedDefect& b) { return a.at < b.at; });
    VAprinfoSpeedRecord speed;
    speed.base = way_.absCoordBase;
    speed.end = way_.absCoordEnd;
    speed.spd = spec_.speeds;
    way_.speedList.Add(speed);
    // A loaded way always lies in a track distance and its divisions; a
    // place outside every distance is outside the direction, and its frames
    // are dropped.
    VAprinfoDistRecord distance;
    distance.base = way_.absCoordBase;
    distance.end = way_.absCoordEnd;
    distance.pchCode = L"10";
    distance.pchName = L"Дистанция 10";
    way_.pchList.Add(distance);
    // Kilometres are told apart by kilometre and division: a place outside
    // every division lies in no kilometre.
    VAprinfoDivisionRecord division;
    division.base = way_.absCoordBase;
    division.end = way_.absCoordEnd;
    division.isThere = true;
    division.pchCode = distance.pchCode;
    division.pchName = distance.pchName;
    way_.divisionList.Add(division);
    for (int i = 0; i < spec_.kilometres; ++i)
        way_.markers_passport.markers.push_back(VMarker(-1, spec_.base + i * 1000.0, spec_.firstKm + i, MARKER_KM, 0,
                                                        0, VTime::Zero(), L"паспорт"));

    VRideSpec ride;
    ride.startCoord = spec_.base;
    ride.frameStep = kFrameStep;
    maker_ = VRideMaker(ride, [this](std::size_t index, VFrameBuilder& b) {
        // The defects lie on the way from the ride's start.
        const double x = maker_.Coord(index) - spec_.base;
        // Flat straight track at the gauge norm, the defects on top, each
        // channel with a tenth of a millimetre of irregularity (a sensor
        // that reads one value frame after frame is taken for a failed one,
        // and its parameter is dropped as corrupt).
        b.Set(L"pitLeft", Noise(index, 1) + Channel(VPlantedKind::Pit, x)).Set(L"pitRight", Noise(index, 2));
        b.Set(L"richLeft", Noise(index, 3)).Set(L"richRight", Noise(index, 4) + Channel(VPlantedKind::Alignment, x));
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
    const auto& defects = byKind_[static_cast<int>(kind)];
    auto it = std::lower_bound(defects.begin(), defects.end(), x - longestSpan_,
                               [](const VPlantedDefect& d, double from) { return d.at < from; });
    double value = 0.0;
    for (; it != defects.end() && it->at < x; ++it)
        value += PlantedValue(*it, x);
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
// 41-60 km/h; a degree's band is open below and closed above. Each kind of
// defect has a kilometre of its own: 500 m in a defect just past a degree's
// lower bound, 700 m in one just short of it, each expected at the middle
// of the two extremes that carry its value:
//   pit: 11, 14, 25, 30 mm; a dip 31 mm deep is degree 4, one 29 mm deep
//     degree 3; its two halves, 1.5 m each, carry the same value, and the
//     record lies at the middle of one of them, rounded to the metre: a
//     metre from the deepest point at 500 and 700 m;
//   alignment (on a straight the right rail's, the way's reference thread
//     unless it says otherwise; the other rail's only where it restricts
//     the speed): its value is taken times the factor of its full length
//     (twice the distance of its extremes), 1/0.7 from 30 m up, and judged
//     in the bands of its full length, 25, 30, 40, 50 mm over 20 to 40 m;
//     an S-bend of 34 m and 28.7 mm crest to trough is 41 mm, degree 3, one
//     of 27.3 mm is 39 mm, degree 2; crest and trough 17 m apart give a
//     full length of 34 m (a metre either way where the noise moves the
//     flat crest); at 500 and 700 m;
//   gauge widening at the norm of 1520 mm: 9, 18, 22, 26 mm above it; a
//     rise of 23 mm to 1543 mm is degree 3, one of 21 mm degree 2, at its
//     top, 500 and 700 m (the ramps give pieces of lower degrees beside
//     it);
//   cross level, its mean over 30 m less the zero line: 11, 14, 25, 30 mm;
//     a plateau of 26 mm is degree 3 and one of 24 mm degree 2 where the
//     mean lies on it (a run of degree 3 must be at least 10 m long, of
//     degree 2 20 m): the plateau is 60 m with ramps of 40 m (slow enough
//     for no twist of a high degree), its middle at 500 and 700 m.
// Last a pit of degree 4 deepest 50 m before the end of the ride, which
// only the end of the section releases.
VGeneratedRideSpec MakeDefectRideSpec()
{
    VGeneratedRideSpec spec;
    spec.defects = {
        {VPlantedKind::Pit, 498.5, 1.5, 31.0},
        {VPlantedKind::Pit, 698.5, 1.5, 29.0},
        {VPlantedKind::Alignment, 1483.0, 34.0, 28.7},
        {VPlantedKind::Alignment, 1683.0, 34.0, 27.3},
        {VPlantedKind::Widening, 2480.0, 20.0, 23.0},
        {VPlantedKind::Widening, 2680.0, 20.0, 21.0},
        {VPlantedKind::Level, 3430.0, 40.0, 26.0, 60.0},
        {VPlantedKind::Level, 3630.0, 40.0, 24.0, 60.0},
        {VPlantedKind::Pit, 3948.5, 1.5, 31.0},
    };
    return spec;
}

std::vector<VExpectedDeviation> ExpectedDeviations()
{
    return {
        {VOverstepKind::VPitOverstep, 4, 1, 500.0},    {VOverstepKind::VPitOverstep, 3, 1, 700.0},
        {VOverstepKind::VRichOverstep, 3, 2, 500.0},   {VOverstepKind::VRichOverstep, 2, 2, 700.0},
        {VOverstepKind::VWidenOverstep, 3, 3, 500.0},  {VOverstepKind::VWidenOverstep, 2, 3, 700.0},
        {VOverstepKind::VLevelOverstep, 3, 4, 500.0},  {VOverstepKind::VLevelOverstep, 2, 4, 700.0},
        {VOverstepKind::VPitOverstep, 4, 4, 950.0},
    };
}

VPlantedDefect MakeExpressWidening(double at)
{
    return {VPlantedKind::Widening, at, 5.0, 30.0, 2.0};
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
