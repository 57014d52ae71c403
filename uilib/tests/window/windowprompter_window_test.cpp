// The window prompter's boxes and choosers, answered through the toolkit's
// modal-dialog hook before they are shown, so nothing waits for an operator.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>

#include "baselib/testing/tempdir.h"
#include "uilib/windowprompter.h"
#include "uilib/testing/wxtestenv.h"

namespace windowprompter_window_test {

namespace {

// Answers every modal dialog at once with what the test's function returns.
class Answering : public wxModalDialogHook {
public:
    explicit Answering(std::function<int(wxDialog*)> answer) : answer_(std::move(answer)) { Register(); }
    ~Answering() override { Unregister(); }
    int shown = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        ++shown;
        return answer_(dialog);
    }
    void Exit(wxDialog*) override {}

private:
    std::function<int(wxDialog*)> answer_;
};

TEST(WindowPrompter, BoxesCaptionsAndIcons)
{
    struct Seen {
        wxString caption;
        wxString message;
        long style = 0;
    };
    std::vector<Seen> seen;
    const Answering hook([&seen](wxDialog* dialog) {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        EXPECT_NE(box, nullptr);
        if (box)
            seen.push_back({box->GetCaption(), box->GetMessage(), box->GetMessageDialogStyle()});
        return wxID_OK;
    });
    VWindowPrompter prompter(wxtestenv::Frame());
    prompter.ShowDefaultMessage(L"Список пуст");
    prompter.ShowMessage(L"О программе", L"Мирвал", VPromptIcon::None);
    prompter.ShowMessage(L"Ошибка", L"Диск заполнен", VPromptIcon::Error);

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].caption, wxMessageBoxCaptionStr);
    EXPECT_EQ(seen[0].message, L"Список пуст");
    EXPECT_EQ(seen[1].caption, L"О программе");
    EXPECT_EQ(seen[1].style & wxICON_MASK, wxICON_NONE);
    EXPECT_EQ(seen[2].caption, L"Ошибка");
    EXPECT_EQ(seen[2].style & wxICON_MASK, wxICON_ERROR);
}

// The text entry with its caption and initial text; OK gives the text in
// the field, Cancel nothing.
TEST(WindowPrompter, TextEntryAnsweredAndCancelled)
{
    VWindowPrompter prompter(wxtestenv::Frame());
    wxString caption, prompt, initial;
    const Answering hook([&](wxDialog* dialog) {
        auto* d = dynamic_cast<wxTextEntryDialog*>(dialog);
        EXPECT_NE(d, nullptr);
        if (!d)
            return wxID_CANCEL;
        caption = d->GetTitle();
        initial = d->GetValue();
        d->SetValue(L"12");
        return initial == L"cancel" ? wxID_CANCEL : wxID_OK;
    });
    std::wstring answer = L"untouched";
    EXPECT_TRUE(prompter.AskText(L"Стандартные области", L"Введите количество пустых областей", L"0", answer));
    EXPECT_EQ(answer, L"12");
    EXPECT_EQ(caption, L"Стандартные области");
    EXPECT_EQ(initial, L"0");
    answer = L"untouched";
    EXPECT_FALSE(prompter.AskText(L"t", L"p", L"cancel", answer));
    EXPECT_EQ(answer, L"untouched");
    EXPECT_EQ(hook.shown, 2);
}

// Cancel leaves the chosen text alone; the open-file dialog wants a file
// that exists; OK of the folder chooser is a choice.
TEST(WindowPrompter, ChoosersCancelledAndAccepted)
{
    testing_support::TempDir dir;
    VWindowPrompter prompter(wxtestenv::Frame());
    std::wstring chosen = L"untouched";
    {
        std::vector<long> openFlags;
        const Answering hook([&openFlags](wxDialog* dialog) {
            if (auto* d = dynamic_cast<wxFileDialog*>(dialog); d && d->GetMessage() == L"Импорт") {
                openFlags.push_back(d->GetWindowStyle() & (wxFD_OPEN | wxFD_SAVE | wxFD_FILE_MUST_EXIST));
                EXPECT_EQ(d->GetWildcard(), L"*.ini");
            }
            return wxID_CANCEL;
        });
        EXPECT_FALSE(prompter.ChooseOpenFile(L"Импорт", dir.wpath(), L"", L"*.ini", chosen));
        EXPECT_FALSE(prompter.ChooseFolder(L"Укажите папку", dir.wpath(), chosen));
        EXPECT_FALSE(prompter.ChooseSaveFile(L"Экспорт", dir.wpath(), L"b.ini", L"*.ini", chosen));
        EXPECT_EQ(hook.shown, 3);
        EXPECT_EQ(openFlags, std::vector<long>{wxFD_OPEN | wxFD_FILE_MUST_EXIST});
    }
    EXPECT_EQ(chosen, L"untouched");
    {
        wxString message;
        const Answering hook([&](wxDialog* dialog) {
            auto* d = dynamic_cast<wxDirDialog*>(dialog);
            EXPECT_NE(d, nullptr);
            if (d)
                message = d->GetMessage();
            return wxID_OK;
        });
        // GTK hands over the folder asynchronously: only the answer is read.
        EXPECT_TRUE(prompter.ChooseFolder(L"Укажите папку", dir.wpath(), chosen));
        EXPECT_EQ(message, L"Укажите папку");
    }
}

}  // namespace

}  // namespace windowprompter_window_test
