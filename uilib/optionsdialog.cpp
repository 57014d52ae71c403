/*
 * Builds the options grid from a working copy of an option set and carries the edits back. Fill
 * turns each option into a property under its group's category, StoreValues reads the properties
 * back into the copy, and Validate refuses free-text values before anything is stored. Apply runs
 * Validate, then StoreValues, then CommitOptionCopy, so a refused value reaches neither the copy
 * nor the set. Export stores the grid into the copy and writes the copy to a chosen file. Import
 * and Defaults change the copy and then refill the grid, which drops property edits not yet
 * stored.
 */
#include "uilib/optionsdialog.h"

#include <exception>
#include <string>

#include <wx/button.h>
#include <wx/colour.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/props.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "baselib/strlib.h"
#include "baselib/textformat.h"
#include "dblib/maintenanceprompter.h"
#include "uilib/dialogsupport.h"
#include "uilib/errorreport.h"
#include "uilib/optionsdialogrules.h"

namespace {

const wchar_t* const kOptionFileTitle = L"Открыть файл...";
const wchar_t* const kOptionFileFilter = L"Все файлы(*.*)|*.*";

// Returns a new property for the option's editor, which the grid takes over on Append; the None
// editor gives nullptr, so that option gets no property.
wxPGProperty* MakeProperty(const VOption& option)
{
    const wxString label = option.GetDescription();
    const wxString name = option.GetName();
    switch (GetOptionEditor(option)) {
    case VOptionEditor::Choice: {
        // Labels go in choice order and no values array is given, so the property's value is the
        // choice index, which StoreValues reads back as an index.
        wxArrayString labels;
        for (size_t i = 0; i < option.GetChoiceCount(); ++i)
            labels.Add(option.GetChoice(i));
        // A value that is none of the choices gives an index past them,
        // which shows no choice.
        return new wxEnumProperty(label, name, labels, wxArrayInt(), static_cast<int>(option.GetChoiceIndex()));
    }
    case VOptionEditor::Text:
        return new wxStringProperty(label, name, option.GetValue());
    case VOptionEditor::Folder:
        return new wxDirProperty(label, name, option.GetValue());
    case VOptionEditor::File:
        return new wxFileProperty(label, name, option.GetValue());
    case VOptionEditor::Colour:
        return new wxColourProperty(label, name, wxColour(option.GetValue()));
    case VOptionEditor::None:
        break;
    }
    return nullptr;
}

// A colour property's value arrives either as a wxColourPropertyValue, whose colour sits in
// m_colour, or as a plain colour variant; both are read here, and StoreValues keeps the result
// only when IsOk.
wxColour ColourOf(const wxVariant& value)
{
    wxColour colour;
    if (value.GetType() == wxS("wxColourPropertyValue")) {
        wxColourPropertyValue v;
        v << value;
        colour = v.m_colour;
    } else {
        colour << value;
    }
    return colour;
}

}  // namespace

// The grid edits its own copy of the set, so nothing reaches the caller's set until
// CommitOptionCopy assigns it.
VOptionsGrid::VOptionsGrid(wxWindow* parent, const VOptionSet& set)
    : wxPropertyGrid(parent, wxID_ANY, wxDefaultPosition, wxSize(800, 600)), copy_(set)
{
    Fill();
    SetCaptionTextColour(wxSystemSettings::GetColour(wxSYS_COLOUR_CAPTIONTEXT));
}

void VOptionsGrid::Fill()
{
    // Freeze and Thaw bracket the rebuild so the grid redraws once, not once per appended
    // property.
    Freeze();
    Clear();
    for (size_t i = 0; i < copy_.GetOptionCount(); ++i) {
        const VOption& option = copy_.GetOptionAt(i);
        // A property goes under the category appended last, so the order of
        // the set decides the grouping.
        if (!GetPropertyByName(option.GetGroup()))
            Append(new wxPropertyCategory(option.GetGroup(), option.GetGroup()));
        // Options whose editor is None get no property, so StoreValues and Validate never visit
        // them.
        if (wxPGProperty* property = MakeProperty(option))
            Append(property);
    }
    ExpandAll(false);
    Thaw();
}

