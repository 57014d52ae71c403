#include "calclib/situation/frametime.h"

#include <cmath>

#include "baselib/vtime.h"
#include "calclib/intake/importedparameter.h"
#include "calclib/options/detectoptions.h"

uint32_t SelectFrameTime(const VMvImportedParameter& frame, const VDetectOptions& options,
                         std::optional<double> startGpsTime, uint32_t now)
{
    const VOption& source = options.GetOption(L"DATE_TIME_SOURCE");
    auto gpsBased = [&]() {
        const double seconds = frame.rideTime + WeekTimeDiff(*startGpsTime, frame.gpsTime.value);
        return static_cast<uint32_t>(std::trunc(seconds));
    };
    auto between = [&](uint32_t stamp) { return frame.rideTime <= stamp && stamp <= now; };

    if (source.IsValue(L"авто")) {
        if (between(frame.zalvirTime))
            return frame.zalvirTime;
        if (frame.gpsStat == -1 && startGpsTime)
            return gpsBased();
        const auto imported = static_cast<uint32_t>(frame.importTime);
        if (between(imported))
            return imported;
        return frame.rideTime;
    }
    if (source.IsValue(L"время GPS"))
        return startGpsTime ? gpsBased() : frame.rideTime;
    if (source.IsValue(L"системное время ПЭВМ-1"))
        return frame.zalvirTime;
    if (source.IsValue(L"системное время"))
        return static_cast<uint32_t>(frame.importTime);
    return frame.rideTime;
}
