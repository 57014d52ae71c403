/*
 * Builds the dialog from four read-only lists and two read-only text fields, then fills the road
 * list. Each choice handler resets the target, clears and disables the lists below it, fills the
 * next list by query and, when that list has entries, goes straight on to the next choice with the
 * first entry selected. Picking a road therefore runs all the way down to the way. ChooseWay looks
 * up the station and road codes by their shown texts, fills target_ and has it make its file name
 * under targetFolder_. Every statement runs through RunInmQuery in a transaction of its own.
 */
#include "uilib/inmimportdialog.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dblib/ibdatabase.h"
#include "dblib/maintenanceprompter.h"
#include "uilib/dialogsupport.h"
#include "uilib/errorreport.h"
#include "uilib/inmimportqueries.h"

namespace {

// Runs a query in a transaction of its own, committed once the rows are
// read; a failure is shown and rolled back. False on a failure.
bool RunInmQuery(VIBDatabase* database, const VBoundQuery& query, VIBDataHandlerParameter& rows)
{
    // A null database counts as a failure, so the lists stay empty.
    if (!database)
        return false;
    return RunReportingErrors([&] {
        VIBTransactionGuard transaction(*database);
        // The rows are read into the handler before the commit.
        database->ExecuteStatementW(transaction.Get(), query.text, rows, query.parameters);
        transaction.Commit();
    });
}

}  // namespace

VInmImportDialog::VInmImportDialog(wxWindow* parent, std::shared_ptr<VIBDatabase> database,
                                   const std::wstring& inmFolder, const std::wstring& targetFolder)
    : wxDialog(parent, wxID_ANY, L"Импорт INM", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      database_(std::move(database)),
      inmFolder_(inmFolder),
      targetFolder_(targetFolder)
{
    const auto makeList = [this](int id) {
        // wxCB_READONLY limits each value to a listed entry, which is the exact text the next
        // query compares against.
        return new wxComboBox(this, id, wxEmptyString, wxDefaultPosition, wxSize(300, -1), 0, nullptr, wxCB_READONLY);
    };
    roads_ = makeList(ID_ROAD);
    stations_ = makeList(ID_STATION);
    parks_ = makeList(ID_PARK);
    ways_ = makeList(ID_WAY);
    filePath_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(300, -1), wxTE_READONLY);
    targetName_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(300, -1), wxTE_READONLY);
    ok_ = new wxButton(this, wxID_OK, L"ОК");
    // OK stays off until EnableOkWhenComplete finds both text fields filled.
    ok_->Disable();

    const int border = wxSizerFlags::GetDefaultBorder();
    // Two columns: a label on the left and its control on the right.
    auto* grid = new wxFlexGridSizer(2, border, border);
    const std::pair<const wchar_t*, wxWindow*> rows[] = {{L"Дорога", roads_},      {L"Станция", stations_},
                                                         {L"Парк", parks_},        {L"Путь", ways_},
                                                         {L"Файл INM", filePath_}, {L"Имя файла", targetName_}};
    for (const auto& [label, control] : rows) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(control, 1, wxEXPAND);
    }
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ID_INM_FILE, L"Файл INM..."), 0, wxALL, border);
    buttons->AddStretchSpacer();
    buttons->Add(ok_, 0, wxALL, border);
    buttons->Add(new wxButton(this, wxID_CANCEL, L"Отмена"), 0, wxALL, border);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 1, wxEXPAND | wxALL, border);
    sizer->Add(buttons, 0, wxEXPAND);
    SetSizerAndFit(sizer);

    Bind(wxEVT_COMBOBOX, &VInmImportDialog::OnRoadChosen, this, ID_ROAD);
    Bind(wxEVT_COMBOBOX, &VInmImportDialog::OnStationChosen, this, ID_STATION);
    Bind(wxEVT_COMBOBOX, &VInmImportDialog::OnParkChosen, this, ID_PARK);
    Bind(wxEVT_COMBOBOX, &VInmImportDialog::OnWayChosen, this, ID_WAY);
    Bind(wxEVT_BUTTON, &VInmImportDialog::OnChooseInmFile, this, ID_INM_FILE);
    Bind(wxEVT_BUTTON, &EndModalOk, wxID_OK);
    Bind(wxEVT_BUTTON, &EndModalCancel, wxID_CANCEL);

    // Only the lists below the road start empty and disabled. No road is selected here, so the
    // cascade starts when the operator picks one.
    ClearLists({stations_, parks_, ways_});
    VIBDataHandlerParameter roads;
    if (RunInmQuery(database_.get(), MakeInmRoadsQuery(), roads))
        for (uint64_t row = 0; row < roads.GetRowCount(); ++row)
            roads_->Append(roads.GetField(row, 0).GetString());
}

