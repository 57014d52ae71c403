#pragma once

// The base name of a ride's output files (workbooks, logs, sheets, the data
// file adds ".vzt"): [car "_"] direction "_" way "_" start time.

#include <string>

#include "baselib/vtime.h"

class VAprinfo;
class VDetectOptions;

// The car name (VPS) and "_" when APPEND_VPS_TO_FILENAME is "Да" and VPS is
// not empty; then the a-priori data's direction code, "_", its way name, "_",
// and the start time in seconds since 1970 in base 36. Car 1234, direction
// 15201, way 1 and the time 35 give "1234_15201_1_z". An option missing from
// the set throws the set's own error.
std::wstring MakeRideFileName(const VAprinfo& aprinfo, time64_t startTime, const VDetectOptions& options);
