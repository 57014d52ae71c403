/*
 * Shows rail-gap rows in a striped list. Each gap record goes through the pairing object, and
 * every row it finishes is stored in zazorRows_ and then appended to the control. A separator
 * first flushes a gap still pending, so that gap lands above the separator. Clear empties the
 * control, the stored rows and the pairing together, which keeps the record indices the control
 * holds pointing into zazorRows_.
 */
#include "mv/zazorlist.h"

#include <exception>

#include "baselib/log.h"
#include "calclib/chain/zazorextractor.h"
#include "mv/ridepictures.h"

VMvZazorList::VMvZazorList(wxWindow* parent, wxWindowID id)
    : VMvListCtrl(parent, id,
                  {{L"км", true, 50},
                   {L"м", true, 50},
                   {L"левый (мм)", true, 100},
                   {L"правый (мм)", true, 120},
                   {L"шаг (м)", true, 100},
                   {L"ДПП", true, 100}})
{
    pictures_ = std::make_unique<VRidePictures>(*this);
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &VMvZazorList::OnActivated, this);
}

VMvZazorList::~VMvZazorList() = default;

void VMvZazorList::OnActivated(wxListEvent&)
{
    // Searching from -1 finds the first selected row; its stored gap, or null, goes to the
    // pictures helper.
    pictures_->ShowZazor(GetRowZazor(GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)));
}

void VMvZazorList::AddGap(const VZazorRecord& record)
{
    try {
        // Add may finish zero, one or two rows; each is stored before ShowRow, which reads it back
        // by index.
        for (const VZazorRow& row : pairing_.Add(record)) {
            zazorRows_.push_back(row);
            ShowRow(zazorRows_.size() - 1);
        }
    } catch (const std::exception&) {
        VLog::Instance().Write(VLogRecord(L"Не удалось добавить зазор в список", VLOG_ERROR));
    }
}

void VMvZazorList::ShowRow(std::size_t index)
{
    if (index >= zazorRows_.size())
        return;
    const VZazorRow& row = zazorRows_[index];
    const std::size_t shown = AddStripedRow(MakeZazorCells(row, index > 0 ? &zazorRows_[index - 1] : nullptr),
                                            row.wayCoord.km, index);
    // kNoRow means the control added no row, so there is nothing to scroll to.
    if (shown != kNoRow)
        ScrollToNew(shown);
}

void VMvZazorList::AddSeparator()
{
    if (const std::optional<VZazorRow> pending = pairing_.Flush()) {
        zazorRows_.push_back(*pending);
        ShowRow(zazorRows_.size() - 1);
    }
    VMvListCtrl::AddSeparator();
}

void VMvZazorList::Clear()
{
    VMvListCtrl::Clear();
    zazorRows_.clear();
    pairing_.Clear();
}

const VZazorRow* VMvZazorList::GetRowZazor(long row) const
{
    const std::size_t record = GetRecordIndex(row);
    return record < zazorRows_.size() ? &zazorRows_[record] : nullptr;
}
