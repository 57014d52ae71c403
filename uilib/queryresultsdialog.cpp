/*
 * Shows a query result in a virtual report list whose columns are the result's fields named in a
 * caption text. Every row starts selected, and a status line counts the selected rows. The list
 * holds no cells: it asks OnGetItemText for each visible cell, which reads the dialog's result.
 * The count follows the selection through the list's selection events, a deferred recount after
 * the focus moves, Ctrl+A and an idle check. GetSelection reports one flag per row.
 */
#include "uilib/queryresultsdialog.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "dblib/ibvalue.h"
#include "reportlib/keyvaluelist.h"
#include "uilib/dialogsupport.h"

// Cells are read from the result as the list draws them, with the classic
// number format whatever the global locale.
class VQueryResultsDialog::ResultList : public wxListCtrl {
public:
    // Keeps references to the dialog's own result and column members, which live as long as the
    // dialog that owns this list.
    ResultList(wxWindow* parent, const VIBDataHandlerParameter& result, const std::vector<Column>& columns)
        : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL),
          result_(result),
          columns_(columns)
    {
    }

protected:
    wxString OnGetItemText(long item, long column) const override
    {
        // A row or column out of range gives an empty cell; otherwise the column's result index
        // picks the field, so a list column 1 that shows result column 4 reads field 4 of the row.
        if (item < 0 || static_cast<uint64_t>(item) >= result_.GetRowCount() || column < 0 ||
            static_cast<std::size_t>(column) >= columns_.size())
            return wxString();
        return result_.GetField(static_cast<uint64_t>(item), columns_[static_cast<std::size_t>(column)].result)
            .GetString();
    }

private:
    const VIBDataHandlerParameter& result_;
    const std::vector<Column>& columns_;
};

// Columns are matched by the field names of the first row and kept in result order; a field whose
// name is not among the captions is left out, and an empty result gives no columns.
std::vector<VQueryResultsDialog::Column> VQueryResultsDialog::PickColumns(const VIBDataHandlerParameter& result,
                                                                          const std::wstring& captions)
{
    const auto names = ParseColumnCaptions(captions);
    std::vector<Column> columns;
    if (result.GetRowCount() == 0)
        return columns;
    for (int64_t j = 0; j < result.GetColumnCount(); ++j) {
        const auto found = names.find(result.GetField(0, static_cast<uint64_t>(j)).GetName());
        if (found != names.end())
            columns.push_back(Column{static_cast<std::size_t>(j), found->second});
    }
    return columns;
}

VQueryResultsDialog::VQueryResultsDialog(wxWindow* parent, const std::wstring& title,
                                         const VIBDataHandlerParameter& result, const std::wstring& captions)
    : result_(result), columns_(PickColumns(result, captions))
{
    Create(parent, wxID_ANY, title, wxDefaultPosition, GetDialogSize(0), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    const int border = wxSizerFlags::GetDefaultBorder();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, L"Ok"), 0, wxALL, border);
    buttons->Add(new wxButton(this, wxID_CANCEL, L"Отмена"), 0, wxALL, border);

    list_ = new ResultList(this, result_, columns_);
    const std::size_t rows = static_cast<std::size_t>(result_.GetRowCount());
    status_ = new wxStaticText(this, wxID_ANY, L"Выбрано " + std::to_wstring(rows) + L" из " + std::to_wstring(rows));
    // With no columns the list gets no rows, yet the status still names the result's row count;
    // OnIdleCount then leaves that status alone.
    if (!columns_.empty()) {
        for (const Column& column : columns_)
            list_->AppendColumn(column.caption, wxLIST_FORMAT_LEFT, wxLIST_AUTOSIZE_USEHEADER);
        list_->SetItemCount(static_cast<long>(rows));
        // Every row selected as one range of the list's selection store.
        list_->SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        // Recorded so that the first idle check finds nothing to recount.
        shownSelected_ = static_cast<long>(rows);
    }

    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(list_, 1, wxEXPAND | wxALL, border);
    main->Add(status_, 0, wxEXPAND | wxALL, border);
    main->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizer(main);
    Layout();
    Centre(wxBOTH);
    // The laid-out size becomes the minimum, so the dialog can only grow.
    SetMinSize(GetSize());

    list_->Bind(wxEVT_LIST_ITEM_SELECTED, &VQueryResultsDialog::OnSelectionChanged, this);
    list_->Bind(wxEVT_LIST_ITEM_DESELECTED, &VQueryResultsDialog::OnSelectionChanged, this);
    list_->Bind(wxEVT_LIST_ITEM_FOCUSED, &VQueryResultsDialog::OnFocusChanged, this);
    list_->Bind(wxEVT_KEY_DOWN, &VQueryResultsDialog::OnKeyDown, this);
    // The idle check recounts whenever the list's selected count differs from the one shown, which
    // covers selection changes that no item event reported.
    Bind(wxEVT_IDLE, &VQueryResultsDialog::OnIdleCount, this);
    Bind(wxEVT_BUTTON, EndModalOk, wxID_OK);
    Bind(wxEVT_BUTTON, EndModalCancel, wxID_CANCEL);
}

