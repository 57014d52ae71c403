/*
 * Implements the test operator. Every prompt is first recorded in its public vector, then answered
 * from the queue or fixed choice the test set. Each progress window is a RecordingProgress that
 * the prompter keeps in progresses. The code under test gets a wrapper forwarding to it, which
 * raises openProgressWindows when created and lowers it when destroyed.
 */
#include "dblib/testing/scriptedprompter.h"

#include <gtest/gtest.h>

namespace testing_support {

namespace {

// Forwards to a recording progress that the prompter keeps, and counts the
// window as closed when the procedure deletes it.
class SharedProgress : public VProgressInterface {
public:
    // open_ refers to the prompter's counter, so the prompter must outlive every progress object
    // it handed out.
    SharedProgress(std::shared_ptr<testing_support::RecordingProgress> target, int& open)
        : target_(std::move(target)), open_(open)
    {
        ++open_;
    }
    ~SharedProgress() override { --open_; }
    void SetRange(int gauge, int range) override { target_->SetRange(gauge, range); }
    void SetPosition(int gauge, int value) override { target_->SetPosition(gauge, value); }
    void Step(int gauge) override { target_->Step(gauge); }
    void SetText(int line, const std::wstring& text) override { target_->SetText(line, text); }
    void SetTitle(const std::wstring& title) override { target_->SetTitle(title); }
    bool IsCancelled() override { return target_->IsCancelled(); }
    void Update() override { target_->Update(); }

private:
    std::shared_ptr<testing_support::RecordingProgress> target_;
    int& open_;
};

}  // namespace

bool ScriptedPrompter::AskYesNo(const std::wstring& caption, const std::wstring& text, bool defaultNo)
{
    // The question is recorded before the answers are checked, so an unexpected question still
    // appears in questions. The failure is non-fatal, and the code under test continues with No.
    questions.push_back({caption, text, defaultNo});
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected question";
        return false;
    }
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

void ScriptedPrompter::ShowMessage(const std::wstring& caption, const std::wstring& text, VPromptIcon icon)
{
    messages.push_back({caption, text, icon, false});
    if (onMessage)
        onMessage(messages.back());
}

void ScriptedPrompter::ShowDefaultMessage(const std::wstring& text)
{
    // An empty caption with defaultCaption set tells this box apart from a ShowMessage call given
    // an empty caption.
    messages.push_back({std::wstring(), text, VPromptIcon::Information, true});
    if (onMessage)
        onMessage(messages.back());
}

bool ScriptedPrompter::AskText(const std::wstring& caption, const std::wstring& prompt, const std::wstring& initial,
                               std::wstring& answer)
{
    textQuestions.push_back({caption, prompt, initial});
    if (textAnswers.empty()) {
        ADD_FAILURE() << "unexpected text entry";
        return false;
    }
    // The answer is copied before pop_front destroys it. A nullopt answer cancels, returns false,
    // and leaves answer untouched.
    const std::optional<std::wstring> given = textAnswers.front();
    textAnswers.pop_front();
    if (!given)
        return false;
    answer = *given;
    return true;
}

namespace {

// An empty scripted path means the operator cancelled; chosen is then left untouched.
bool Choose(const std::wstring& answer, std::wstring& chosen)
{
    if (answer.empty())
        return false;
    chosen = answer;
    return true;
}

}  // namespace

bool ScriptedPrompter::ChooseSaveFile(const std::wstring& title, const std::wstring& folder,
                                      const std::wstring& name, const std::wstring& filter, std::wstring& chosen)
{
    fileDialogs.push_back({title, folder, name, filter});
    return Choose(chosenFile, chosen);
}

bool ScriptedPrompter::ChooseOpenFile(const std::wstring& title, const std::wstring& folder,
                                      const std::wstring& name, const std::wstring& filter, std::wstring& chosen)
{
    openFileDialogs.push_back({title, folder, name, filter});
    return Choose(chosenOpenFile, chosen);
}

bool ScriptedPrompter::ChooseFolder(const std::wstring& message, const std::wstring& folder, std::wstring& chosen)
{
    folderDialogs.push_back({message, folder});
    return Choose(chosenFolder, chosen);
}

std::unique_ptr<VProgressInterface> ScriptedPrompter::CreateProgress(int, const std::wstring& title, bool)
{
    // The gauge count and the cancel flag are ignored. Titles and recorders are appended together,
    // so progressTitles[i] belongs to progresses[i].
    progressTitles.push_back(title);
    progresses.push_back(std::make_shared<testing_support::RecordingProgress>());
    return std::make_unique<SharedProgress>(progresses.back(), openProgressWindows);
}

}  // namespace testing_support
