/*
 * Shows the rows of a VOpenBaseModel in a virtual report list and turns button clicks into model
 * calls. The list holds no text of its own: BaseList asks the model for each cell as it draws.
 * After any model change, FillList must reload the model and reset the item count, or the list
 * would show stale rows. Button states follow the count of selected rows on each update-UI event.
 * New and Edit run the edit dialog and pass a saved entry to the model. Open ends the dialog with
 * wxID_OPEN only when the model's Open succeeds.
 */
#include "uilib/openbasedialog.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include "dblib/maintenanceprompter.h"
#include "uilib/colourtheme.h"
#include "uilib/dialogsupport.h"
#include "uilib/editbasedialog.h"

// The rows come from the model as the list draws them.
class VOpenBaseDialog::BaseList : public wxListCtrl {
public:
    // The model is held by reference and is not copied. wxLC_VIRTUAL makes the control ask
    // OnGetItemText for each cell it draws.
    BaseList(wxWindow* parent, const VOpenBaseModel& model)
        : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_VIRTUAL),
          model_(model)
    {
    }

protected:
    wxString OnGetItemText(long item, long column) const override
    {
        // A row past the model's end gets an empty text, because GetCellText returns one there.
        return model_.GetCellText(static_cast<std::size_t>(item), static_cast<int>(column));
    }

private:
    const VOpenBaseModel& model_;
};

// site_ is declared before model_, so it is built first, and the reference the model takes to it
// is to a constructed object.
VOpenBaseDialog::VOpenBaseDialog(wxWindow* parent, VBaseListFile& file, int connectTimeout)
    : wxDialog(parent, wxID_ANY, L"Открыть БД", wxDefaultPosition, GetDialogSize(1),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      connectTimeout_(connectTimeout),
      site_(connectTimeout),
      model_(std::make_unique<VOpenBaseModel>(file, GetOperatorPrompter(), site_))
{
    list_ = new BaseList(this, *model_);
    // The columns exist before FillList runs, so its SetColumnWidth calls have columns to size.
    for (int column = 0; column < VOpenBaseModel::kColumnCount; ++column)
        list_->AppendColumn(VOpenBaseModel::GetColumnTitle(column), wxLIST_FORMAT_LEFT, wxLIST_AUTOSIZE);

    const int border = wxSizerFlags::GetDefaultBorder();
    auto* side = new wxBoxSizer(wxVERTICAL);
    side->Add(new wxButton(this, wxID_NEW, L"Новая"), 0, wxEXPAND | wxALL, border);
    side->Add(new wxButton(this, wxID_EDIT, L"Изменить"), 0, wxEXPAND | wxALL, border);
    side->Add(new wxButton(this, wxID_DELETE, L"Удалить"), 0, wxEXPAND | wxALL, border);
    auto* upper = new wxBoxSizer(wxHORIZONTAL);
    upper->Add(list_, 1, wxEXPAND | wxALL, border);
    upper->Add(side, 0, 0, 0);

    auto* lower = new wxBoxSizer(wxHORIZONTAL);
    lower->Add(new wxButton(this, wxID_OPEN, L"Открыть"), 0, wxALL, border);
    lower->Add(new wxButton(this, wxID_CANCEL, L"Отмена"), 0, wxALL, border);

    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(upper, 1, wxEXPAND | wxALL, border);
    main->Add(lower, 0, wxALIGN_RIGHT);

    ApplyColourTheme(*this);
    FillList();
    SetSizer(main);
    Layout();
    Centre(wxBOTH);

    Bind(wxEVT_BUTTON, &VOpenBaseDialog::OnNew, this, wxID_NEW);
    Bind(wxEVT_BUTTON, &VOpenBaseDialog::OnEdit, this, wxID_EDIT);
    Bind(wxEVT_BUTTON, &VOpenBaseDialog::OnOpen, this, wxID_OPEN);
    Bind(wxEVT_BUTTON, EndModalCancel, wxID_CANCEL);
    Bind(wxEVT_BUTTON, &VOpenBaseDialog::OnDelete, this, wxID_DELETE);
    // Update-UI events reach OnUpdateUI while the program is idle, so the buttons follow the
    // selection without the selection handlers calling anything.
    for (const int id : {wxID_NEW, wxID_EDIT, wxID_OPEN, wxID_DELETE})
        Bind(wxEVT_UPDATE_UI, &VOpenBaseDialog::OnUpdateUI, this, id);
    list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, &VOpenBaseDialog::OnItemActivated, this);
}