VQueryResultsDialog::~VQueryResultsDialog()
{
    // The list sends focus events while it goes, after this part of the
    // dialog is gone.
    list_->Unbind(wxEVT_LIST_ITEM_SELECTED, &VQueryResultsDialog::OnSelectionChanged, this);
    list_->Unbind(wxEVT_LIST_ITEM_DESELECTED, &VQueryResultsDialog::OnSelectionChanged, this);
    list_->Unbind(wxEVT_LIST_ITEM_FOCUSED, &VQueryResultsDialog::OnFocusChanged, this);
    list_->Unbind(wxEVT_KEY_DOWN, &VQueryResultsDialog::OnKeyDown, this);
}

wxListCtrl* VQueryResultsDialog::GetList() const { return list_; }

void VQueryResultsDialog::ShowCount()
{
    const long selected = list_->GetSelectedItemCount();
    shownSelected_ = selected;
    // The total is the list's item count, which matches the result's row count whenever any column
    // was picked.
    status_->SetLabel(L"Выбрано " + std::to_wstring(selected) + L" из " + std::to_wstring(list_->GetItemCount()));
}

void VQueryResultsDialog::OnSelectionChanged(wxListEvent& event)
{
    ShowCount();
    event.Skip();
}

void VQueryResultsDialog::OnFocusChanged(wxListEvent& event)
{
    // The recount is deferred until the current event has been handled, so it reads the selection
    // after the focus change is complete.
    CallAfter(&VQueryResultsDialog::ShowCount);
    event.Skip();
}

void VQueryResultsDialog::OnKeyDown(wxKeyEvent& event)
{
    // Only Ctrl alone with A selects all rows; every other key goes on to the list.
    if (event.GetModifiers() == wxMOD_CONTROL && event.GetKeyCode() == 'A') {
        list_->SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        ShowCount();
        return;
    }
    event.Skip();
}

void VQueryResultsDialog::OnIdleCount(wxIdleEvent& event)
{
    // An empty list keeps the count of the result it was built with.
    if (list_->GetItemCount() > 0 && list_->GetSelectedItemCount() != shownSelected_)
        ShowCount();
    event.Skip();
}

std::vector<bool> VQueryResultsDialog::GetSelection() const
{
    const long rows = list_->GetItemCount();
    // There is one flag per list row, in row order; with no columns the list has no rows and the
    // vector is empty, even when the result has rows.
    std::vector<bool> selection(static_cast<std::size_t>(rows));
    for (long row = 0; row < rows; ++row)
        selection[static_cast<std::size_t>(row)] = list_->GetItemState(row, wxLIST_STATE_SELECTED) != 0;
    return selection;
}
