/*
 * Edits a route vector held by reference, where each section pairs a way with its own copied start
 * and end points. The last section counts as open while its end is missing or of kind 7. AddPoint
 * closes an open section on the same direction and way, or else starts a new open section. AddWay
 * appends a whole-way section only when nothing is open. RemoveLast first reopens a closed last
 * section, and a second call then removes it.
 */
#include "mv/core/routeeditor.h"

#include <algorithm>
#include <utility>

std::shared_ptr<VWayPoint> MakeUnspecifiedPoint()
{
    auto point = std::make_shared<VWayPoint>();
    point->kind = 7;
    return point;
}

VRouteItem MakeWholeWaySection(const std::shared_ptr<VDirWay>& way)
{
    auto start = std::make_shared<VWayPoint>();
    start->kind = 0;
    start->coord = way->range.begin;
    auto end = std::make_shared<VWayPoint>();
    end->kind = 5;
    end->coord = way->range.end;
    return VRouteItem(way, std::move(start), std::move(end));
}

bool WayHolds(const VDirWay& way, const VWayCoord& x)
{
    return CompareWayCoord(way.range.begin, x) <= 0 && CompareWayCoord(x, way.range.end) <= 0;
}

bool VRouteEditor::IsLastOpen() const
{
    // A null end point also counts as open, so AddPoint can still close a section that was built
    // without an end.
    return !route_.empty() && (!route_.back().endPoint || route_.back().endPoint->kind == 7);
}

std::wstring VRouteEditor::AddPoint(const std::shared_ptr<VDirWay>& way, const VWayPoint& point)
{
    if (!way)
        return std::wstring();
    if (IsLastOpen()) {
        const VDirWay& last = *route_.back().dirWay;
        // Closing needs matching direction and way codes, not the same way object; on a mismatch
        // the route is left unchanged.
        if (way->dirCode != last.dirCode || way->wayCode != last.wayCode)
            return kRouteOtherWayText;
        route_.back().endPoint = std::make_shared<VWayPoint>(point);
        return std::wstring();
    }
    if (point.kind == 6 && !WayHolds(*way, point.coord))
        return kRouteUserPointOutsideText;
    route_.emplace_back(way, std::make_shared<VWayPoint>(point), MakeUnspecifiedPoint());
    return std::wstring();
}

std::wstring VRouteEditor::AddWay(const std::shared_ptr<VDirWay>& way)
{
    if (!way)
        return std::wstring();
    if (IsLastOpen())
        return kRouteWayToOpenSectionText;
    route_.push_back(MakeWholeWaySection(way));
    return std::wstring();
}

bool VRouteEditor::RemoveFirst()
{
    if (route_.empty())
        return false;
    route_.erase(route_.begin());
    return true;
}

bool VRouteEditor::RemoveLast()
{
    if (route_.empty())
        return false;
    if (IsLastOpen())
        route_.pop_back();
    else
        route_.back().endPoint = MakeUnspecifiedPoint();
    return true;
}

bool VRouteEditor::ReverseLast()
{
    if (route_.empty())
        return false;
    std::swap(route_.back().startPoint, route_.back().endPoint);
    return true;
}
