#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "baselib/filename.h"

// The station track chosen in its dialog, with the name of the station-track
// file (".vzq") proposed for it.
struct VStationTrackFile {
    VFileName file;
    std::wstring roadCode;
    std::wstring stationCode;
    std::wstring stationName;
    std::wstring parkName;
    std::wstring wayCode;

    // Seconds since 1970-01-01 UTC; tests put a fixed clock here.
    std::function<int64_t()> clock;

    VStationTrackFile();
    // Empties the texts; `file` becomes the user's profile folder, no name.
    void Clear();
    // Without a road, station or way code nothing happens. Otherwise `file`
    // becomes "St<station>_<way>_<counter in base 36>.vzq" in `folder`, the
    // counter starting at the clock and raised until no file has the name.
    // The counter is 64-bit, so the names go on changing after 2038.
    void MakeFileName(const std::wstring& folder);
};
