#pragma once

// The operator in tests: answers questions and the choosers from a script,
// keeps every question, message and chooser, and hands out progress objects
// that record their calls. Installed process-wide by a Scope for the code
// that asks GetOperatorPrompter.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "baselib/testing/recordingprogress.h"
#include "dblib/maintenanceprompter.h"

namespace testing_support {

class ScriptedPrompter : public VMaintenancePrompter {
public:
    struct Question {
        std::wstring caption;
        std::wstring text;
        bool defaultNo = false;
    };
    struct Message {
        std::wstring caption;
        std::wstring text;
        VPromptIcon icon = VPromptIcon::Information;
        // A box given nothing but its text (the caption is then empty).
        bool defaultCaption = false;
    };
    struct FileDialog {
        std::wstring title;
        std::wstring folder;
        std::wstring name;
        std::wstring filter;
    };
    struct TextQuestion {
        std::wstring caption;
        std::wstring prompt;
        std::wstring initial;
    };
    struct FolderDialog {
        std::wstring message;
        std::wstring folder;
    };

    // This prompter as the process's operator while it lives.
    class Scope {
    public:
        explicit Scope(ScriptedPrompter& prompter) : scope_(prompter) {}

    private:
        VOperatorPrompterScope scope_;
    };

    // Answers of the questions in order; a question beyond them fails the
    // test and is answered No.
    std::deque<bool> answers;
    // What the text entries return in order, nullopt where the operator
    // cancels; an entry beyond them fails the test and is cancelled.
    std::deque<std::optional<std::wstring>> textAnswers;
    // The path the save-file dialog returns; empty: the operator cancels.
    std::wstring chosenFile;
    // The path the open-file dialog returns; empty: the operator cancels.
    std::wstring chosenOpenFile;
    // The folder the folder chooser returns; empty: the operator cancels.
    std::wstring chosenFolder;
    // Called with each message as it is shown, so a test sees what had
    // happened by then.
    std::function<void(const Message&)> onMessage;

    std::vector<Question> questions;
    std::vector<Message> messages;
    std::vector<TextQuestion> textQuestions;
    std::vector<FileDialog> fileDialogs;
    std::vector<FileDialog> openFileDialogs;
    std::vector<FolderDialog> folderDialogs;
    // Progress windows in the order they were created, with their titles; the
    // objects stay readable after the procedure closed them.
    std::vector<std::wstring> progressTitles;
    std::vector<std::shared_ptr<testing_support::RecordingProgress>> progresses;
    int openProgressWindows = 0;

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

}  // namespace testing_support
