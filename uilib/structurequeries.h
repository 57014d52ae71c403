#pragma once

// The statements that fill the levels of the railway-structure trees, and
// the labels of the items they make. Every code, name and date goes in as a
// value bound to a "?" marker, never into the text, so a name with an
// apostrophe is a name like any other, and a period's dates travel as dates
// (ISO "YYYY-MM-DD" where the trees keep them as text), whatever the user's
// locale. Plain code: the trees (structuretree.h) run what these build.

#include <ctime>
#include <string>

#include "baselib/waycoord.h"
#include "dblib/ibvalue.h"

// A statement's text with the values of its "?" markers, in order.
struct VBoundQuery {
    std::wstring text;
    VIBParameters parameters;
};

// The direction tree's road filter that lists the ways of every road.
inline constexpr const wchar_t* kAllRoadsFilter = L"Все дороги";

// Road tree: the distances of a road (code, name, type name) and the
// sections a distance maintains in each way period's latest distance
// period (direction code, way code, start km, start m, end km, end m).
VBoundQuery MakeDistantionsQuery(const std::wstring& roadCode);
VBoundQuery MakeDistantionSectionsQuery(const std::wstring& roadCode, const std::wstring& distantionCode);

// Station tree: the parks of a station (by name) and the ways of a park.
VBoundQuery MakeParksQuery(const std::wstring& stationCode);
VBoundQuery MakeParkWaysQuery(const std::wstring& parkName, const std::wstring& stationCode);

// Direction tree: the ways of a direction, one row per period of a way's
// coordinate system (way code, start km, start m, end km, end m, start
// date, end date), of every road or of the road the filter names; and the
// distance sections of one way period that lie inside its range, of the
// distances of the filter's road (code, name, start km, start m, end km,
// end m, type name). The period's dates are ISO dates; another text throws
// VSimpleException before anything runs.
VBoundQuery MakeWayPeriodsQuery(const std::wstring& directionCode, const std::wstring& roadFilter);
VBoundQuery MakeWayPeriodSectionsQuery(const std::wstring& directionCode, const std::wstring& wayCode,
                                       const VRideSection& range, const std::wstring& startDate,
                                       const std::wstring& endDate, const std::wstring& roadFilter);

// "YYYY-MM-DD" of a date; false for any other text or a date that does not
// exist.
std::wstring FormatIsoDate(const std::tm& date);
bool ParseIsoDate(const std::wstring& text, std::tm& date);

// Labels of the items the fillers make. Metres are whole (they come from
// the database's integer columns).
// "code - name"
std::wstring FormatDistantionLabel(const std::wstring& code, const std::wstring& name);
// "direction - way - 10 км 0 м : 12 км 500 м"
std::wstring FormatDistantionSectionLabel(const std::wstring& directionCode, const std::wstring& wayCode,
                                          const VRideSection& range);
// "way - 10 км 250 м : 12 км 0 м " (ending with a blank)
std::wstring FormatWayPeriodLabel(const std::wstring& wayCode, const VRideSection& range);
// "type-code (name) - 10 км 0 м : 12 км 500 м"
std::wstring FormatWayPeriodSectionLabel(const std::wstring& typeName, const std::wstring& code,
                                         const std::wstring& name, const VRideSection& range);
