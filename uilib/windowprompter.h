#pragma once

// The operator at a window: yes/no questions and messages in message boxes,
// files and folders in the toolkit's choosers, the progress in a progress
// window. The program installs one process-wide (VOperatorPrompterScope).
// Used on the GUI thread only.

#include "dblib/maintenanceprompter.h"

class wxWindow;

class VWindowPrompter : public VMaintenancePrompter {
public:
    // Questions, text entries, the choosers and the progress window appear
    // over parent
    // (null: the toolkit's active window); messages are centred on the
    // screen without a parent.
    explicit VWindowPrompter(wxWindow* parent) : parent_(parent) {}

    bool AskYesNo(const std::wstring& caption, const std::wstring& text, bool defaultNo) override;
    // A rich message dialog with the details collapsed.
    bool AskWithDetails(const std::wstring& caption, const std::wstring& text, const std::wstring& details,
                        const std::wstring& yesLabel, const std::wstring& noLabel) override;
    void ShowMessage(const std::wstring& caption, const std::wstring& text, VPromptIcon icon) override;
    void ShowDefaultMessage(const std::wstring& text) override;
    bool AskText(const std::wstring& caption, const std::wstring& prompt, const std::wstring& initial,
                 std::wstring& answer) override;
    bool ChooseSaveFile(const std::wstring& title, const std::wstring& folder, const std::wstring& name,
                        const std::wstring& filter, std::wstring& chosen) override;
    bool ChooseOpenFile(const std::wstring& title, const std::wstring& folder, const std::wstring& name,
                        const std::wstring& filter, std::wstring& chosen) override;
    bool ChooseFolder(const std::wstring& message, const std::wstring& folder, std::wstring& chosen) override;
    std::unique_ptr<VProgressInterface> CreateProgress(int gauges, const std::wstring& title,
                                                       bool cancelEnabled) override;

private:
    wxWindow* parent_;
};