void VInmImportDialog::ResetTarget()
{
    ok_->Disable();
    targetName_->Clear();
    target_.Clear();
}

void VInmImportDialog::ClearLists(std::initializer_list<wxComboBox*> lists)
{
    for (wxComboBox* list : lists) {
        list->Clear();
        list->Disable();
    }
}

bool VInmImportDialog::FillList(wxComboBox* list, const VBoundQuery& query)
{
    VIBDataHandlerParameter rows;
    if (!RunInmQuery(database_.get(), query, rows))
        return false;
    for (uint64_t row = 0; row < rows.GetRowCount(); ++row)
        list->Append(rows.GetField(row, 0).GetString());
    // An empty result stops the cascade, leaving this list disabled by the caller's ClearLists.
    if (list->IsListEmpty())
        return false;
    list->Enable();
    // The caller calls the next Choose step itself; it does not rely on an event from this
    // selection.
    list->SetSelection(0);
    return true;
}

void VInmImportDialog::OnRoadChosen(wxCommandEvent&) { ChooseRoad(); }
void VInmImportDialog::OnStationChosen(wxCommandEvent&) { ChooseStation(); }
void VInmImportDialog::OnParkChosen(wxCommandEvent&) { ChoosePark(); }
void VInmImportDialog::OnWayChosen(wxCommandEvent&) { ChooseWay(); }

void VInmImportDialog::ChooseRoad()
{
    ResetTarget();
    ClearLists({stations_, parks_, ways_});
    // The road text is the "code - name" the list shows.
    if (FillList(stations_, MakeInmStationsQuery(roads_->GetValue().ToStdWstring())))
        ChooseStation();
}

void VInmImportDialog::ChooseStation()
{
    ResetTarget();
    ClearLists({parks_, ways_});
    if (FillList(parks_, MakeInmParksQuery(stations_->GetValue().ToStdWstring())))
        ChoosePark();
}

void VInmImportDialog::ChoosePark()
{
    ResetTarget();
    ClearLists({ways_});
    // The park is found by its name within the chosen station.
    if (FillList(ways_, MakeInmWaysQuery(parks_->GetValue().ToStdWstring(), stations_->GetValue().ToStdWstring())))
        ChooseWay();
}

void VInmImportDialog::ChooseWay()
{
    ResetTarget();
    VIBDataHandlerParameter station;
    // Exactly one station row is required; with none or several the target stays empty and OK
    // stays disabled.
    if (!RunInmQuery(database_.get(), MakeInmStationQuery(stations_->GetValue().ToStdWstring()), station) ||
        station.GetRowCount() != 1)
        return;
    target_.stationCode = station.GetField(0, 0).GetString();
    target_.stationName = station.GetField(0, 1).GetString();
    target_.wayCode = ways_->GetValue().ToStdWstring();
    VIBDataHandlerParameter road;
    if (!RunInmQuery(database_.get(), MakeInmRoadQuery(roads_->GetValue().ToStdWstring()), road) ||
        road.GetRowCount() != 1) {
        // The station fields set above are dropped, so no half-filled record is left behind.
        target_.Clear();
        return;
    }
    target_.roadCode = road.GetField(0, 0).GetString();
    target_.parkName = parks_->GetValue().ToStdWstring();
    // Builds target_.file from the collected codes and names under the target folder.
    target_.MakeFileName(targetFolder_);
    const std::wstring path = target_.file.GetPath();
    // Only the part after the folder is shown: a folder of 5 characters in a path of 12 leaves the
    // last 7.
    targetName_->SetValue(path.substr(target_.file.GetFolder().size()));
    EnableOkWhenComplete();
}

void VInmImportDialog::OnChooseInmFile(wxCommandEvent&)
{
    std::wstring chosen;
    // The dialog opens with an empty default file name and the *.inm filter; chosen is filled only
    // when the call returns true.
    if (GetOperatorPrompter().ChooseOpenFile(L"Открыть", inmFolder_, std::wstring(), L"Файлы INM (*.inm)|*.inm",
                                             chosen)) {
        filePath_->SetValue(chosen);
        inmFile_.SetPath(chosen);
    }
    // Also runs when the file dialog is cancelled, so a file chosen earlier still counts.
    EnableOkWhenComplete();
}

void VInmImportDialog::EnableOkWhenComplete() { ok_->Enable(!targetName_->IsEmpty() && !filePath_->IsEmpty()); }
