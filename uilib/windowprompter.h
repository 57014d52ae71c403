#pragma once

// The operator of the database maintenance procedures at a window: yes/no
// questions and messages in message boxes, the backup file in a save-file
// dialog, the progress in a progress window. Used on the GUI thread only.

#include "dblib/maintenanceprompter.h"

class wxWindow;

class VWindowPrompter : public VMaintenancePrompter {
public:
    // Questions, the file dialog and the progress window appear over parent;
    // messages are centred on the screen without a parent.
    explicit VWindowPrompter(wxWindow* parent) : parent_(parent) {}

    bool AskYesNo(const std::wstring& caption, const std::wstring& text, bool defaultNo) override;
    void ShowMessage(const std::wstring& caption, const std::wstring& text, VPromptIcon icon) override;
    bool ChooseSaveFile(const std::wstring& title, const std::wstring& folder, const std::wstring& name,
                        const std::wstring& filter, std::wstring& chosen) override;
    std::unique_ptr<VProgressInterface> CreateProgress(int gauges, const std::wstring& title,
                                                       bool cancelEnabled) override;

private:
    wxWindow* parent_;
};
