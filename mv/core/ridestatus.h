#pragma once

// The six fields of the main window's status bar during a ride, from the
// values the timer copied out of the ride controller: 0 the ride state, 1
// the position, 2 the data source, 3 distance and time, 4 the ride date, 5
// the ride identity.
//
// Errors: none thrown.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "baselib/vtime.h"

class VHostInfo;

struct VRideStatusInput {
    int rideState = 7;
    int kmDirection = 0;
    int moveDirection = 0;
    // The ride description's data source; for a frame file its bare name
    // and the replay's progress in percent.
    int dataSource = 0;
    std::wstring_view inmFileName;
    float progress = 0.0f;
    // The stream received (1 "оригинал") and the frames the collector holds.
    int linkKind = 0;
    int framesHeld = 0;
    bool developer = false;
    double distance = 0.0;
    // The ride's time, pauses left out.
    int64_t rideSeconds = 0;
    // The ride date and identity, given only when they were updated.
    const VTime* rideDate = nullptr;
    const VHostInfo* rideId = nullptr;
};

// The texts of the fields; fields 4 and 5 are empty (left as they are)
// unless the input gives their record.
std::array<std::wstring, 6> MakeRideStatusTexts(const VRideStatusInput& input);

// The texts kept from one timer run to the next. A field's text is made
// again only when a value it is made from changed, and named only when the
// text it gives differs: a run in which nothing changed makes no text.
class VRideStatusTexts {
public:
    static constexpr int kFields = 6;

    // The fields (bit n for field n) whose text is new since the last
    // Update; their texts are GetText's. Fields 4 and 5 are made only when
    // the input gives their record.
    unsigned Update(const VRideStatusInput& input);
    const std::wstring& GetText(int field) const { return texts_[field]; }
    // The next Update makes fields 0 to 3 anew and names every field that
    // has a text: for a new ride, or after something else wrote over the
    // status bar.
    void Reset() { made_ = false; }

private:
    std::array<std::wstring, kFields> texts_;
    bool made_ = false;
    // The values the texts were made from.
    VRideStatusInput last_;
    std::wstring lastInmFileName_;
    std::optional<VTime> lastDate_;
    std::optional<std::pair<std::wstring, std::wstring>> lastId_;
};
