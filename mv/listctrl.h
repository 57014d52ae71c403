#pragma once

// The list control of every ride list: a virtual report list whose rows are
// kept as texts (the control asks for the cells it draws), with its
// columns' titles, alignments and widths, the separator row between the
// parts of a ride, and the column widths kept between runs in the layout
// file (".mvgeometry", see mv/core/columnwidths.h).
//
// Threads: the window's thread only.

#include <cstddef>
#include <string>
#include <vector>

#include <wx/listctrl.h>

class VDataTree;

struct VListColumn {
    const wchar_t* title;
    bool rightAligned;
    int width;
};

class VMvListCtrl : public wxListCtrl {
public:
    VMvListCtrl(wxWindow* parent, wxWindowID id, const std::vector<VListColumn>& columns);

    // Appends a row; missing cells are empty, extra ones dropped.
    void AddRow(std::vector<std::wstring> cells);
    // Appends a row of "-----" in every column.
    void AddSeparator();
    // Deletes every row.
    virtual void Clear();

    std::size_t GetRowCount() const { return rows_.size(); }
    const std::vector<std::wstring>& GetRow(std::size_t row) const { return rows_.at(row); }

protected:
    wxString OnGetItemText(long item, long column) const override;

private:
    std::vector<std::vector<std::wstring>> rows_;
};

// The column widths of the list stored under its name: the leading columns
// whose keys are there, each at least 25 pixels.
void RestoreColumnWidths(VMvListCtrl& list, const VDataTree& layout, const std::wstring& listName);
// Every column's current width under the list's name.
void SaveColumnWidths(const VMvListCtrl& list, VDataTree& layout, const std::wstring& listName);
