#pragma once

// What the program needs of the operator: yes/no questions, messages, a
// line of text, the choice of a file or a folder and a progress window. It is the one seam
// between the program and its operator: the window implementation lives with
// the dialogs in the user-interface library, tests install a scripted one,
// and the code that asks knows only this interface, so it runs without a
// display.
//
// The program installs its window prompter process-wide at start with a
// VOperatorPrompterScope; GetOperatorPrompter answers the innermost one,
// without any a VHeadlessPrompter. Used on the GUI thread only (a worker
// posts its box there).

#include <exception>
#include <memory>
#include <string>

class VProgressInterface;

// None: the plain box, an OK button and no icon.
enum class VPromptIcon { Information, Warning, Error, None };

class VMaintenancePrompter {
public:
    virtual ~VMaintenancePrompter() = default;
    // A question with a warning icon and the buttons Yes and No; true for
    // Yes. defaultNo makes No the default button.
    virtual bool AskYesNo(const std::wstring& caption, const std::wstring& text, bool defaultNo) = 0;
    // A question with a warning icon, its two buttons labelled yes and no
    // and the details collapsed below the text; true for the first button.
    // Unless a prompter shows it so, the plain question with the details
    // after the text.
    virtual bool AskWithDetails(const std::wstring& caption, const std::wstring& text, const std::wstring& details,
                                const std::wstring& yesLabel, const std::wstring& noLabel);
    // A message with the OK button.
    virtual void ShowMessage(const std::wstring& caption, const std::wstring& text, VPromptIcon icon) = 0;
    // A message with the OK button under the toolkit's own caption and icon,
    // as a box given nothing but its text.
    virtual void ShowDefaultMessage(const std::wstring& text) = 0;
    // A line of text asked with the buttons OK and Cancel, the prompt above
    // a field that starts with `initial`; false when the operator cancels,
    // else the text entered.
    virtual bool AskText(const std::wstring& caption, const std::wstring& prompt, const std::wstring& initial,
                         std::wstring& answer) = 0;
    // A save-file dialog that asks before overwriting; false when the
    // operator cancels it, else the full path chosen.
    virtual bool ChooseSaveFile(const std::wstring& title, const std::wstring& folder, const std::wstring& name,
                                const std::wstring& filter, std::wstring& chosen) = 0;
    // An open-file dialog for a file that exists; false when the operator
    // cancels it, else the full path chosen.
    virtual bool ChooseOpenFile(const std::wstring& title, const std::wstring& folder, const std::wstring& name,
                                const std::wstring& filter, std::wstring& chosen) = 0;
    // A folder chooser with the message above the tree, starting at folder;
    // false when the operator cancels it, else the full path chosen.
    virtual bool ChooseFolder(const std::wstring& message, const std::wstring& folder, std::wstring& chosen) = 0;
    // A progress window, closed when the object is deleted.
    virtual std::unique_ptr<VProgressInterface> CreateProgress(int gauges, const std::wstring& title,
                                                               bool cancelEnabled) = 0;
};

// The operator where nobody sits at a screen: what would be shown goes to
// the log (an error box as an error record, a warning as a warning, the rest
// as information), questions get the safe answer No, text entries and
// choosers are cancelled, progress is logged. A fake that needs only some answers of its
// own derives from it.
class VHeadlessPrompter : public VMaintenancePrompter {
public:
    bool AskYesNo(const std::wstring& caption, const std::wstring& text, bool defaultNo) override;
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
};

// The operator of the process: the prompter of the innermost live
// VOperatorPrompterScope, else the headless one.
VMaintenancePrompter& GetOperatorPrompter();

// Installs a prompter process-wide for its lifetime and restores the one
// there before on destruction: the program's window prompter for the run,
// a scripted one for a test. Scopes end in the reverse order of their start.
class VOperatorPrompterScope {
public:
    explicit VOperatorPrompterScope(VMaintenancePrompter& prompter);
    ~VOperatorPrompterScope();
    VOperatorPrompterScope(const VOperatorPrompterScope&) = delete;
    VOperatorPrompterScope& operator=(const VOperatorPrompterScope&) = delete;

private:
    VMaintenancePrompter* previous_;
};

// The text a box shows of a failure: Format of a VException, else what().
std::wstring GetFailureText(const std::exception& error);

// An error record and a message "Ошибка" with the exception's text.
void ReportMaintenanceError(VMaintenancePrompter& prompter, const std::exception& error);
