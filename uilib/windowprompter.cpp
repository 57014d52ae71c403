/*
 * Implements the maintenance prompter with wxWidgets dialogs. Each question, text entry and
 * chooser builds a modal dialog over parent_, shows it and turns the result into a bool. The
 * entered text or chosen path is copied into the caller's out-parameter only when the operator
 * confirms. Messages go through wxMessageBox without parent_, and the progress interface comes
 * from VProgressWindow. No state is kept between calls beyond the parent pointer.
 */
#include "uilib/windowprompter.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/richmsgdlg.h>
#include <wx/textdlg.h>

#include "uilib/progresswindow.h"

bool VWindowPrompter::AskYesNo(const std::wstring& caption, const std::wstring& text, bool defaultNo)
{
    // wxNO_DEFAULT puts the focus on No, so a stray Enter on a warning declines; with defaultNo
    // false the toolkit's default of Yes stays.
    const long style = wxYES_NO | wxICON_WARNING | (defaultNo ? wxNO_DEFAULT : 0);
    // Any result other than wxYES yields false.
    return wxMessageBox(text, caption, style, parent_) == wxYES;
}

bool VWindowPrompter::AskWithDetails(const std::wstring& caption, const std::wstring& text, const std::wstring& details,
                                     const std::wstring& yesLabel, const std::wstring& noLabel)
{
    wxRichMessageDialog dialog(parent_, text, caption, wxYES_NO | wxICON_WARNING);
    // Only the button texts change: ShowModal still reports wxID_YES or wxID_NO, so the comparison
    // below holds for any labels.
    dialog.SetYesNoLabels(wxString(yesLabel), wxString(noLabel));
    if (!details.empty())
        dialog.ShowDetailedText(details);
    return dialog.ShowModal() == wxID_YES;
}

void VWindowPrompter::ShowMessage(const std::wstring& caption, const std::wstring& text, VPromptIcon icon)
{
    long style = wxOK | wxCENTRE;
    // An icon value outside these four cases adds no icon bit, leaving only OK and centring.
    switch (icon) {
    case VPromptIcon::Information:
        style |= wxICON_INFORMATION;
        break;
    case VPromptIcon::Warning:
        style |= wxICON_WARNING;
        break;
    case VPromptIcon::Error:
        style |= wxICON_ERROR;
        break;
    case VPromptIcon::None:
        style |= wxICON_NONE;
        break;
    }
    wxMessageBox(text, caption, style);
}

void VWindowPrompter::ShowDefaultMessage(const std::wstring& text) { wxMessageBox(text); }

bool VWindowPrompter::AskText(const std::wstring& caption, const std::wstring& prompt, const std::wstring& initial,
                              std::wstring& answer)
{
    wxTextEntryDialog dialog(parent_, prompt, caption, initial, wxOK | wxCANCEL | wxCENTRE);
    // On Cancel, answer is left untouched and the caller keeps whatever it held.
    if (dialog.ShowModal() != wxID_OK)
        return false;
    answer = dialog.GetValue().ToStdWstring();
    return true;
}

namespace {

// Serves both file choosers, which differ only in their style flags; chosen is written only on OK.
bool RunFileDialog(wxWindow* parent, const std::wstring& title, const std::wstring& folder, const std::wstring& name,
                   const std::wstring& filter, long style, std::wstring& chosen)
{
    wxFileDialog dialog(parent, title, folder, name, filter, style);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    chosen = dialog.GetPath().ToStdWstring();
    return true;
}

}  // namespace

bool VWindowPrompter::ChooseSaveFile(const std::wstring& title, const std::wstring& folder, const std::wstring& name,
                                     const std::wstring& filter, std::wstring& chosen)
{
    // With wxFD_OVERWRITE_PROMPT the dialog itself asks before an existing file is picked, so
    // callers need not ask again.
    return RunFileDialog(parent_, title, folder, name, filter, wxFD_SAVE | wxFD_OVERWRITE_PROMPT, chosen);
}

bool VWindowPrompter::ChooseOpenFile(const std::wstring& title, const std::wstring& folder, const std::wstring& name,
                                     const std::wstring& filter, std::wstring& chosen)
{
    // wxFD_FILE_MUST_EXIST keeps the dialog from returning a path to a file that does not exist.
    return RunFileDialog(parent_, title, folder, name, filter, wxFD_OPEN | wxFD_FILE_MUST_EXIST, chosen);
}

bool VWindowPrompter::ChooseFolder(const std::wstring& message, const std::wstring& folder, std::wstring& chosen)
{
    wxDirDialog dialog(parent_, message, folder);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    chosen = dialog.GetPath().ToStdWstring();
    return true;
}

std::unique_ptr<VProgressInterface> VWindowPrompter::CreateProgress(int gauges, const std::wstring& title,
                                                                    bool cancelEnabled)
{
    // Passes gauges, title and cancelEnabled straight through; the window and its lifetime belong
    // to the returned object.
    return VProgressWindow::Create(gauges, title, cancelEnabled);
}
