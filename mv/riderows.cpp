/*
 * Appends rows of kilometre, metre and text to a list, striped by kilometre; object and mark rows
 * are built the same way.
 */
#include "mv/riderows.h"

#include "calclib/aprinfo/routeitem.h"
#include "mv/listctrl.h"

namespace {

std::wstring Metre(float m)
{
    std::wstringstream text = CreateFixedStream(0);
    text << m;
    return text.str();
}

}  // namespace

void AddWayRow(VMvListCtrl& list, const VWayCoord& coord, const std::wstring& text)
{
    const std::size_t row = list.AddStripedRow({std::to_wstring(coord.km), Metre(coord.m), text}, coord.km);
    // kNoRow means no row was added, so there is nothing to scroll to.
    if (row != VMvListCtrl::kNoRow)
        list.ScrollToNew(row);
}

void AddObject(VMvListCtrl& list, const VWayCoord& coord, const std::wstring& name) { AddWayRow(list, coord, name); }

void AddMark(VMvListCtrl& list, const VWayCoord& coord, const std::wstring& name) { AddWayRow(list, coord, name); }
