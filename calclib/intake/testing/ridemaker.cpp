/*
 * Generates a synthetic ride in which each frame's coordinate, way, time, counter and measured
 * values follow from its index alone, so any frame can be made on its own and made again
 * identically. The measured values are smooth sine waves of the coordinate, set through
 * VFrameBuilder. Frames and FrameBytes are loops over Frame. The optional tweak_ callback may
 * change any field of a frame after all of them are set.
 */
#include "calclib/intake/testing/ridemaker.h"

#include <cmath>

namespace testing_support {

double VRideMaker::Coord(std::size_t index) const
{
    // A negative speed runs the coordinate down: start 100000, step 0.25 and index 4 give 99999.
    const double direction = spec_.speed < 0.0f ? -1.0 : 1.0;
    return spec_.startCoord + direction * spec_.frameStep * static_cast<double>(index);
}

VMeasurementFrame VRideMaker::Frame(std::size_t index) const
{
    const double x = Coord(index);
    const double way = spec_.startWay + spec_.frameStep * static_cast<double>(index);
    const double metresPerSecond = std::fabs(spec_.speed) / 3.6;
    // Time follows the way at the absolute speed, and a zero speed keeps every frame at the start
    // time instead of dividing by zero. At 72 km/h, which is 20 m/s, 100 m of way take 5 s.
    const double elapsed = metresPerSecond > 0.0 ? (way - spec_.startWay) / metresPerSecond : 0.0;
    // Elapsed seconds are truncated, so frames within the same second share a time.
    const auto time = static_cast<std::uint32_t>(spec_.startTime + static_cast<std::uint32_t>(elapsed));
    // The counter counts way steps: a way of 5000 m with a step of 0.25 adds 20000 to startDpp.
    const auto dpp =
        static_cast<std::uint32_t>(spec_.startDpp + static_cast<std::uint32_t>(std::llround(way / spec_.wayStep)));

    VFrameBuilder b;
    b.Set(L"absCoord", x).Set(L"wayPassed", way).Set(L"wayStep", spec_.wayStep).Set(L"speed", spec_.speed);
    b.Set(L"dpp", dpp).Set(L"pprDpp", dpp).Set(L"raSysCoord", std::floor(x));
    b.Set(L"zalvirTime", time).Set(L"timeLow", time & 0xFFFF).Set(L"timeHigh", time >> 16);
    // GPS time starts at 43200 s and wraps at a day's 86400 s.
    b.Set(L"gpsTime", std::fmod(43200.0 + elapsed, 86400.0));
    b.Set(L"gpsLat", 0.97 + x * 1e-8).Set(L"gpsLong", 0.65 + x * 1e-8).Set(L"gpsAlt", 150.0 + 5.0 * std::sin(x / 900.0));
    b.Set(L"width", 1520.0 + 6.0 * std::sin(x / 47.0));
    b.Set(L"widthFront", 1521.0 + 6.0 * std::sin(x / 47.0));
    b.Set(L"widthBack", 1519.0 + 6.0 * std::sin(x / 47.0));
    b.Set(L"pprWidth", 1520.0 + 5.0 * std::sin(x / 51.0));
    b.Set(L"level", 30.0 * std::sin(x / 700.0));
    b.Set(L"grad", 2.0 * std::sin(x / 1300.0));
    b.Set(L"curv", 40.0 * std::sin(x / 900.0));
    b.Set(L"pitLeft", 4.0 * std::sin(x / 11.0)).Set(L"pitRight", 4.0 * std::cos(x / 13.0));
    b.Set(L"richLeft", 6.0 * std::sin(x / 17.0)).Set(L"richRight", 6.0 * std::cos(x / 19.0));
    b.Set(L"kurs", std::fmod(x / 5000.0, 6.2831853));
    b.Set(L"wear", 3.0 + std::sin(x / 200.0)).Set(L"wearLeft", 4.0 + std::sin(x / 210.0));
    b.Set(L"wearRight", 4.0 + std::cos(x / 220.0));
    b.Set(L"tempLeft", 20.0 + std::sin(x / 3000.0)).Set(L"tempRight", 21.0 + std::sin(x / 3100.0));
    // A rail joint every 25 m with a gap of about 6 mm for half a metre;
    // between the joints the sensors read small negative values, no gap.
    const bool joint = std::fmod(std::fabs(x), 25.0) < 0.5;
    // A frame is a joint when |x| lies within half a metre past a multiple of 25, so x = 100.3 is
    // a joint and 100.6 is not.
    for (const wchar_t* gap : {L"zazorLeft", L"zazorRight", L"mzRight", L"mzLeft"})
        b.Set(gap, joint ? 6.2 + 0.1 * std::sin(x) : -0.5 + 0.4 * std::sin(x));
    b.Set(L"uskVert", 0.3 * std::sin(x / 7.0)).Set(L"uskHor", 0.2 * std::sin(x / 9.0)).Set(L"uskLinear", 0.1 * std::sin(x / 5.0));
    b.Set(L"gyrKren", 0.01 * std::sin(x / 500.0)).Set(L"gyrTangage", 0.005 * std::sin(x / 800.0));
    b.Set(L"gyrLat", 0.97 + x * 1e-8).Set(L"gyrLong", 0.65 + x * 1e-8);
    b.Set(L"pprNakLeft", 0.05 + 0.01 * std::sin(x / 60.0)).Set(L"pprNakRight", 0.05 + 0.01 * std::cos(x / 60.0));
    b.Set(L"pprPodLeft", 0.05 + 0.01 * std::sin(x / 70.0)).Set(L"pprPodRight", 0.05 + 0.01 * std::cos(x / 70.0));
    b.Set(L"pprWearLeft", 2.0 + std::sin(x / 300.0)).Set(L"pprWearRight", 2.0 + std::cos(x / 300.0));
    b.Set(L"pprWearIntLeft", 1.0 + 0.5 * std::sin(x / 310.0)).Set(L"pprWearIntRight", 1.5 + 0.5 * std::sin(x / 320.0));
    b.Set(L"pprWearExtLeft", 0.5 + 0.2 * std::sin(x / 330.0)).Set(L"pprWearExtRight", 0.7 + 0.2 * std::sin(x / 340.0));
    b.Set(L"wearVertLeft", 3.0 + std::sin(x / 400.0)).Set(L"wearVertRight", 3.0 + std::cos(x / 400.0));
    // Whole kilometres of way: 5300 m gives 5.
    b.Set(L"fileCode", static_cast<double>(static_cast<std::uint64_t>(way / 1000.0)));
    // Repeats every 4000 frames, so index 4001 gives 1.
    b.Set(L"kadrCode", static_cast<double>(index % 4000));
    b.Set(L"shnl02", 0.1 * std::sin(x / 3.0)).Set(L"shnr02", 0.1 * std::cos(x / 3.0));
    b.Set(L"shnl07", 0.2 * std::sin(x / 4.0)).Set(L"shnr07", 0.2 * std::cos(x / 4.0));
    b.Set(L"shnl15", 0.3 * std::sin(x / 6.0)).Set(L"shnr15", 0.3 * std::cos(x / 6.0));
    b.Set(L"railLenLeft", 25.0 + 0.01 * std::sin(x)).Set(L"railLenRight", 25.0 + 0.01 * std::cos(x));
    b.Set(L"accXLeft", 0.5 * std::sin(x)).Set(L"accYLeft", 0.4 * std::cos(x)).Set(L"accZLeft", 0.3 * std::sin(2 * x));
    b.Set(L"accXRight", 0.5 * std::cos(x)).Set(L"accYRight", 0.4 * std::sin(x)).Set(L"accZRight", 0.3 * std::cos(2 * x));
    b.Set(L"rkvLeft", 0.2 * std::sin(x / 2.0)).Set(L"rkvRight", 0.2 * std::cos(x / 2.0));
    b.Set(L"bkLeft", 0.1 * std::sin(x / 3.0)).Set(L"bkRight", 0.1 * std::cos(x / 3.0));
    // The version is set after the values and the tweak runs last, so a tweak can override any
    // field, including the version.
    b.Version(spec_.version);
    if (tweak_)
        tweak_(index, b);
    return b.Frame();
}

std::vector<VMeasurementFrame> VRideMaker::Frames(std::size_t count, std::size_t first) const
{
    std::vector<VMeasurementFrame> frames;
    frames.reserve(count);
    // Frames first to first + count - 1, each made by Frame.
    for (std::size_t i = 0; i < count; ++i)
        frames.push_back(Frame(first + i));
    return frames;
}

std::string VRideMaker::FrameBytes(std::size_t from, std::size_t to) const
{
    std::string bytes;
    // The guard keeps the unsigned difference from wrapping when to is not past from. The range is
    // half-open, so frame to itself is left out.
    bytes.reserve((to > from ? to - from : 0) * VMeasurementFrame::kSize);
    for (std::size_t i = from; i < to; ++i) {
        const VMeasurementFrame f = Frame(i);
        bytes.append(reinterpret_cast<const char*>(f.Data()), VMeasurementFrame::kSize);
    }
    return bytes;
}

}  // namespace testing_support
