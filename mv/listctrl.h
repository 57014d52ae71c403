#pragma once

// The list control of every ride list: a virtual report list whose rows are
// kept as texts (the control asks for the cells it draws), with its
// columns' titles, alignments and widths, the separator row between the
// parts of a ride, and the column widths kept between runs in the layout
// file (".mvgeometry", see mv/core/columnwidths.h).
//
// A row costs its texts and a few numbers, the same at row 100 000 as at
// row 10: its cells are kept in one text, and each row names the record
// its list keeps behind it, so that a row below a separator still leads to
// its own record.
//
// Errors: an append that cannot be made (memory) leaves the rows as they
// were and answers false; nothing here throws into the caller.
//
// Threads: the window's thread only.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <wx/listctrl.h>

#include "uilib/colourtheme.h"

class VDataTree;

struct VListColumn {
    const wchar_t* title;
    bool rightAligned;
    int width;
};

// One row as the list keeps it: the control asks for its cells and colours
// when it draws them.
struct VListRow {
    // The cells, each ended by a NUL character.
    std::wstring cells;
    // What the striping compares (the kilometre, or a hash of its texts).
    int64_t itemValue = 0;
    bool hasItemValue = false;
    // Colour kinds of the list colour table.
    int textKind = 3;
    int backKind = 5;
    // The index of the record behind the row in its list's kept records;
    // kNoRecord for a separator or a row without one.
    static constexpr std::size_t kNoRecord = static_cast<std::size_t>(-1);
    std::size_t record = kNoRecord;
};

class VMvListCtrl : public wxListCtrl {
public:
    VMvListCtrl(wxWindow* parent, wxWindowID id, const std::vector<VListColumn>& columns);

    // The answer of an append that could not be made.
    static constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);

    // Appends a row; missing cells are empty, extra ones dropped. False
    // when the row could not be kept.
    bool AddRow(const std::vector<std::wstring>& cells);
    // The same with the item value, the row coloured by it (striping); the
    // new row's index, or kNoRow.
    std::size_t AddStripedRow(const std::vector<std::wstring>& cells, int64_t itemValue,
                              std::size_t record = VListRow::kNoRecord);
    // Appends a row of "-----" in every column: no item value, no record,
    // not striped.
    virtual void AddSeparator();
    // Deletes every row.
    virtual void Clear();

    // The row's text colour kind and background by the striping.
    void ColourRow(std::size_t row);
    void SetRowTextKind(std::size_t row, int kind) { rows_.at(row).textKind = kind; }
    // Shows the row unless the operator looks at a selected row of this
    // list while it has the focus. Rows arrive in bursts (a polling tick
    // brings up to fifty) and the toolkit measures the list at every scroll,
    // so the scroll is made once, after the burst, to the last row asked.
    void ScrollToNew(std::size_t row);

    std::size_t GetRowCount() const { return rows_.size(); }
    // The cells of a row (std::out_of_range past the end).
    std::vector<std::wstring> GetRow(std::size_t row) const;
    const VListRow& GetRowData(std::size_t row) const { return rows_.at(row); }
    // The index of the record behind the row in its list's kept records;
    // VListRow::kNoRecord for a separator, a row without one and a row out
    // of range (-1 too).
    std::size_t GetRecordIndex(long row) const;
    const VListColours& GetColours() const { return colours_; }

protected:
    wxString OnGetItemText(long item, long column) const override;
    wxItemAttr* OnGetItemAttr(long item) const override;

private:
    // A deque: an append never moves the rows already kept.
    std::deque<VListRow> rows_;
    VListColours colours_;
    mutable wxItemAttr attr_;
    std::size_t scrollTarget_ = 0;
    bool scrollPending_ = false;

    void ScrollNow();
};

// The column widths of the list stored under its name: the leading columns
// whose keys are there, each at least 25 pixels.
void RestoreColumnWidths(VMvListCtrl& list, const VDataTree& layout, const std::wstring& listName);
// Every column's current width under the list's name.
void SaveColumnWidths(const VMvListCtrl& list, VDataTree& layout, const std::wstring& listName);
