/*
 * Clears the chosen track and proposes an unused station-track file name, trying counters from the
 * injected clock upward.
 */
#include "grlib/stationtrackfile.h"

#include <ctime>

VStationTrackFile::VStationTrackFile() : clock([] { return static_cast<int64_t>(std::time(nullptr)); }) {}

void VStationTrackFile::Clear()
{
    roadCode.clear();
    stationCode.clear();
    stationName.clear();
    parkName.clear();
    wayCode.clear();
    file.SetUserProfileFolder();
}

void VStationTrackFile::MakeFileName(const std::wstring& folder)
{
    // With a code missing, `file` keeps whatever it held before.
    if (roadCode.empty() || stationCode.empty() || wayCode.empty()) {
        return;
    }
    file.SetFolder(folder);
    // A clock before 1970 would give no base-36 text; count from 0 then.
    const int64_t now = clock ? clock() : 0;
    uint64_t counter = now > 0 ? static_cast<uint64_t>(now) : 0;
    // Each name already taken raises the counter by one: with the clock at 100 and that name
    // existing, 101 is tried next.
    for (;; ++counter) {
        file.SetName(L"St" + stationCode + L"_" + wayCode + L"_" + ToBase36(counter) + L".vzq");
        if (!FileExists(file)) {
            return;
        }
    }
}
