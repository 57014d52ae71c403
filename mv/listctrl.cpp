/*
 * A virtual report list: rows live in rows_, each row's cells joined into one NUL-ended text, and
 * wx asks for text and colours through OnGetItemText and OnGetItemAttr as it paints. AddRow
 * appends and raises the item count; AddStripedRow also stamps an item value and record and picks
 * a background from the row above. Scrolling to new rows is queued and coalesced.
 */
#include "mv/listctrl.h"

#include <exception>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "mv/core/columnwidths.h"
#include "mv/core/ridelistrows.h"

VMvListCtrl::VMvListCtrl(wxWindow* parent, wxWindowID id, const std::vector<VListColumn>& columns)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL)
{
    for (std::size_t i = 0; i < columns.size(); ++i)
        InsertColumn(static_cast<long>(i), columns[i].title,
                     columns[i].rightAligned ? wxLIST_FORMAT_RIGHT : wxLIST_FORMAT_LEFT, columns[i].width);
    // Colours are taken after the columns exist, from the control itself.
    colours_ = MakeListColours(*this);
}

namespace {

// The cells as one text, each ended by a NUL; a NUL inside a cell would
// end it early, so it cannot be kept.
std::wstring JoinCells(const std::vector<std::wstring>& cells, std::size_t columns)
{
    // One NUL per column plus the kept characters: cells {"12", "ab"} with 3 columns join as
    // "12\0ab\0\0", 7 characters.
    std::size_t length = columns;
    for (std::size_t i = 0; i < cells.size() && i < columns; ++i)
        length += cells[i].size();
    std::wstring joined;
    joined.reserve(length);
    // Exactly columns cells are written: cells past the column count are dropped and missing ones
    // stay empty.
    for (std::size_t i = 0; i < columns; ++i) {
        if (i < cells.size())
            for (wchar_t c : cells[i])
                if (c != L'\0')
                    joined += c;
        joined += L'\0';
    }
    return joined;
}

}  // namespace

bool VMvListCtrl::AddRow(const std::vector<std::wstring>& cells)
{
    try {
        VListRow row;
        // The row is built before it is pushed, so a throw leaves rows_ and the item count
        // unchanged.
        row.cells = JoinCells(cells, static_cast<std::size_t>(GetColumnCount()));
        rows_.push_back(std::move(row));
    } catch (const std::exception& e) {
        // A row the list could not take is lost to the screen only: say so.
        VLog::Instance().Write(VLogRecord(L"Строка не добавлена в список: " + TextToWStringLenient(e.what()), VLOG_ERROR));
        return false;
    }
    SetItemCount(static_cast<long>(rows_.size()));
    return true;
}

std::size_t VMvListCtrl::AddStripedRow(const std::vector<std::wstring>& cells, int64_t itemValue, std::size_t record)
{
    if (!AddRow(cells))
        return kNoRow;
    // Item value and record are set before ColourRow because it compares this row's item value
    // with the row above.
    const std::size_t index = rows_.size() - 1;
    rows_[index].itemValue = itemValue;
    rows_[index].hasItemValue = true;
    rows_[index].record = record;
    ColourRow(index);
    return index;
}

std::vector<std::wstring> VMvListCtrl::GetRow(std::size_t row) const
{
    const std::wstring& joined = rows_.at(row).cells;
    std::vector<std::wstring> cells;
    std::size_t begin = 0;
    // Each NUL ends one cell, so a row yields as many cells as the list had columns when it was
    // added; at throws for a row out of range.
    for (std::size_t end = joined.find(L'\0'); end != std::wstring::npos; end = joined.find(L'\0', begin)) {
        cells.push_back(joined.substr(begin, end - begin));
        begin = end + 1;
    }
    return cells;
}

std::size_t VMvListCtrl::GetRecordIndex(long row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size())
        return VListRow::kNoRecord;
    return rows_[static_cast<std::size_t>(row)].record;
}

void VMvListCtrl::AddSeparator()
{
    // The separator goes through AddRow alone: no item value, no record and no ColourRow, so its
    // fields keep VListRow's defaults.
    AddRow(MakeSeparatorCells(static_cast<std::size_t>(GetColumnCount())));
}

