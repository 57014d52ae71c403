#pragma once

// Coordinate markers: objects of the track whose absolute coordinate is known
// (kilometre posts, curve ends, RFID tags, GNSS points), used to correct the
// measured coordinate during a ride. The a-priori data of a way keeps two
// lists of them.

#include <cstdint>
#include <deque>
#include <string>

#include "baselib/vtime.h"

class VDetectOptions;

// Whether markers of the kind are collected: kilometre posts and curve ends
// (1 to 3) always, RFID tags (5) unless COORDINATES_CORRECTION_RFID is "Нет",
// latitude and longitude lines and GNSS points (6 to 8) unless
// COORDINATES_CORRECTION_GPS is "Нет"; switches (4) and other kinds never.
bool IsMarkerKindEnabled(int32_t type, const VDetectOptions& options);
// The same with the published decoding-mode options; throws "Object class
// VDetectOptions is not initialaized." before they are loaded.
bool IsMarkerKindEnabled(int32_t type);

struct VMarker {
    int64_t index = -1;      // position in its source; -1 when there is none
    double abscoord = 0.0;   // absolute coordinate, m
    int64_t id = 0;          // identity of the object, by kind
    int32_t type = 0;        // kind code
    double latitude = 0.0;   // radians; 0 when not available
    double longitude = 0.0;  // radians; 0 when not available
    VTime timestamp;         // when the marker was taken
    std::wstring source;     // "паспорт", "факт" or "измерения"

    VMarker(int64_t index_, double abscoord_, int64_t id_, int32_t type_, double latitude_, double longitude_,
            const VTime& timestamp_, const std::wstring& source_)
        : index(index_), abscoord(abscoord_), id(id_), type(type_), latitude(latitude_), longitude(longitude_),
          timestamp(timestamp_), source(source_)
    {
    }
};

class VMarkerList {
public:
    std::deque<VMarker> markers;
    bool loaded = false;  // set once the list has been filled from its source

    // Empties the list and clears the loaded flag.
    void Clear()
    {
        markers.clear();
        loaded = false;
    }
};
