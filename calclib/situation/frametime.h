#pragma once

#include <cstdint>
#include <optional>

class VDetectOptions;
class VMvImportedParameter;

// The time of a frame in seconds since 1970, from the stamp that the option
// DATE_TIME_SOURCE names:
// - "авто": the measuring computer's stamp when it lies between the ride's
//   start and now; else the GPS-based time when the frame has no GPS status
//   (-1) and a start GPS time is known; else the import stamp when it lies
//   between the ride's start and now; else the ride's start;
// - "время GPS": the GPS-based time when a start GPS time is known, else the
//   ride's start;
// - "системное время ПЭВМ-1": the measuring computer's stamp;
// - "системное время": the import stamp;
// - any other value: the ride's start.
// The GPS-based time is the ride's start plus the seconds of the GPS week
// from the start GPS time to the frame's GPS time, truncated. startGpsTime
// is empty when no track situation is installed; now is the computer's clock.
uint32_t SelectFrameTime(const VMvImportedParameter& frame, const VDetectOptions& options,
                         std::optional<double> startGpsTime, uint32_t now);
