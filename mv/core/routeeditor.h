#pragma once

// The operator's editing of a route on the route page of the start-of-ride
// dialog: sections added from ways and points of the object list, closed,
// trimmed from either end and reversed. The answers are the texts the
// dialog shows; an empty text means the route changed.
//
// Every section owns its two points: a point taken from the object list is
// copied, so placing the user point of a way for a second section never
// moves the start of the first, and a point edited later in the list changes
// no section already made.
//
// Errors: nothing here throws.

#include <memory>
#include <string>
#include <vector>

#include "calclib/aprinfo/routeitem.h"

inline constexpr const wchar_t* kRouteOtherWayText =
    L"Точки начала и конца участка маршрута должны лежать на одном пути";
inline constexpr const wchar_t* kRouteUserPointOutsideText = L"Пользовательская точка должна лежать внутри участка";
inline constexpr const wchar_t* kRouteWayToOpenSectionText =
    L"Не возможно добавить полный путь к незакрытому участку";

// A point of the unspecified kind (7) at 0 km 0 m: the end of an open section.
std::shared_ptr<VWayPoint> MakeUnspecifiedPoint();
// A section over a whole way: a new start point (kind 0) at the way's start
// and a new end point (kind 5) at its end, direction 0.
VRouteItem MakeWholeWaySection(const std::shared_ptr<VDirWay>& way);
// Whether x lies within the way's range, both ends included.
bool WayHolds(const VDirWay& way, const VWayCoord& x);

class VRouteEditor {
public:
    explicit VRouteEditor(std::vector<VRouteItem>& route) : route_(route) {}

    bool IsEmpty() const { return route_.empty(); }
    // The last section ends at an unspecified point.
    bool IsLastOpen() const;
    // Not empty and the last section not open: what can be saved, reversed
    // and ridden.
    bool IsClosed() const { return !route_.empty() && !IsLastOpen(); }

    // A point of a way activated (for a user point, the coordinate the
    // operator confirmed): closes the open last section with it, or starts a
    // new section from it. The point is copied.
    std::wstring AddPoint(const std::shared_ptr<VDirWay>& way, const VWayPoint& point);
    // A whole way activated: a section over it, unless a section is open.
    std::wstring AddWay(const std::shared_ptr<VDirWay>& way);
    // False when there was nothing to change.
    bool RemoveFirst();
    // Reopens a closed last section, removes an open one.
    bool RemoveLast();
    // Exchanges the start and end of the last section.
    bool ReverseLast();

private:
    std::vector<VRouteItem>& route_;
};
