// The progress window on a real display (a virtual X server under CTest).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include "uilib/progresswindow.h"
#include "uilib/windowprompter.h"
#include "uilib/testing/wxtestenv.h"

namespace progresswindow_window_test {

namespace {

// Records each caption and text the Cancel question was asked with.
struct Asked {
    std::wstring caption;
    std::wstring text;
};

// A window whose Cancel question is answered by the test.
std::unique_ptr<VProgressWindow> MakeWindow(int gauges, bool cancelEnabled, std::vector<Asked>& asked,
                                            const bool& answer)
{
    // The question captures asked and answer by reference, so both must outlive the window. A test
    // can flip answer between clicks and the next question returns the new value.
    auto window = std::make_unique<VProgressWindow>(gauges, L"Загрузка", cancelEnabled);
    window->SetCancelQuestion([&asked, &answer](VProgressWindow&, const std::wstring& caption, const std::wstring& text) {
        asked.push_back({caption, text});
        return answer;
    });
    return window;
}

// Sends the click straight to the button, even a disabled one. This lets the tests show that the
// window itself ignores Cancel when it is disabled, and ignores it again once it has cancelled.
void ClickCancel(VProgressWindow& window)
{
    wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
    click.SetEventObject(window.GetCancelButton());
    window.GetCancelButton()->ProcessWindowEvent(click);
}

TEST(ProgressWindow, BuiltWithOneGaugeOverDisabledWindows)
{
    ASSERT_NE(wxtestenv::Frame(), nullptr);
    // Only shown windows are disabled.
    wxtestenv::Frame()->Show();
    std::vector<Asked> asked;
    const bool answer = false;
    {
        // While the window lives the shown frame is disabled. Leaving this block destroys the
        // window and enables the frame again.
        auto window = MakeWindow(1, false, asked, answer);
        EXPECT_TRUE(window->IsShown());
        EXPECT_EQ(window->GetSize().GetWidth(), 640);
        EXPECT_EQ(window->GetTitle(), L"Загрузка");
        EXPECT_EQ(window->GetCancelButton()->GetLabel(), L"Отмена");
        EXPECT_FALSE(window->GetCancelButton()->IsEnabled());
        EXPECT_NE(window->GetGauge(0), nullptr);
        // An index at or past the gauge count has no gauge or text line, and calls with it change
        // nothing.
        EXPECT_EQ(window->GetGauge(1), nullptr);
        EXPECT_EQ(window->GetTextLine(1), nullptr);
        EXPECT_FALSE(wxtestenv::Frame()->IsEnabled());

        // Index 1 changes nothing on a window with one gauge.
        window->SetText(1, L"вторая");
        window->SetPosition(1, 5);
        window->Step(1);
        EXPECT_EQ(window->GetPulseCount(1), 0);
        window->SetText(0, L"первая");
        EXPECT_EQ(window->GetTextLine(0)->GetLabel(), L"первая");
        window->SetTitle(L"Другой");
        EXPECT_EQ(window->GetTitle(), L"Другой");

        // A disabled Cancel does nothing.
        ClickCancel(*window);
        EXPECT_TRUE(asked.empty());
        EXPECT_FALSE(window->IsCancelled());
    }
    EXPECT_TRUE(wxtestenv::Frame()->IsEnabled());
    wxtestenv::Frame()->Hide();

    auto none = MakeWindow(0, true, asked, answer);
    EXPECT_EQ(none->GetGauge(0), nullptr);
    EXPECT_NE(none->GetTextLine(0), nullptr);
    none->Step(0);
    EXPECT_EQ(none->GetPulseCount(0), 0);
}

TEST(ProgressWindow, GaugePulsesUntilARangeThenFollowsTheSteps)
{
    std::vector<Asked> asked;
    const bool answer = false;
    auto window = MakeWindow(2, true, asked, answer);
    ASSERT_NE(window->GetGauge(1), nullptr);
    // Without a range each Step or SetPosition pulses the gauge, giving 2 pulses here while its
    // value stays 0.
    window->Step(0);
    window->SetPosition(0, 50);
    EXPECT_EQ(window->GetPulseCount(0), 2);
    EXPECT_EQ(window->GetGauge(0)->GetValue(), 0);

    const int width = window->GetGauge(0)->GetSize().GetWidth();
    ASSERT_GT(width, 300);
    ASSERT_LT(width, 698);  // range 1396 then needs 2 units per pixel
    window->SetRange(0, 1396);
    // With a step of 2 units, 1396 single steps redraw the gauge 1396 / 2 = 698 times rather than
    // 1396.
    EXPECT_EQ(window->GetGaugeState(0)->GetStep(), 2);
    const int before = window->GetUpdateCount();
    for (int i = 0; i < 1396; ++i)
        window->Step(0);
    EXPECT_EQ(window->GetUpdateCount() - before, 698);
    EXPECT_EQ(window->GetGauge(0)->GetValue(), 1396);
    EXPECT_EQ(window->GetGauge(0)->GetRange(), 1396);

    // Range 0 pulses again; the range stays.
    window->SetRange(0, 0);
    window->Step(0);
    EXPECT_EQ(window->GetPulseCount(0), 3);
    EXPECT_EQ(window->GetGauge(0)->GetRange(), 1396);

    // The second gauge starts pulsing too.
    window->Step(1);
    EXPECT_EQ(window->GetPulseCount(1), 1);
}

// With the answer No, the window is not cancelled and Cancel stays enabled. With Yes, it is
// cancelled and Cancel is disabled, but the window stays shown. A third click asks nothing, since
// asked stays at 2.
TEST(ProgressWindow, CancelAsksAndYesCancels)
{
    std::vector<Asked> asked;
    bool answer = false;
    auto window = MakeWindow(1, true, asked, answer);
    ClickCancel(*window);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, L"Вопрос");
    EXPECT_EQ(asked[0].text, L"Прервать текущую операцию?");
    EXPECT_FALSE(window->IsCancelled());
    EXPECT_TRUE(window->GetCancelButton()->IsEnabled());
    EXPECT_TRUE(window->IsShown());

    answer = true;
    ClickCancel(*window);
    EXPECT_TRUE(window->IsCancelled());
    EXPECT_FALSE(window->GetCancelButton()->IsEnabled());
    EXPECT_TRUE(window->IsShown());  // the click does not close the window
    ClickCancel(*window);
    EXPECT_EQ(asked.size(), 2u);
}

TEST(ProgressWindow, HiddenWindowCountsAsCancelled)
{
    // Built through the interface factory. A hidden window reports itself cancelled on the next
    // Update.
    std::unique_ptr<VProgressInterface> window = VProgressWindow::Create(1, L"Загрузка", false);
    window->Update();
    EXPECT_FALSE(window->IsCancelled());
    static_cast<VProgressWindow&>(*window).Hide();
    window->Update();
    EXPECT_TRUE(window->IsCancelled());
}

// The maintenance procedures' progress is this window.
TEST(ProgressWindow, MadeByTheWindowPrompter)
{
    VWindowPrompter prompter(wxtestenv::Frame());
    // The window prompter's progress is a shown VProgressWindow with the given title. It has
    // Cancel disabled when false is passed.
    const std::unique_ptr<VProgressInterface> progress = prompter.CreateProgress(1, L"Проверка БД", false);
    auto* window = dynamic_cast<VProgressWindow*>(progress.get());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(window->GetTitle(), L"Проверка БД");
    EXPECT_FALSE(window->GetCancelButton()->IsEnabled());
}

}  // namespace

}  // namespace progresswindow_window_test
