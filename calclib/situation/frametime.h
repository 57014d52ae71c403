#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "baselib/vtime.h"
#include "calclib/intake/importedparameter.h"

class VDetectOptions;

// The stamps a frame's time may come from, by the values of DATE_TIME_SOURCE.
enum class VFrameTimeSource { Auto, Gps, Pevm1, System, RideStart };

// "авто", "время GPS", "системное время ПЭВМ-1", "системное время"; any other
// value is the ride's start.
VFrameTimeSource GetFrameTimeSource(const VDetectOptions& options);

// The time of a frame in seconds since 1970, from the stamp of the source:
// - Auto: the measuring computer's stamp when it lies between the ride's
//   start and now; else the GPS-based time when the frame has no GPS status
//   (-1) and a start GPS time is known; else the import stamp when it lies
//   between the ride's start and now; else the ride's start;
// - Gps: the GPS-based time when a start GPS time is known, else the ride's
//   start;
// - Pevm1: the measuring computer's stamp;
// - System: the import stamp;
// - RideStart: the ride's start.
// The GPS-based time is the ride's start plus the seconds of the GPS week
// from the start GPS time to the frame's GPS time, truncated. startGpsTime()
// gives std::optional<double>, empty when no track situation is installed;
// it is asked only when the GPS-based time is wanted. A GPS-based time that
// is not a finite number of seconds within 0 ... 2^32 - 1 (a GPS time that is
// no number, a ride time near the end of the 32-bit range) cannot be a time
// of the frame: the choice goes on as when no start GPS time is known, and
// unusable(seconds) is called so the caller can log it. now is the
// computer's clock. Allocates nothing.
template <class StartGpsTime, class Unusable>
uint32_t SelectFrameTimeFrom(const VMvImportedParameter& frame, VFrameTimeSource source, StartGpsTime startGpsTime,
                             uint32_t now, Unusable unusable)
{
    auto gpsBased = [&](double start) -> std::optional<uint32_t> {
        const double seconds = std::trunc(frame.rideTime + WeekTimeDiff(start, frame.gpsTime.value));
        // Compared so that a NaN fails too.
        if (!(seconds >= 0.0 && seconds <= 4294967295.0)) {
            unusable(seconds);
            return std::nullopt;
        }
        return static_cast<uint32_t>(seconds);
    };
    auto between = [&](uint32_t stamp) { return frame.rideTime <= stamp && stamp <= now; };

    switch (source) {
    case VFrameTimeSource::Auto: {
        if (between(frame.zalvirTime))
            return frame.zalvirTime;
        if (frame.gpsStat == -1)
            if (const std::optional<double> start = startGpsTime())
                if (const std::optional<uint32_t> gps = gpsBased(*start))
                    return *gps;
        const auto imported = static_cast<uint32_t>(frame.importTime);
        if (between(imported))
            return imported;
        return frame.rideTime;
    }
    case VFrameTimeSource::Gps: {
        const std::optional<double> start = startGpsTime();
        const std::optional<uint32_t> gps = start ? gpsBased(*start) : std::nullopt;
        return gps ? *gps : frame.rideTime;
    }
    case VFrameTimeSource::Pevm1:
        return frame.zalvirTime;
    case VFrameTimeSource::System:
        return static_cast<uint32_t>(frame.importTime);
    default:
        return frame.rideTime;
    }
}

// The log line of a GPS-based time that cannot be a frame's time; the
// callers write it once per ride.
void LogUnusableGpsFrameTime(const VMvImportedParameter& frame, double seconds);

// The same with the source of the options; an unusable GPS-based time is
// logged at every call.
uint32_t SelectFrameTime(const VMvImportedParameter& frame, const VDetectOptions& options,
                         std::optional<double> startGpsTime, uint32_t now);