VOpenBaseDialog::~VOpenBaseDialog() = default;

wxListCtrl* VOpenBaseDialog::GetList() const { return list_; }

void VOpenBaseDialog::FillList()
{
    // The rows are read again first; the item count and the column widths below come from the new
    // rows.
    model_->Reload();
    // The selection of rows that are gone (or have moved) is not kept.
    for (long row = GetSelectedRow(); row >= 0; row = GetSelectedRow())
        list_->SetItemState(row, 0, wxLIST_STATE_SELECTED);
    list_->SetItemCount(static_cast<long>(model_->GetRowCount()));
    // With no rows, sizing to content would leave the columns with almost no width; sizing to the
    // header keeps the titles readable.
    const int width = model_->GetRowCount() > 0 ? wxLIST_AUTOSIZE : wxLIST_AUTOSIZE_USEHEADER;
    for (int column = 0; column < VOpenBaseModel::kColumnCount; ++column)
        list_->SetColumnWidth(column, width);
    list_->Refresh();
}

long VOpenBaseDialog::GetSelectedRow() const { return list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); }

void VOpenBaseDialog::OnUpdateUI(wxUpdateUIEvent& event)
{
    // The model decides from the count alone. For example, 1 selected row enables all four
    // buttons, while 2 enable only create and remove.
    const VOpenBaseButtons buttons =
        VOpenBaseModel::GetButtons(static_cast<std::size_t>(list_->GetSelectedItemCount()));
    switch (event.GetId()) {
    case wxID_NEW:
        event.Enable(buttons.create);
        break;
    case wxID_EDIT:
        event.Enable(buttons.edit);
        break;
    case wxID_DELETE:
        event.Enable(buttons.remove);
        break;
    case wxID_OPEN:
        event.Enable(buttons.open);
        break;
    default:
        break;
    }
}

void VOpenBaseDialog::OnNew(wxCommandEvent&)
{
    VEditBaseDialog edit(this, VOpenBaseModel::MakeNewEntry(), connectTimeout_);
    // Only wxID_SAVE passes the entry on; any other result, cancel included, leaves the model and
    // the list as they were.
    if (edit.ShowModal() == wxID_SAVE) {
        model_->Add(edit.GetEntry());
        FillList();
    }
}

void VOpenBaseDialog::Edit()
{
    const long row = GetSelectedRow();
    VBaseListEntry entry;
    // GetEntryToEdit reads the row's line from the file again. A line that does not parse has its
    // error shown there, and the edit dialog does not open.
    if (row < 0 || !model_->GetEntryToEdit(static_cast<std::size_t>(row), entry))
        return;
    VEditBaseDialog edit(this, entry, connectTimeout_);
    if (edit.ShowModal() == wxID_SAVE) {
        model_->Replace(static_cast<std::size_t>(row), edit.GetEntry());
        FillList();
    }
}

void VOpenBaseDialog::OnEdit(wxCommandEvent&) { Edit(); }

// A double click changes the row; it never opens the base.
void VOpenBaseDialog::OnItemActivated(wxListEvent&) { Edit(); }

void VOpenBaseDialog::OnDelete(wxCommandEvent&)
{
    const long row = GetSelectedRow();
    if (row < 0)
        return;
    // The model asks the operator before removing the row. FillList runs either way and clears the
    // selection.
    model_->Delete(static_cast<std::size_t>(row));
    FillList();
}

void VOpenBaseDialog::OnOpen(wxCommandEvent&)
{
    const long row = GetSelectedRow();
    // The model tests a connection and then writes the current base; on failure it has already
    // shown why, and the dialog stays open.
    if (row >= 0 && model_->Open(static_cast<std::size_t>(row)))
        EndDialogWith(*this, wxID_OPEN);
}