void VMvListCtrl::Clear()
{
    rows_.clear();
    SetItemCount(0);
    Refresh();
}

void VMvListCtrl::ColourRow(std::size_t row)
{
    VListRow& r = rows_.at(row);
    // Text kind is reset to normal here; the lists set their own afterwards.
    r.textKind = kRowTextNormal;
    const VListRow* above = row > 0 ? &rows_[row - 1] : nullptr;
    // A separator above has no item value of its own: the rows below it
    // compare with it as with a different item.
    const bool same = above && above->hasItemValue && above->itemValue == r.itemValue;
    // The first row passes kRowBackFirst as the kind above it.
    r.backKind = StripeBackground(row == 0, same, above ? above->backKind : kRowBackFirst);
}

void VMvListCtrl::ScrollToNew(std::size_t row)
{
    if (row >= rows_.size())
        return;
    // The target is updated on each call while only one ScrollNow is queued, so a burst of appends
    // ends in one scroll to the latest row.
    scrollTarget_ = row;
    if (scrollPending_)
        return;
    scrollPending_ = true;
    // A call queued to this window is dropped with it.
    CallAfter(&VMvListCtrl::ScrollNow);
}

void VMvListCtrl::ScrollNow()
{
    scrollPending_ = false;
    const std::size_t row = scrollTarget_;
    // A Clear between queuing and running can leave the target past the rows.
    if (row >= rows_.size())
        return;
    // The search for the selected row walks the rows: it is made only when
    // the answer can depend on it, so that an append costs the same at row
    // 100 000 as at row 10.
    const bool focus = HasFocus();
    long selected = -1;
    if (focus && GetSelectedItemCount() > 0)
        selected = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (ShouldScrollToNew(rows_.size(), focus, selected))
        EnsureVisible(static_cast<long>(row));
}

wxItemAttr* VMvListCtrl::OnGetItemAttr(long item) const
{
    if (item < 0 || static_cast<std::size_t>(item) >= rows_.size())
        return nullptr;
    const VListRow& row = rows_[static_cast<std::size_t>(item)];
    // One attr_ is shared by every row and overwritten on each call, so the returned pointer holds
    // only until the next call.
    attr_.SetTextColour(GetListColour(colours_, row.textKind));
    attr_.SetBackgroundColour(GetListColour(colours_, row.backKind));
    return &attr_;
}

wxString VMvListCtrl::OnGetItemText(long item, long column) const
{
    if (item < 0 || column < 0 || static_cast<std::size_t>(item) >= rows_.size())
        return wxString();
    const std::wstring& joined = rows_[static_cast<std::size_t>(item)].cells;
    std::size_t begin = 0;
    // Skips column NULs: column 2 of "12\0ab\0\0" starts at 6 and ends at the NUL there, an empty
    // cell.
    for (long i = 0; i < column; ++i) {
        begin = joined.find(L'\0', begin);
        if (begin == std::wstring::npos)
            return wxString();
        ++begin;
    }
    const std::size_t end = joined.find(L'\0', begin);
    if (end == std::wstring::npos)
        return wxString();
    return wxString(joined.data() + begin, end - begin);
}

void RestoreColumnWidths(VMvListCtrl& list, const VDataTree& layout, const std::wstring& listName)
{
    const std::vector<int> widths =
        ReadColumnWidths(layout, listName, static_cast<std::size_t>(list.GetColumnCount()));
    // Only as many widths as ReadColumnWidths returns are applied; any further columns keep
    // theirs.
    for (std::size_t column = 0; column < widths.size(); ++column)
        list.SetColumnWidth(static_cast<int>(column), widths[column]);
}

void SaveColumnWidths(const VMvListCtrl& list, VDataTree& layout, const std::wstring& listName)
{
    std::vector<int> widths;
    for (int column = 0; column < list.GetColumnCount(); ++column)
        widths.push_back(list.GetColumnWidth(column));
    WriteColumnWidths(layout, listName, widths);
}
