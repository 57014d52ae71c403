#pragma once

// What the maintenance procedures of a base (backup, check, schema update)
// need of the operator: yes/no questions, messages, the choice of a backup
// file and a progress window. The window's implementation lives with the
// dialogs in the user-interface library; the procedures and their tests know
// only this interface, so they run without a display.

#include <exception>
#include <memory>
#include <string>

class VProgressInterface;

enum class VPromptIcon { Information, Warning, Error };

class VMaintenancePrompter {
public:
    virtual ~VMaintenancePrompter() = default;
    // A question with a warning icon and the buttons Yes and No; true for
    // Yes. defaultNo makes No the default button.
    virtual bool AskYesNo(const std::wstring& caption, const std::wstring& text, bool defaultNo) = 0;
    // A message with the OK button.
    virtual void ShowMessage(const std::wstring& caption, const std::wstring& text, VPromptIcon icon) = 0;
    // A save-file dialog that asks before overwriting; false when the
    // operator cancels it, else the full path chosen.
    virtual bool ChooseSaveFile(const std::wstring& title, const std::wstring& folder, const std::wstring& name,
                                const std::wstring& filter, std::wstring& chosen) = 0;
    // A progress window, closed when the object is deleted.
    virtual std::unique_ptr<VProgressInterface> CreateProgress(int gauges, const std::wstring& title,
                                                               bool cancelEnabled) = 0;
};

// An error record and a message "Ошибка" with the exception's text.
void ReportMaintenanceError(VMaintenancePrompter& prompter, const std::exception& error);
