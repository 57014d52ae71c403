/*
 * Lists deviations and keeps, beside its rows, the shared deviation objects they show. Each row
 * carries the index of its record in oversteps_, and GetRowOverstep maps a row back through
 * GetRecordIndex. AddOverstep filters by rank, builds the cells and a text kind, then appends the
 * record before the row and undoes that append when no row is made. Camera pictures are delegated
 * to VRidePictures, which is built over this list.
 */
#include "mv/ovrlist.h"

#include <exception>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "calclib/oversteps/overstep.h"
#include "mv/core/ridelistrows.h"
#include "mv/ridepictures.h"

VMvOvrList::VMvOvrList(wxWindow* parent, wxWindowID id)
    : VMvListCtrl(parent, id,
                  {{L"км", true, 50},
                   {L"м", true, 50},
                   {L"тип", false, 80},
                   {L"разм", true, 50},
                   {L"длина", true, 65},
                   {L"ст", true, 35},
                   {L"баллы", true, 50},
                   {L"приказ", true, 105},
                   {L"огр", true, 105},
                   {L"примечания", false, 150}})
{
    SetMinSize(wxSize(790, -1));
    // Consumed here: a double click or Enter on a deviation opens nothing.
    Bind(wxEVT_LIST_ITEM_ACTIVATED, [](wxListEvent&) {});
    pictures_ = std::make_unique<VRidePictures>(*this);
}

VMvOvrList::~VMvOvrList() = default;

// A row with no deviation passes null on to ShowOverstep.
bool VMvOvrList::ShowImages(int mode, long row) { return pictures_->ShowOverstep(GetRowOverstep(row), mode); }

bool VMvOvrList::AddOverstep(const std::shared_ptr<VBasicOverstep>& overstep, int indicateOvrs)
{
    if (!overstep) {
        VLog::Instance().Write(VLogRecord(L"Сообщение об отступлении без отступления пропущено", VLOG_ERROR));
        return false;
    }
    try {
        // Ranks that the indicateOvrs setting does not list return false silently, with nothing
        // kept or logged.
        if (!IsRankListed(RankOverstep(MakeRankInput(*overstep)), indicateOvrs))
            return false;
        const std::vector<std::wstring> cells =
            MakeOverstepCells(MakeOverstepTexts(*overstep), IsOverstepInstructionCP617(*overstep));
        const int textKind = OverstepTextKind(overstep->RestrictsSpeed(), overstep->GetDegree());
        // The record goes in first so the row can carry its index, size minus one: with three
        // deviations kept, the new one is stored as index 3.
        oversteps_.push_back(overstep);
        const std::size_t row = AddStripedRow(cells, overstep->GetWayCoord().km, oversteps_.size() - 1);
        // Popping the record keeps the kept deviations and the rows in step when no row was made.
        if (row == kNoRow) {
            oversteps_.pop_back();
            VLog::Instance().Write(VLogRecord(L"Не удалось добавить отступление в список", VLOG_ERROR));
            return false;
        }
        SetRowTextKind(row, textKind);
        ScrollToNew(row);
        return true;
    } catch (const std::exception& e) {
        VLog::Instance().Write(
            VLogRecord(L"Не удалось добавить отступление в список: " + TextToWStringLenient(e.what()), VLOG_ERROR));
        return false;
    }
}

void VMvOvrList::Clear()
{
    VMvListCtrl::Clear();
    // Clearing both together restarts record indices at zero.
    oversteps_.clear();
}

std::shared_ptr<VBasicOverstep> VMvOvrList::GetRowOverstep(long row) const
{
    const std::size_t record = GetRecordIndex(row);
    // A record index past the kept deviations yields null instead of reading out of range.
    return record < oversteps_.size() ? oversteps_[record] : nullptr;
}
