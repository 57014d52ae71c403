/*
 * A resizable modal list of objects for a way code and park, read once from the database with the
 * given exclusions when the dialog is built. Double-clicking a row, or pressing OK with a row
 * selected, parses that row's two heights and stores them with its text and the way code, then
 * ends the dialog with OK. OK stays disabled until a row is selected. ChooseObjectInList runs the
 * dialog and copies the stored choice out only when it ended with OK.
 */
#include "uilib/objectlistdialog.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include "dblib/ibdatabase.h"
#include "dblib/maintenanceprompter.h"
#include "uilib/dialogsupport.h"
#include "uilib/errorreport.h"
#include "uilib/textrowslist.h"

namespace {

// One column of the list: its header text and its starting width in pixels.
struct VObjectListColumn {
    const wchar_t* title;
    int width;
};

constexpr VObjectListColumn kObjectListColumns[] = {
    {L"Объект", 250}, {L"Координата", 150}, {L"Высота (см)", 150}, {L"Высота апр. (см)", 150}};

}  // namespace

VObjectListDialog::VObjectListDialog(wxWindow* parent, const std::wstring& rideFile,
                                     std::shared_ptr<VIBDatabase> database, const std::vector<std::wstring>& exclusions,
                                     const std::wstring& wayCode, const std::wstring& parkId)
    : wxDialog(parent, wxID_ANY, L"Объекты", wxDefaultPosition, wxSize(500, 400),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      rideFile_(rideFile),
      database_(std::move(database)),
      parkId_(parkId),
      wayCode_(wayCode),
      exclusions_(exclusions)
{
    SetMinSize(wxSize(500, 400));
    // Single selection: OnOk's search finds at most one selected row.
    list_ = new VTextRowsList(this, wxID_ANY, wxDefaultSize, wxLC_SINGLE_SEL);
    for (const VObjectListColumn& column : kObjectListColumns)
        list_->AppendColumn(column.title, wxLIST_FORMAT_LEFT, column.width);
    ok_ = new wxButton(this, wxID_OK, L"ОК");
    cancel_ = new wxButton(this, wxID_CANCEL, L"Отмена");
    // Selecting a row enables it; deselecting a row disables it again.
    ok_->Disable();

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* listRow = new wxBoxSizer(wxHORIZONTAL);
    listRow->Add(list_, 1, wxEXPAND | wxALL, wxSizerFlags::GetDefaultBorder());
    sizer->Add(listRow, 1, wxEXPAND | wxALL, wxSizerFlags::GetDefaultBorder());
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(ok_, 0, wxALL, wxSizerFlags::GetDefaultBorder());
    buttons->Add(cancel_, 0, wxALL, wxSizerFlags::GetDefaultBorder());
    sizer->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizer(sizer);
    Layout();
    Centre(wxBOTH);

    list_->Bind(wxEVT_LIST_ITEM_SELECTED, &VObjectListDialog::OnItemSelected, this);
    list_->Bind(wxEVT_LIST_ITEM_DESELECTED, &VObjectListDialog::OnItemDeselected, this);
    list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, &VObjectListDialog::OnItemActivated, this);
    Bind(wxEVT_BUTTON, &VObjectListDialog::OnOk, this, wxID_OK);
    // Cancel ends the dialog through the shared helper, storing no object.
    Bind(wxEVT_BUTTON, &EndModalCancel, wxID_CANCEL);
    Fill();
}

void VObjectListDialog::Fill()
{
    // Emptied first, so a dialog without a database shows an empty list.
    list_->SetRows({});
    if (!database_)
        return;
    std::vector<VTextRowsList::Row> shown;
    RunReportingErrors([&] {
        const VBoundQuery query = MakeObjectListQuery(wayCode_, parkId_, exclusions_);
        VIBDataHandlerParameter rows;
        VIBTransactionGuard transaction(*database_);
        database_->ExecuteStatementW(transaction.Get(), query.text, rows, query.parameters);
        transaction.Commit();
        shown.reserve(rows.GetRowCount());
        for (uint64_t row = 0; row < rows.GetRowCount(); ++row) {
            // An empty place shows as "-"; the heights are shown through FormatHeight, and Choose
            // reads them back with ParseHeight.
            const std::wstring place = rows.GetField(row, 1).GetString();
            shown.push_back({rows.GetField(row, 0).GetString(), place.empty() ? std::wstring(L"-") : place,
                             FormatHeight(rows.GetField(row, 2).GetDouble()),
                             FormatHeight(rows.GetField(row, 3).GetDouble())});
        }
    });
    // The rows read before a failure are shown, as the reading left them.
    list_->SetRows(std::move(shown));
}

void VObjectListDialog::OnItemSelected(wxListEvent& event)
{
    ok_->Enable();
    event.Skip();
}

void VObjectListDialog::OnItemDeselected(wxListEvent& event)
{
    ok_->Disable();
    event.Skip();
}

bool VObjectListDialog::Choose(long item)
{
    VChosenObject chosen;
    chosen.text = list_->GetCell(item, 0);
    chosen.wayCode = wayCode_;
    // If either height cell does not parse, nothing is stored, false is returned and the dialog
    // stays open.
    if (!RunReportingErrors([&] {
            chosen.height = ParseHeight(list_->GetCell(item, 2));
            chosen.aprHeight = ParseHeight(list_->GetCell(item, 3));
        }))
        return false;
    // The choice is stored only after both heights have parsed.
    chosen_ = chosen;
    SetReturnCode(wxID_OK);
    // This ends the modal loop, so ShowModal in ChooseObjectInList returns wxID_OK.
    EndDialog(wxID_OK);
    return true;
}

void VObjectListDialog::OnItemActivated(wxListEvent& event) { Choose(event.GetIndex()); }

void VObjectListDialog::OnOk(wxCommandEvent&)
{
    // Searching from -1 returns the first selected row, or -1 when no row is selected.
    const long item = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (item < 0) {
        GetOperatorPrompter().ShowMessage(L"Ошибка", L"Необходимо выбрать объект для привязки",
                                          VPromptIcon::Information);
        return;
    }
    Choose(item);
}

bool ChooseObjectInList(const VObjectRequest& request, VChosenObject& chosen)
{
    VObjectListDialog dialog(request.parent, request.rideFile, request.database, request.exclusions, request.wayCode,
                             request.parkId);
    // Closing the dialog or pressing Cancel returns false and leaves `chosen` as the caller passed
    // it.
    if (dialog.ShowModal() != wxID_OK)
        return false;
    chosen = dialog.GetChosen();
    return true;
}
