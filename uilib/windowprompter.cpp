#include "uilib/windowprompter.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "uilib/progresswindow.h"

bool VWindowPrompter::AskYesNo(const std::wstring& caption, const std::wstring& text, bool defaultNo)
{
    const long style = wxYES_NO | wxICON_WARNING | (defaultNo ? wxNO_DEFAULT : 0);
    return wxMessageBox(text, caption, style, parent_) == wxYES;
}

void VWindowPrompter::ShowMessage(const std::wstring& caption, const std::wstring& text, VPromptIcon icon)
{
    long style = wxOK | wxCENTRE;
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
    }
    wxMessageBox(text, caption, style);
}

bool VWindowPrompter::ChooseSaveFile(const std::wstring& title, const std::wstring& folder, const std::wstring& name,
                                     const std::wstring& filter, std::wstring& chosen)
{
    wxFileDialog dialog(parent_, title, folder, name, filter, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    chosen = dialog.GetPath().ToStdWstring();
    return true;
}

std::unique_ptr<VProgressInterface> VWindowPrompter::CreateProgress(int gauges, const std::wstring& title,
                                                                    bool cancelEnabled)
{
    return VProgressWindow::Create(gauges, title, cancelEnabled);
}
