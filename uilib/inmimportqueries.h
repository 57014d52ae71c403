#pragma once

// The statements of the INM import set-up's cascade (inmimportdialog.h):
// road, station, park and way, each chosen by the text its list shows
// ("code - name" for roads and stations). Every text is a bound value.
// Plain code.

#include <string>

#include "uilib/structurequeries.h"

// "code - name" of every road, by code.
VBoundQuery MakeInmRoadsQuery();
// "code - name" of the road's stations that have a park, by name.
VBoundQuery MakeInmStationsQuery(const std::wstring& roadText);
// The names of the station's parks.
VBoundQuery MakeInmParksQuery(const std::wstring& stationText);
// The codes of the park's ways.
VBoundQuery MakeInmWaysQuery(const std::wstring& parkText, const std::wstring& stationText);
// The station's code and name; the road's code.
VBoundQuery MakeInmStationQuery(const std::wstring& stationText);
VBoundQuery MakeInmRoadQuery(const std::wstring& roadText);
