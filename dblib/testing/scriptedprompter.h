#pragma once

// The operator of the maintenance procedures in tests: answers questions and
// the file dialog from a script, keeps every question and message, and hands
// out progress objects that record their calls.

#include <deque>
#include <memory>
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
    };
    struct FileDialog {
        std::wstring title;
        std::wstring folder;
        std::wstring name;
        std::wstring filter;
    };

    // Answers of the questions in order; a question beyond them fails the
    // test and is answered No.
    std::deque<bool> answers;
    // The path the file dialog returns; empty: the operator cancels.
    std::wstring chosenFile;

    std::vector<Question> questions;
    std::vector<Message> messages;
    std::vector<FileDialog> fileDialogs;
    // Progress windows in the order they were created, with their titles; the
    // objects stay readable after the procedure closed them.
    std::vector<std::wstring> progressTitles;
    std::vector<std::shared_ptr<testing_support::RecordingProgress>> progresses;
    int openProgressWindows = 0;

    bool AskYesNo(const std::wstring& caption, const std::wstring& text, bool defaultNo) override;
    void ShowMessage(const std::wstring& caption, const std::wstring& text, VPromptIcon icon) override;
    bool ChooseSaveFile(const std::wstring& title, const std::wstring& folder, const std::wstring& name,
                        const std::wstring& filter, std::wstring& chosen) override;
    std::unique_ptr<VProgressInterface> CreateProgress(int gauges, const std::wstring& title,
                                                       bool cancelEnabled) override;
};

}  // namespace testing_support
