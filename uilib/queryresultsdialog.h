#pragma once

// The rows of a query result, all selected at first, for the operator to
// narrow the rows that go into a report. Only the result columns the caption
// text names are shown ("ROAD_NAME=Дорога;KM=Км", names without regard to
// case), under their captions; "Выбрано N из M" counts the selected rows.
//
// The list is virtual: a cell's text is made from the result when the list
// draws it, so the dialog holds nothing per row and opens at once over a
// hundred thousand rows. The result therefore lives while the dialog does
// (the caller's modal run). Selections of ranges (Shift+click, Ctrl+A),
// which the list reports by no per-row event, are counted as they end, and
// whatever changed the selection otherwise when the window is next idle.
//
// The window's thread only.

#include <cstddef>
#include <string>
#include <vector>

#include <wx/dialog.h>

class VIBDataHandlerParameter;
class wxIdleEvent;
class wxKeyEvent;
class wxListCtrl;
class wxListEvent;
class wxStaticText;

class VQueryResultsDialog : public wxDialog {
public:
    // Throws the captions' parse error before any window is made.
    VQueryResultsDialog(wxWindow* parent, const std::wstring& title, const VIBDataHandlerParameter& result,
                        const std::wstring& captions);
    ~VQueryResultsDialog() override;

    // One flag per row of the list, set for a selected row.
    std::vector<bool> GetSelection() const;

    void OnSelectionChanged(wxListEvent& event);

    wxListCtrl* GetList() const;
    wxStaticText* GetStatus() const { return status_; }

private:
    class ResultList;

    void ShowCount();
    // A Shift+click moves the focus to the end of its range, then selects
    // the range: counted once the click is handled.
    void OnFocusChanged(wxListEvent& event);
    // Ctrl+A selects every row.
    void OnKeyDown(wxKeyEvent& event);
    void OnIdleCount(wxIdleEvent& event);

    struct Column {
        std::size_t result;  // the result column shown
        std::wstring caption;
    };
    static std::vector<Column> PickColumns(const VIBDataHandlerParameter& result, const std::wstring& captions);

    const VIBDataHandlerParameter& result_;
    const std::vector<Column> columns_;
    ResultList* list_ = nullptr;
    wxStaticText* status_ = nullptr;
    long shownSelected_ = -1;
};
