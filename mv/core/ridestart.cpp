/*
 * Handles the decisions of starting a ride: where each section's exit point lies and setting it in
 * the a-priori data, whether a base entry is the connected database, how a route is cut at a
 * section with no kilometre grid, and which menu items a riding, finishing or idle window sets.
 * The exit point and the route cut act on one section at a time, and both write their outcome to
 * the log.
 */
#include "mv/core/ridestart.h"

#include "baselib/log.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/routeitem.h"
#include "calclib/acquisition/ridedescr.h"
#include "dblib/baselist.h"
#include "mv/core/commands.h"

namespace {

bool EndLiesAfterStart(const VWayCoord& start, const VWayCoord& end)
{
    // Compares the kilometre first, then the metre; equal points do not count as after, so start
    // 12 km 300 m and end 12 km 300 m give false.
    return end.km > start.km || (end.km == start.km && end.m > start.m);
}

// Only the exact text "localhost" is mapped; any other host is compared as given.
std::wstring LocalAsAddress(const std::wstring& host) { return host == L"localhost" ? L"127.0.0.1" : host; }

}  // namespace

std::optional<double> ChooseExitPoint(std::size_t section, std::size_t sections, const VWayCoord& start,
                                      const VWayCoord& end, double endAbs, bool immediate)
{
    // Sections are numbered from 0, so section 2 of 3 is the last and has no exit point.
    if (section + 1 >= sections)
        return std::nullopt;
    if (immediate)
        return endAbs;
    // Example: start 10 km 200 m, end 12 km 0 m and endAbs 5000 give the warning point 4000; with
    // the end before the start it would be 6000.
    return EndLiesAfterStart(start, end) ? endAbs - kExitWarningDistance : endAbs + kExitWarningDistance;
}

std::optional<double> MarkExitPoint(VAprinfo& aprinfo, const VRouteItem& item, std::size_t section,
                                    std::size_t sections, bool immediate)
{
    // A section missing either its start or its end point sets nothing and logs nothing.
    if (!item.startPoint || !item.endPoint)
        return std::nullopt;
    const double endAbs = aprinfo.GetAbsCoord(item.endPoint->coord, false);
    const std::optional<double> point =
        ChooseExitPoint(section, sections, item.startPoint->coord, item.endPoint->coord, endAbs, immediate);
    if (!point)
        return point;
    std::wstringstream text = CreateFixedStream(2);
    text << (immediate ? L"Добавили точку съезда " : L"Добавили точку предупреждения о съезде ") << *point;
    VLog::Instance().Write(VLogRecord(text.str(), VLOG_INFO));
    aprinfo.SetChangeOfTrackPoint(*point);
    return point;
}

bool IsSameDatabase(const std::wstring& connectedHost, const std::wstring& connectedPath, const VBaseListEntry& entry)
{
    return LocalAsAddress(connectedHost) == LocalAsAddress(entry.server) && connectedPath == entry.database;
}

std::wstring MakeNoKmGridText(const std::wstring& wayText)
{
    return L"Для направления/пути " + wayText + L" недоступна километровая сетка";
}

std::wstring MakeSectionsLeftOutText(const std::vector<VRouteItem>& route, std::size_t from)
{
    std::wstring text = L"Поездка ограничена участками с километровой сеткой; не будут проезжены:";
    for (std::size_t i = from; i < route.size(); ++i)
        text += L" " + (route[i].dirWay ? route[i].dirWay->GetShortText() : std::wstring(L"?")) +
                (i + 1 < route.size() ? L";" : L"");
    return text;
}

VKmGridCut CutRouteAtMissingKmGrid(std::vector<VRouteItem>& route, std::size_t section, const VAprinfo& aprinfo)
{
    // A loaded grid, or a section index past the route's end, leaves the route as it is.
    if (aprinfo.kmList.Size() != 0 || section >= route.size())
        return VKmGridCut::Kept;
    const VRouteItem& item = route[section];
    VLog::Instance().Write(
        VLogRecord(MakeNoKmGridText(item.dirWay ? item.dirWay->GetShortText() : std::wstring()), VLOG_ERROR));
    if (section == 0)
        return VKmGridCut::Cancelled;
    VLog::Instance().Write(VLogRecord(MakeSectionsLeftOutText(route, section), VLOG_ERROR));
    // Example: with four sections and no grid at section 2, sections 2 and 3 are dropped and
    // section 1 becomes the last.
    route.erase(route.begin() + static_cast<std::ptrdiff_t>(section), route.end());
    // Clearing the new last section's change-of-track records removes its exit point, since no
    // section follows it now.
    if (route.back().aprinfo)
        route.back().aprinfo->chrouteList.records.clear();
    return VKmGridCut::Cut;
}

std::vector<std::pair<int, bool>> GetRidingMenuStates(int dataSource)
{
    // Only the two frame-file sources enable the pause; any other source gets it disabled.
    const bool file = dataSource == kDataSourceInmFast || dataSource == kDataSourceInmRide;
    return {{kIdExit, false},    {kIdStopRide, true},       {kIdPause, file},           {kIdRestart, true},
            {kIdNotifications, true}, {kIdSetup, false}, {kIdDetectOptions, false}, {kIdConnectDatabase, false}};
}

std::vector<int> GetFinishingMenuItems() { return {kIdStopRide, kIdPause, kIdRestart, kIdStartRide, kIdNotifications}; }

std::vector<int> GetIdleMenuItems() { return {kIdExit, kIdStartRide, kIdSetup, kIdDetectOptions, kIdConnectDatabase}; }
