/*
 * Reads DATE_TIME_SOURCE into a frame-time source and wraps SelectFrameTimeFrom for callers that
 * hold the options and an already known start GPS time. Here every unusable GPS-based time is
 * logged, because this wrapper keeps no once-per-ride state.
 */
#include "calclib/situation/frametime.h"

#include "baselib/log.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/hashname.h"

VFrameTimeSource GetFrameTimeSource(const VDetectOptions& options)
{
    const VOption& source = options.GetOptionByHash(HashName(L"DATE_TIME_SOURCE"));
    // The values are tested in this order. Any unmatched value, including a missing one, falls
    // through to the ride's start.
    if (source.IsValue(L"авто"))
        return VFrameTimeSource::Auto;
    if (source.IsValue(L"время GPS"))
        return VFrameTimeSource::Gps;
    if (source.IsValue(L"системное время ПЭВМ-1"))
        return VFrameTimeSource::Pevm1;
    if (source.IsValue(L"системное время"))
        return VFrameTimeSource::System;
    return VFrameTimeSource::RideStart;
}

void LogUnusableGpsFrameTime(const VMvImportedParameter& frame, double seconds)
{
    VLogStream(VLOG_WARN) << L"Время кадра по GPS " << seconds << L" с (время начала проезда " << frame.rideTime
                          << L", время GPS " << frame.gpsTime.value
                          << L") вне диапазона времени, взято время начала проезда";
}

uint32_t SelectFrameTime(const VMvImportedParameter& frame, const VDetectOptions& options,
                         std::optional<double> startGpsTime, uint32_t now)
{
    // The start GPS time is already computed, so the lambda only hands it back when the GPS-based
    // time is asked for.
    return SelectFrameTimeFrom(
        frame, GetFrameTimeSource(options), [&] { return startGpsTime; }, now,
        [&](double seconds) { LogUnusableGpsFrameTime(frame, seconds); });
}
