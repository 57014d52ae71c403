/*
 * Builds the statements of the INM cascade as bound queries, whose string parameters are added in
 * the order of the "?" marks. Roads and stations are matched by the same code || ' - ' || name
 * concatenation the lists display, so a chosen text finds its row again.
 */
#include "uilib/inmimportqueries.h"

namespace {

VBoundQuery InmQuery(const wchar_t* text, std::initializer_list<std::wstring> values)
{
    VBoundQuery q;
    q.text = text;
    // Each value becomes one string parameter, in the order of the "?" marks.
    for (const std::wstring& value : values)
        q.parameters.AddString(value);
    return q;
}

}  // namespace

VBoundQuery MakeInmRoadsQuery() { return InmQuery(L"select code || ' - ' || name from adm_road order by code;", {}); }

VBoundQuery MakeInmStationsQuery(const std::wstring& roadText)
{
    // The count subquery leaves out stations that have no park.
    return InmQuery(
        L"select code || ' - ' || name from adm_station where adm_road_id = (select id from adm_road where "
        L"(code || ' - ' || name) = ?) and (select count(id) from stw_park where "
        L"adm_station_id = adm_station.id) > 0 order by name;",
        {roadText});
}

VBoundQuery MakeInmParksQuery(const std::wstring& stationText)
{
    return InmQuery(
        L"select name from stw_park where adm_station_id = (select id from adm_station where "
        L"(code || ' - ' || name) = ?) order by name;",
        {stationText});
}

VBoundQuery MakeInmWaysQuery(const std::wstring& parkText, const std::wstring& stationText)
{
    // The first "?" is the park name and the second is the station text, so the list order must
    // stay the same.
    return InmQuery(
        L"select code from stw_way where stw_park_id = (select id from stw_park where name = ? and "
        L"adm_station_id = (select id from adm_station where (code || ' - ' || name) = ?)) order by code;",
        {parkText, stationText});
}

VBoundQuery MakeInmStationQuery(const std::wstring& stationText)
{
    return InmQuery(L"select code, name from adm_station where (code || ' - ' || name) = ?;", {stationText});
}

VBoundQuery MakeInmRoadQuery(const std::wstring& roadText)
{
    return InmQuery(L"select code from adm_road where (code || ' - ' || name) = ?;", {roadText});
}
