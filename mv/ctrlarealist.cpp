/*
 * Shows control areas as striped rows of a virtual list and keeps each shown area in areas_, each
 * row's record index pointing back into that vector.
 */
#include "mv/ctrlarealist.h"

#include <exception>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "calclib/oversteps/overstep.h"
#include "mv/core/ridelistrows.h"

VMvCtrlAreaList::VMvCtrlAreaList(wxWindow* parent, wxWindowID id)
    : VMvListCtrl(parent, id,
                  {{L"км", true, 50},
                   {L"м", true, 50},
                   {L"тип", false, 200},
                   {L"разм", true, 90},
                   {L"норма", true, 90},
                   {L"дельта", true, 90},
                   {L"статус", false, 200}})
{
    SetMinSize(wxSize(800, -1));
}

bool VMvCtrlAreaList::AddArea(const std::shared_ptr<VBasicOverstep>& area)
{
    if (!area)
        return false;
    try {
        // Cells and text kind are made before anything is stored, so a throw from them leaves
        // areas_ and the rows as they were.
        const std::vector<std::wstring> cells = MakeAreaCells(MakeAreaTexts(*area));
        const int textKind = AreaTextKind(area->GetDisplayLevel());
        areas_.push_back(area);
        // The record is the area's index in areas_; its kilometre is the item value that ColourRow
        // compares with the row above.
        const std::size_t row = AddStripedRow(cells, area->GetWayCoord().km, areas_.size() - 1);
        if (row == kNoRow) {
            // Keeps areas_ holding only areas that got a row, so records and areas stay in step.
            areas_.pop_back();
            VLog::Instance().Write(VLogRecord(L"Не удалось добавить контрольный участок в список", VLOG_ERROR));
            return false;
        }
        SetRowTextKind(row, textKind);
        return true;
    } catch (const std::exception& e) {
        VLog::Instance().Write(VLogRecord(
            L"Не удалось добавить контрольный участок в список: " + TextToWStringLenient(e.what()), VLOG_ERROR));
        return false;
    }
}

void VMvCtrlAreaList::Clear()
{
    VMvListCtrl::Clear();
    areas_.clear();
}

std::shared_ptr<VBasicOverstep> VMvCtrlAreaList::GetRowArea(long row) const
{
    const std::size_t record = GetRecordIndex(row);
    // Any record not below areas_.size() answers null.
    return record < areas_.size() ? areas_[record] : nullptr;
}