void VOptionsGrid::StoreValues()
{
    for (wxPropertyGridIterator it = GetIterator(); !it.AtEnd(); ++it) {
        wxPGProperty* property = *it;
        if (property->IsCategory())
            continue;
        // Each non-category property carries its option's name (MakeProperty), so this lookup
        // finds the option it was made from.
        VOption& option = copy_.GetOption(property->GetName().ToStdWstring());
        switch (GetOptionEditor(option)) {
        case VOptionEditor::Colour: {
            const wxColour colour = ColourOf(property->GetValue());
            // An unreadable colour keeps the old value; a readable one is stored in HTML syntax,
            // for example "#FF0000".
            if (colour.IsOk())
                option.SetValue(colour.GetAsString(wxC2S_HTML_SYNTAX).ToStdWstring());
            break;
        }
        case VOptionEditor::Choice: {
            // Without a choice picked the value stays: it may come from a file
            // of another version, and the operator did not touch it.
            const wxVariant value = property->GetValue();
            // A null value means nothing was picked; that, like an index past the choices, leaves
            // the option as it was.
            const long index = value.IsNull() ? -1 : value.GetLong();
            if (index >= 0 && static_cast<size_t>(index) < option.GetChoiceCount())
                option.SetChoice(static_cast<size_t>(index));
            break;
        }
        default:
            // Text, folder and file values are stored with the blanks at their ends trimmed, the
            // same trimming CheckOptionText applies before it checks.
            option.SetValue(TrimWString(property->GetValueAsString().ToStdWstring()));
            break;
        }
    }
}

bool VOptionsGrid::Validate()
{
    // Stops at the first refused property in grid order, so at most one warning shows per call;
    // only Text-editor properties are checked.
    for (wxPropertyGridIterator it = GetIterator(); !it.AtEnd(); ++it) {
        wxPGProperty* property = *it;
        if (property->IsCategory())
            continue;
        const VOption& option = copy_.GetOption(property->GetName().ToStdWstring());
        if (GetOptionEditor(option) != VOptionEditor::Text)
            continue;
        const std::wstring refusal = CheckOptionText(option, property->GetValueAsString().ToStdWstring());
        if (!refusal.empty()) {
            GetOperatorPrompter().ShowMessage(kOptionRefusalCaption, refusal, VPromptIcon::Warning);
            return false;
        }
    }
    return true;
}

// Cancel has no entry here: the dialog's default handling of wxID_CANCEL ends it without touching
// the set.
wxBEGIN_EVENT_TABLE(VOptionsDialog, wxDialog)
    EVT_BUTTON(wxID_APPLY, VOptionsDialog::OnApply)
    EVT_BUTTON(wxID_OK, VOptionsDialog::OnSave)
    EVT_BUTTON(VOptionsDialog::ID_EXPORT, VOptionsDialog::OnExport)
    EVT_BUTTON(VOptionsDialog::ID_IMPORT, VOptionsDialog::OnImport)
    EVT_BUTTON(VOptionsDialog::ID_DEFAULTS, VOptionsDialog::OnDefaults)
wxEND_EVENT_TABLE()

