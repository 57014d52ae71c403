#pragma once

// A report-style list that shows rows of texts it holds itself: virtual, so
// that thousands of rows are shown at once, the control asking only for
// the cells it draws. Selection and the list events are the toolkit's.
//
// Threads: the window's thread only.

#include <string>
#include <vector>

#include <wx/listctrl.h>

class VTextRowsList : public wxListCtrl {
public:
    using Row = std::vector<std::wstring>;

    // Report style and `style` (wxLC_SINGLE_SEL...); no columns yet.
    VTextRowsList(wxWindow* parent, wxWindowID id, const wxSize& size, long style);

    // Shows these rows in place of the earlier ones; the selection is
    // dropped.
    void SetRows(std::vector<Row> rows);
    const std::vector<Row>& GetRows() const { return rows_; }
    // The cell's text; empty outside the rows or beyond a row's cells.
    const std::wstring& GetCell(long item, long column) const;
    // Changes one cell (a row too short is lengthened); nothing outside the
    // rows.
    void SetCell(long item, long column, const std::wstring& text);

protected:
    wxString OnGetItemText(long item, long column) const override;

private:
    std::vector<Row> rows_;
};
