#include "mv/listctrl.h"

#include "mv/core/columnwidths.h"

namespace {

const wchar_t* const kSeparatorCell = L"-----";

}  // namespace

VMvListCtrl::VMvListCtrl(wxWindow* parent, wxWindowID id, const std::vector<VListColumn>& columns)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL)
{
    for (std::size_t i = 0; i < columns.size(); ++i)
        InsertColumn(static_cast<long>(i), columns[i].title,
                     columns[i].rightAligned ? wxLIST_FORMAT_RIGHT : wxLIST_FORMAT_LEFT, columns[i].width);
}

void VMvListCtrl::AddRow(std::vector<std::wstring> cells)
{
    cells.resize(static_cast<std::size_t>(GetColumnCount()));
    rows_.push_back(std::move(cells));
    SetItemCount(static_cast<long>(rows_.size()));
}

void VMvListCtrl::AddSeparator()
{
    AddRow(std::vector<std::wstring>(static_cast<std::size_t>(GetColumnCount()), kSeparatorCell));
}

void VMvListCtrl::Clear()
{
    rows_.clear();
    SetItemCount(0);
    Refresh();
}

wxString VMvListCtrl::OnGetItemText(long item, long column) const
{
    if (item < 0 || column < 0 || static_cast<std::size_t>(item) >= rows_.size())
        return wxString();
    const std::vector<std::wstring>& row = rows_[static_cast<std::size_t>(item)];
    return static_cast<std::size_t>(column) < row.size() ? wxString(row[static_cast<std::size_t>(column)]) : wxString();
}

void RestoreColumnWidths(VMvListCtrl& list, const VDataTree& layout, const std::wstring& listName)
{
    const std::vector<int> widths =
        ReadColumnWidths(layout, listName, static_cast<std::size_t>(list.GetColumnCount()));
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
