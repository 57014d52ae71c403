#include "mv/riderows.h"

#include "calclib/aprinfo/routeitem.h"
#include "calclib/chain/zazorextractor.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/overstep.h"
#include "mv/core/ridelistrows.h"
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
    list.ScrollToNew(list.AddStripedRow({std::to_wstring(coord.km), Metre(coord.m), text}, coord.km));
}

void AddOverstep(VMvListCtrl& list, const VBasicOverstep& overstep)
{
    AddWayRow(list, overstep.GetWayCoord(), overstep.GetNameText());
}

void AddArea(VMvListCtrl& list, const VBasicOverstep& overstep)
{
    // The control areas stay where the operator left them.
    const VWayCoord& coord = overstep.GetWayCoord();
    list.AddStripedRow({std::to_wstring(coord.km), Metre(coord.m), overstep.GetNameText()}, coord.km);
}

void AddKm(VMvListCtrl& list, const VMVKmData& km)
{
    const std::size_t row = list.AddStripedRow({std::to_wstring(km.GetKmNum())},
                                               static_cast<int64_t>(KmItemValue(km.GetPchText(), km.GetPchuText())));
    list.SetRowTextKind(row, KmTextKind(km.GetMark()));
    list.ScrollToNew(row);
}

void AddGap(VMvListCtrl& list, const VZazorRecord& gap)
{
    std::wstringstream mm = CreateFixedStream(1);
    mm << gap.gap;
    AddWayRow(list, gap.wayCoord, (gap.side < 0 ? L"левый " : L"правый ") + mm.str());
}

void AddObject(VMvListCtrl& list, const VWayCoord& coord, const std::wstring& name) { AddWayRow(list, coord, name); }

void AddMark(VMvListCtrl& list, const VWayCoord& coord, const std::wstring& name) { AddWayRow(list, coord, name); }