VOptionsDialog::VOptionsDialog(wxWindow* parent, const wxString& title, VOptionSet* set,
                               std::function<void()> publish)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, GetDialogSize(2),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      set_(set),
      publish_(std::move(publish)),
      grid_(new VOptionsGrid(this, *set))
{
    auto* side = new wxBoxSizer(wxVERTICAL);
    side->Add(new wxButton(this, ID_EXPORT, L"Экспорт"), 0, wxEXPAND | wxALL, wxSizerFlags::GetDefaultBorder());
    side->Add(new wxButton(this, ID_IMPORT, L"Импорт"), 0, wxEXPAND | wxALL, wxSizerFlags::GetDefaultBorder());
    side->Add(new wxButton(this, ID_DEFAULTS, L"По умолчанию"), 0, wxEXPAND | wxALL,
              wxSizerFlags::GetDefaultBorder());

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(grid_, 1, wxEXPAND | wxALL, wxSizerFlags::GetDefaultBorder());
    top->Add(side, 0, wxALL, 0);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(new wxButton(this, wxID_APPLY, L"Применить"), 0, wxALL, wxSizerFlags::GetDefaultBorder());
    bottom->Add(new wxButton(this, wxID_OK, L"Сохранить"), 0, wxALL, wxSizerFlags::GetDefaultBorder());
    bottom->Add(new wxButton(this, wxID_CANCEL, L"Отмена"), 0, wxALL, wxSizerFlags::GetDefaultBorder());

    // The grid's row takes all spare height and the grid all spare width, so resizing the dialog
    // grows only the grid.
    auto* all = new wxBoxSizer(wxVERTICAL);
    all->Add(top, 1, wxEXPAND);
    all->Add(bottom, 0, wxALIGN_RIGHT);
    SetSizerAndFit(all);
    Centre(wxBOTH);
}

bool VOptionsDialog::Apply()
{
    // Validate reads the properties, not the copy, so it must run before StoreValues for a refused
    // text never to reach the copy.
    if (!grid_->Validate())
        return false;
    grid_->StoreValues();
    // On a failed commit the stored values remain in the copy while the set and its file stay as
    // they were, so a later Apply retries with the same edits.
    try {
        CommitOptionCopy(*set_, grid_->GetCopy(), publish_);
    } catch (const std::exception& e) {
        ReportStdException(e, this);
        return false;
    }
    return true;
}

void VOptionsDialog::OnApply(wxCommandEvent&) { Apply(); }

void VOptionsDialog::OnSave(wxCommandEvent& event)
{
    // The dialog closes only when Apply succeeds; otherwise it stays open with the edits still in
    // the grid.
    if (Apply())
        EndModalOk(event);
}

void VOptionsDialog::OnExport(wxCommandEvent&)
{
    std::wstring path;
    // A cancelled file chooser returns before anything is stored.
    if (!GetOperatorPrompter().ChooseSaveFile(kOptionFileTitle, L"", L"", kOptionFileFilter, path))
        return;
    // The grid is stored into the copy first, so the file holds what the grid shows; the edited
    // set itself is not changed.
    grid_->StoreValues();
    try {
        grid_->GetCopy().SaveAs(path);
    } catch (const std::exception& e) {
        ReportStdException(e, this);
    }
}

void VOptionsDialog::OnImport(wxCommandEvent&)
{
    std::wstring path;
    if (!GetOperatorPrompter().ChooseOpenFile(kOptionFileTitle, L"", L"", kOptionFileFilter, path))
        return;
    // Read into a scratch copy first: a file that names no option changes
    // nothing and is named to the operator.
    VOptionSet read = grid_->GetCopy();
    // A zero result from ReadFrom leaves both the copy and the grid as they were.
    if (read.ReadFrom(path) == 0) {
        GetOperatorPrompter().ShowMessage(kOptionRefusalCaption,
                                          FormatText(L"Не удалось открыть файл конфигурации %1%.", {path}),
                                          VPromptIcon::Warning);
        return;
    }
    // The copy is replaced whole and every property rebuilt from it; options the file does not
    // name keep the copy's values.
    grid_->GetCopy() = read;
    grid_->Fill();
}

void VOptionsDialog::OnDefaults(wxCommandEvent&)
{
    // Only the working copy is reset; the set changes only when Apply or Save commits it.
    grid_->GetCopy().ResetToDefaults();
    grid_->Fill();
}
