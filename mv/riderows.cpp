#include "mv/riderows.h"

#include "calclib/aprinfo/routeitem.h"
#include "calclib/chain/zazorextractor.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/overstep.h"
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
    list.AddRow({std::to_wstring(coord.km), Metre(coord.m), text});
}

void AddOverstep(VMvListCtrl& list, const VBasicOverstep& overstep)
{
    AddWayRow(list, overstep.GetWayCoord(), overstep.GetNameText());
}

void AddArea(VMvListCtrl& list, const VBasicOverstep& overstep) { AddOverstep(list, overstep); }

void AddKm(VMvListCtrl& list, const VMVKmData& km) { list.AddRow({std::to_wstring(km.GetKmNum())}); }

void AddGap(VMvListCtrl& list, const VZazorRecord& gap)
{
    std::wstringstream mm = CreateFixedStream(1);
    mm << gap.gap;
    AddWayRow(list, gap.wayCoord, (gap.side < 0 ? L"левый " : L"правый ") + mm.str());
}

void AddObject(VMvListCtrl& list, const VWayCoord& coord, const std::wstring& name) { AddWayRow(list, coord, name); }

void AddMark(VMvListCtrl& list, const VWayCoord& coord, const std::wstring& name) { AddWayRow(list, coord, name); }
