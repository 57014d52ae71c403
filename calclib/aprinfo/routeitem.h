#pragma once

// The route of a ride: sections, each on one way between two points, each
// with its own a-priori data and the database they come from.

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "baselib/waycoord.h"
#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/aprinfo/hostinfo.h"
#include "calclib/options/detectoptions.h"
#include "dblib/baselist.h"

class VAprinfo;

// A way of a direction: a main track or a station track.
struct VDirWay {
    std::wstring dirCode;   // code of the direction
    std::wstring wayCode;   // code of the way within the direction
    std::wstring dirName;   // name of the direction
    std::wstring siteCode;  // road (site) of the way
    int64_t wayId = -1;     // the way in the database; -1 when not known
    VWayRange range;        // the section's railway range
    int32_t wayType = -1;   // 0 main way, 1 station, 2 park; -1 not known

    // dirCode + "-" + wayCode + " (" + dirName + ")".
    std::wstring GetShortText() const;
    // The short text, a blank and FormatWayCoordRange(range).
    std::wstring GetText() const;
    // The three keys that name the way in messages to the registration
    // system: "siteid", "upnom" and "putnom" with their quoted texts, joined
    // by ", ", without braces; the texts JSON-escaped.
    std::wstring GetRegistrationKeys() const;
};

// A point of a way where a route section begins or ends.
struct VWayPoint {
    // 0 way start, 1 station start, 2 station axis, 3 station end, 4 switch,
    // 5 way end, 6 arbitrary point, 7 point not given.
    int32_t kind = 7;
    std::wstring name;    // object name, such as a station
    std::wstring number;  // number, such as a switch number
    std::wstring text;    // free text
    VWayCoord coord;
    int32_t markFlag = 0;  // non-zero: the ride binds at an operator mark

    // "<Нач.напр.>", "<name/начало>", "<Стрелка/number>", ... by the kind;
    // empty for a kind outside 0..7.
    std::wstring GetShortText() const;
    // FormatWayCoord(coord) + ": " and the kind's own text; with withMark,
    // " [метка оп.]" for a mark point, else " [нач.уч.]".
    std::wstring GetText(bool withMark) const;
};

// The name of a point kind ("начало пути" ... "точка не указана"); empty for
// a kind outside 0..7.
std::wstring GetWayPointKindName(int32_t kind);
// -1, 0 or 1 as a lies before, at or after b: kilometres first, then metres.
int CompareWayCoord(const VWayCoord& a, const VWayCoord& b);
// FormatWayCoord(begin) + " - " + FormatWayCoord(end).
std::wstring FormatWayCoordRange(const VWayRange& range);

class VRouteItem {
public:
    std::shared_ptr<VDirWay> dirWay;
    std::shared_ptr<VWayPoint> startPoint;
    std::shared_ptr<VWayPoint> endPoint;
    // Direction of travel along the section; 0: from the two points.
    int32_t direction = 0;
    // The section's a-priori data, empty until the ride is prepared.
    std::shared_ptr<VAprinfo> aprinfo;
    VHostInfo host;
    VBaseListEntry baseEntry;
    // The section's own instruction and zero-line source, when a start
    // packet hands the section to a running ride; over the ride's.
    VRideOptionChoice detectChoice;

    VRouteItem(std::shared_ptr<VDirWay> way, std::shared_ptr<VWayPoint> start, std::shared_ptr<VWayPoint> end);
    VRouteItem(const VRouteItem&) = default;
    VRouteItem& operator=(const VRouteItem&) = default;
    // Takes over the pointers and texts; the source's become empty.
    VRouteItem(VRouteItem&& other) noexcept;
    VRouteItem& operator=(VRouteItem&& other) noexcept;

    // direction when set; otherwise +1 when the end point lies after the
    // start point (kilometre, then metre), -1 before, 0 at the same point.
    int32_t GetKmDirection() const;
    // Whether x lies between the two points, both included: from the start
    // to the end when the direction is +1, or 0 with the start before the
    // end; from the end to the start otherwise. False without both points.
    bool Contains(const VWayCoord& x) const;
};

// A wide string stream for numbers: fixed notation with that many decimals,
// or the default notation for a negative precision.
std::wstringstream CreateFixedStream(int precision);
