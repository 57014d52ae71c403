/*
 * Builds and moves route sections, derives a section's direction of travel from its two points,
 * and makes wide number streams with a fixed count of decimals.
 */
#include "calclib/aprinfo/routeitem.h"

#include <iomanip>
#include <utility>

#include "calclib/aprinfo/aprinfo.h"

VRouteItem::VRouteItem(std::shared_ptr<VDirWay> way, std::shared_ptr<VWayPoint> start,
                       std::shared_ptr<VWayPoint> end)
    : dirWay(std::move(way)), startPoint(std::move(start)), endPoint(std::move(end))
{
}

// detectChoice is reset by std::exchange to a value-initialized choice, so the source keeps no
// choice behind; direction is simply copied.
VRouteItem::VRouteItem(VRouteItem&& other) noexcept
    : dirWay(std::move(other.dirWay)),
      startPoint(std::move(other.startPoint)),
      endPoint(std::move(other.endPoint)),
      direction(other.direction),
      aprinfo(std::move(other.aprinfo)),
      host(std::move(other.host)),
      baseEntry(std::move(other.baseEntry)),
      detectChoice(std::exchange(other.detectChoice, {}))
{
}

VRouteItem& VRouteItem::operator=(VRouteItem&& other) noexcept
{
    // A self-move would empty the members before they are read, so it does nothing.
    if (this != &other) {
        dirWay = std::move(other.dirWay);
        startPoint = std::move(other.startPoint);
        endPoint = std::move(other.endPoint);
        direction = other.direction;
        aprinfo = std::move(other.aprinfo);
        host = std::move(other.host);
        baseEntry = std::move(other.baseEntry);
        detectChoice = std::exchange(other.detectChoice, {});
    }
    return *this;
}

int32_t VRouteItem::GetKmDirection() const
{
    // A set direction wins even without points. Otherwise kilometres are compared first, then
    // metres: start 12 km 300 m and end 12 km 150 m have the same kilometre, and 150 < 300, so the
    // result is -1.
    if (direction != 0)
        return direction;
    if (!startPoint || !endPoint)
        return 0;
    const VWayCoord& a = startPoint->coord;
    const VWayCoord& b = endPoint->coord;
    if (b.km != a.km)
        return b.km > a.km ? 1 : -1;
    if (b.m != a.m)
        return b.m > a.m ? 1 : -1;
    return 0;
}

std::wstringstream CreateFixedStream(int precision)
{
    std::wstringstream stream;
    // A negative precision leaves the stream in default notation.
    if (precision >= 0)
        stream << std::fixed << std::setprecision(precision);
    return stream;
}
