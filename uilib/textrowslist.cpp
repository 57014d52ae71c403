/*
 * Holds the rows itself and gives the virtual report control only their count. The control then
 * pulls each cell it draws through OnGetItemText, which reads GetCell, so SetRows and SetCell only
 * change rows_ and ask for a redraw.
 */
#include "uilib/textrowslist.h"

namespace {

// GetCell returns a reference to this object outside the rows; it lives as long as the program, so
// that reference never dangles.
const std::wstring kNoText;

}  // namespace

VTextRowsList::VTextRowsList(wxWindow* parent, wxWindowID id, const wxSize& size, long style)
    : wxListCtrl(parent, id, wxDefaultPosition, size, wxLC_REPORT | wxLC_VIRTUAL | style)
{
}

void VTextRowsList::SetRows(std::vector<Row> rows)
{
    rows_ = std::move(rows);
    // Freshly counted items carry no selection over from the rows before.
    SetItemCount(0);
    SetItemCount(static_cast<long>(rows_.size()));
    Refresh();
}

const std::wstring& VTextRowsList::GetCell(long item, long column) const
{
    if (item < 0 || column < 0 || static_cast<size_t>(item) >= rows_.size())
        return kNoText;
    const Row& row = rows_[static_cast<size_t>(item)];
    return static_cast<size_t>(column) < row.size() ? row[static_cast<size_t>(column)] : kNoText;
}

void VTextRowsList::SetCell(long item, long column, const std::wstring& text)
{
    if (item < 0 || column < 0 || static_cast<size_t>(item) >= rows_.size())
        return;
    Row& row = rows_[static_cast<size_t>(item)];
    if (row.size() <= static_cast<size_t>(column))
        row.resize(static_cast<size_t>(column) + 1);
    row[static_cast<size_t>(column)] = text;
    RefreshItem(item);
}

wxString VTextRowsList::OnGetItemText(long item, long column) const { return GetCell(item, column); }
