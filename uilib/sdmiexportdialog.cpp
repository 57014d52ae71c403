/*
 * Builds the SDMI export dialog for a list of ride files and the settings confirmation it opens.
 * The export dialog lists the files in a check list with select-all, OK and Cancel buttons. OK
 * opens the confirmation modally over every file it was given, whatever the check marks. The
 * confirmation reads the export option values once, turns each file into one read-only grid row
 * through MakeExportSettingsRow, and paints invalid car ids red. Only the confirmation's Yes ends
 * the export dialog with OK.
 */
#include "uilib/sdmiexportdialog.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/grid.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "baselib/singleton.h"
#include "calclib/options/detectoptions.h"
#include "uilib/dialogsupport.h"
#include "uilib/errorreport.h"
#include "uilib/exportsettingsrows.h"

namespace {

// Grid headers, in the same order as the cells array filled per row below. kCarIdColumn indexes
// into this list, so reordering it means moving that index too.
constexpr const wchar_t* kConfirmationColumns[] = {L"Имя файла",           L"Производитель", L"Название ВПС",
                                                   L"ID вагона",           L"Источник ШК",   L"Источник зазоров",
                                                   L"Источник температуры"};
// Zero-based position of the car id header ("ID вагона", the fourth entry).
constexpr int kCarIdColumn = 3;

}  // namespace

// files_ binds to the caller's vector by reference, so that vector must outlive this dialog. OnOk
// passes its own member, which does.
VSDMI_ExportDialog::VSettingsConfirmationDialog::VSettingsConfirmationDialog(wxWindow* parent,
                                                                             const std::vector<std::wstring>& files)
    : wxDialog(parent, wxID_ANY, L"Подтвердите настройки экспорта", wxDefaultPosition, wxSize(100, 100),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      files_(files)
{
    auto* confirm = new wxButton(this, wxID_YES, L"Подтвердить", wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    auto* cancel = new wxButton(this, wxID_CANCEL, L"Отмена", wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    // Read before any row is built. When the options are missing this throws out of the
    // constructor, and OnOk catches that through RunReportingErrors.
    const VExportOptionValues options = ReadExportOptionValues(VSingleton<VDetectOptions>::CheckInitialized());

    grid_ = new wxGrid(this, wxID_ANY);
    const int columns = static_cast<int>(std::size(kConfirmationColumns));
    // One grid row per file. An empty file list gives a grid with headers only.
    grid_->CreateGrid(static_cast<int>(files_.size()), columns, wxGrid::wxGridSelectRows);
    grid_->EnableEditing(false);
    grid_->EnableDragCell(false);
    grid_->EnableDragColMove(false);
    grid_->EnableDragColSize(false);
    grid_->EnableDragGridSize(false);
    grid_->EnableDragRowSize(false);
    // Zero-width highlight pens hide the cell cursor outline, which a read-only grid has no use
    // for.
    grid_->SetCellHighlightPenWidth(0);
    grid_->SetCellHighlightROPenWidth(0);
    grid_->SetGridLineColour(wxSystemSettings::GetColour(wxSYS_COLOUR_3DSHADOW));
    grid_->SetLabelBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    for (int column = 0; column < columns; ++column)
        grid_->SetColLabelValue(column, kConfirmationColumns[column]);
    for (size_t i = 0; i < files_.size(); ++i) {
        const VExportSettingsRow row = MakeExportSettingsRow(files_[i], options);
        const int r = static_cast<int>(i);
        // Same order as kConfirmationColumns, so cells[column] lands under its header.
        const std::wstring cells[] = {row.fileName,    row.vendor,           row.vps, row.carId, row.widthSource,
                                      row.zazorSource, row.temperatureSource};
        for (int column = 0; column < columns; ++column)
            grid_->SetCellValue(r, column, cells[column]);
        // Only the car id cell of a row whose carIdValid is false turns red; the other cells keep
        // the default colour.
        if (!row.carIdValid)
            grid_->SetCellBackgroundColour(r, kCarIdColumn, wxColour(255, 0, 0));
    }
    // Sizing must happen here, because the button spacer below is computed from the grid's width.
    grid_->AutoSize();
    grid_->SetRowLabelSize(0);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid_, 1, wxEXPAND | wxALL, 10);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // Pushes the buttons right by a third of the grid width less the 10-pixel border. For example,
    // a 600-pixel grid gives a 190-pixel spacer.
    buttons->AddSpacer(grid_->GetSize().GetWidth() / 3 - 10);
    buttons->Add(confirm, 1, wxEXPAND | wxTOP, 10);
    buttons->AddSpacer(10);
    buttons->Add(cancel, 1, wxEXPAND | wxTOP, 10);
    sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(sizer);
    Centre(wxBOTH);

    // Ends with wxID_YES, the only code OnOk turns into OK.
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            SetReturnCode(wxID_YES);
            EndDialog(wxID_YES);
        },
        wxID_YES);
    Bind(wxEVT_BUTTON, &EndModalCancel, wxID_CANCEL);
}

// Takes the files by value and moves them in, so the dialog owns its list.
VSDMI_ExportDialog::VSDMI_ExportDialog(wxWindow* parent, std::vector<std::wstring> files)
    : wxDialog(parent, wxID_ANY, L"Экспорт СДМИ", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      files_(std::move(files))
{
    wxArrayString names;
    for (const std::wstring& file : files_)
        names.Add(file);
    // Items are in the files' order, so item i shows files_[i].
    fileList_ = new wxCheckListBox(this, wxID_ANY, wxDefaultPosition, wxSize(500, 300), names);
    const int border = wxSizerFlags::GetDefaultBorder();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_SELECTALL, L"Выбрать все"), 0, wxALL, border);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, L"ОК"), 0, wxALL, border);
    buttons->Add(new wxButton(this, wxID_CANCEL, L"Отмена"), 0, wxALL, border);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(fileList_, 1, wxEXPAND | wxALL, border);
    sizer->Add(buttons, 0, wxEXPAND);
    SetSizerAndFit(sizer);

    Bind(wxEVT_BUTTON, &VSDMI_ExportDialog::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &VSDMI_ExportDialog::OnCheckAll, this, wxID_SELECTALL);
    Bind(wxEVT_BUTTON, &EndModalCancel, wxID_CANCEL);
}

// Asks for confirmation and closes this dialog with its result.
void VSDMI_ExportDialog::OnOk(wxCommandEvent&)
{
    // Stays Cancel unless the confirmation returns wxID_YES.
    int answer = wxID_CANCEL;
    // When RunReportingErrors returns false, the export dialog is left open with no return code
    // set.
    if (!RunReportingErrors([&] {
            // A stack object, so it is destroyed as soon as the lambda returns.
            VSettingsConfirmationDialog confirmation(this, files_);
            answer = confirmation.ShowModal();
        }))
        return;
    // Any ending of the confirmation other than Yes, including its close box, maps to Cancel.
    const int code = answer == wxID_YES ? wxID_OK : wxID_CANCEL;
    SetReturnCode(code);
    EndDialog(code);
}

void VSDMI_ExportDialog::OnCheckAll(wxCommandEvent&)
{
    // Only sets check marks; files_ and OnOk ignore them.
    for (unsigned i = 0; i < fileList_->GetCount(); ++i)
        fileList_->Check(i, true);
}
