#pragma once

// Coordinate markers: objects of the track whose absolute coordinate is known
// (kilometre posts, curve ends, RFID tags, GNSS points), used to correct the
// measured coordinate during a ride. The a-priori data of a way keeps two
// lists of them: the passport's and the reference rides' of the database.
// The markers of a recorded ride are made in the measurement intake, which
// sees the ride's data set (LoadFromDataSet there).
//
// Errors: a database failure of LoadFromDatabase propagates as the database
// layer's exception; nothing else here throws on data.
// Threads: plain values; a list belongs to whoever holds it.

#include <cstdint>
#include <deque>
#include <string>

#include "baselib/vtime.h"

class VAprinfo;
class VDataTree;
class VDetectOptions;
class VIBDatabase;
class VUtf8TextBuffer;

// Marker kind codes; they also key the frame record's markers and are the
// database's WAY_MARKER_TYPE values.
enum VMarkerKind : int32_t {
    MARKER_KM = 1,
    MARKER_CURVE_BEGIN = 2,
    MARKER_CURVE_END = 3,
    MARKER_SWITCH = 4,
    MARKER_RFID = 5,
    MARKER_LATITUDE = 6,
    MARKER_LONGITUDE = 7,
    MARKER_GNSS = 8,
};

// Whether markers of the kind are collected: kilometre posts and curve ends
// (1 to 3) always, RFID tags (5) unless COORDINATES_CORRECTION_RFID is "Нет",
// latitude and longitude lines and GNSS points (6 to 8) unless
// COORDINATES_CORRECTION_GPS is "Нет"; switches (4) and other kinds never.
bool IsMarkerKindEnabled(int32_t type, const VDetectOptions& options);

// The identity of a GNSS marker: the whole seconds of arc of |latitude| in
// the high 32 bits, those of |longitude| in the low 32 bits (radians in), so
// that two points of one whole-second cell share it.
int64_t MakeGnssMarkerId(double latitude, double longitude);
// The identity of a curve end: the turning angle (radians) × 10000, rounded
// half away from zero.
int64_t AngleToMarkerId(double angle);
// The short name of a marker kind: "Км", "НК", "КК", "Стр", "RFID", "ГНСС"
// (6 to 8); empty for 0 and for a code that is not a kind.
const std::wstring& MarkKindNames(int32_t type);

struct VMarker {
    int64_t index = -1;      // position in its source; -1 when there is none
    double abscoord = 0.0;   // absolute coordinate, m
    int64_t id = 0;          // identity of the object, by kind
    int32_t type = 0;        // kind code
    double latitude = 0.0;   // radians; 0 when not available
    double longitude = 0.0;  // radians; 0 when not available
    VTime timestamp;         // when the marker was taken
    std::wstring source;     // "паспорт", "факт" or "измерения"

    VMarker() = default;
    VMarker(int64_t index_, double abscoord_, int64_t id_, int32_t type_, double latitude_, double longitude_,
            const VTime& timestamp_, const std::wstring& source_)
        : index(index_), abscoord(abscoord_), id(id_), type(type_), latitude(latitude_), longitude(longitude_),
          timestamp(timestamp_), source(source_)
    {
    }

    // The identity test: same kind, and by kind: equal ids (kilometre posts,
    // RFID tags); angles within MARKER_ANGLE_DIFFERENCE percent, of one sign,
    // and closer than MARKER_IDENTIFICATION_DISTANCE metres (curve ends);
    // equal ids and closer than 30 m on the earth (GNSS kinds).
    bool Matches(const VMarker& other) const;
    // "км столб 0x… с координатой … м" and the other texts by kind; empty for
    // a code that is not a kind.
    std::wstring GetText() const;

    // Keys prefix + ".index", ".abscoord", ".id", ".type", ".latitude",
    // ".longitude", ".timestamp", ".source".
    void SaveKeys(VDataTree& tree, const std::wstring& prefix) const;
    // Each key read with default 0 (empty text for ".source").
    void LoadKeys(const VDataTree& tree, const std::wstring& prefix);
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

    // Appends the marker when its kind is enabled and no marker of the list
    // matches it; true when it was appended.
    bool Add(const VMarker& marker, const VDetectOptions& options);

    // The passport's markers: every kilometre's start, the ends of every
    // passport plan curve, the RFID labels, the GNSS labels; then sorted by
    // coordinate and marked loaded. The caller clears the list first.
    bool LoadFromPassport(const VAprinfo& aprinfo);
    bool LoadFromPassport(const VAprinfo& aprinfo, const VDetectOptions& options);
    // The markers of the reference rides of the way in the database, the
    // newest ride first so that its markers win; then sorted and marked
    // loaded. The direction and way codes are bound as parameters. The caller
    // clears the list first.
    bool LoadFromDatabase(VIBDatabase& database, const std::wstring& dirCode, const std::wstring& wayCode);
    bool LoadFromDatabase(VIBDatabase& database, const std::wstring& dirCode, const std::wstring& wayCode,
                          const VDetectOptions& options);

    // Keyed form: prefix + ".recCount" and each marker under prefix.i.
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix) const;
    // Clears the list, reads the markers back in order without the kind
    // filter and marks the list loaded.
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix);

    // One line per marker: its text, a blank, its time "dd.mm.yyyy hh:mm:ss".
    void Dump(VUtf8TextBuffer& buffer) const;

    // Sorts by coordinate ascending.
    void SortByCoord();
};
