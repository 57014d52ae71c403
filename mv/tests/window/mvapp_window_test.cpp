// The program's start as the application object makes it: a display that
// is too small, a main window that cannot be made, and the toolkit's own
// messages, which reach the program log and never a dialog.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include <wx/log.h>

#include "baselib/exception.h"
#include "baselib/log.h"
#include "mv/mvapp.h"
#include "mv/tests/window/mainwindowfixture.h"
#include "mv/wxlogtarget.h"

namespace mvapp_window_test {

namespace {

using mainwindowfixture::MainWindowFixture;

class OpenMainWindowTest : public MainWindowFixture {};

TEST_F(OpenMainWindowTest, TooSmallDisplayIsRefusedBeforeAnythingIsMade)
{
    struct Case {
        int w, h;
        const wchar_t* text;
    };
    const Case cases[] = {{1023, 768, L"Минимальная допустимая ширина экрана 1024px"},
                          {1023, 599, L"Минимальная допустимая ширина экрана 1024px"},
                          {1024, 599, L"Минимальная допустимая высота экрана 600px"}};
    for (const Case& c : cases) {
        prompter_.messages.clear();
        bool made = false;
        EXPECT_EQ(OpenMainWindow(c.w, c.h, [&] { made = true; return nullptr; }), nullptr);
        EXPECT_FALSE(made);
        ASSERT_EQ(prompter_.messages.size(), 1u);
        EXPECT_EQ(prompter_.messages[0].caption, L"Недопустимое разрешение экрана");
        EXPECT_EQ(prompter_.messages[0].text, c.text);
    }
}

// A window that cannot be made ends the start: the error is logged and
// shown, and no window is left.
TEST_F(OpenMainWindowTest, FailedWindowEndsTheStart)
{
    EXPECT_EQ(OpenMainWindow(1024, 600, []() -> VMvMainFrame* { throw VSimpleException(L"Сбой", L"окна"); }), nullptr);
    EXPECT_EQ(OpenMainWindow(1024, 600, []() -> VMvMainFrame* { throw std::runtime_error("no memory"); }), nullptr);
    ASSERT_EQ(prompter_.messages.size(), 2u);
    EXPECT_EQ(prompter_.messages[0].caption, L"Ошибка");
    EXPECT_EQ(prompter_.messages[0].text, L"Сбой окна");
    EXPECT_EQ(prompter_.messages[1].text, L"no memory");
    EXPECT_TRUE(log_.Contains(VLOG_ERROR, L"Сбой окна"));
}

TEST_F(OpenMainWindowTest, MadeWindowIsShownAsTheTopWindow)
{
    wxWindow* previousTop = wxTheApp->GetTopWindow();
    VMvMainFrame* shown = OpenMainWindow(1920, 1080, [this] { return Open(); });
    ASSERT_EQ(shown, frame_);
    EXPECT_TRUE(shown->IsShown());
    EXPECT_EQ(wxTheApp->GetTopWindow(), shown);
    wxTheApp->SetTopWindow(previousTop);
    EXPECT_TRUE(prompter_.messages.empty());
}

template <class E>
bool ReportThrown(E value)
{
    try {
        throw value;
    } catch (...) {
        return ReportEventLoopException();
    }
}

// An exception that escapes a handler: a text goes on in an error box, an
// exception of any other type ends the program with no box of its own.
TEST_F(OpenMainWindowTest, LoopExceptionsAreShownAndTheLoopGoesOn)
{
    EXPECT_TRUE(ReportThrown(VSimpleException(L"Сбой", L"обработчика")));
    EXPECT_TRUE(ReportThrown(std::runtime_error("bad state")));
    EXPECT_TRUE(ReportThrown<const wchar_t*>(L"x"));
    EXPECT_TRUE(ReportThrown(std::wstring(L"текст")));
    EXPECT_FALSE(ReportThrown(42));
    ASSERT_EQ(prompter_.messages.size(), 4u);
    const wchar_t* texts[] = {L"Сбой обработчика", L"bad state", L"x", L"текст"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(prompter_.messages[i].caption, L"Ошибка");
        EXPECT_EQ(prompter_.messages[i].text, texts[i]);
        EXPECT_EQ(prompter_.messages[i].icon, VPromptIcon::Error);
        EXPECT_TRUE(log_.Contains(VLOG_ERROR, texts[i])) << i;
    }
}

TEST(WxLogTargetTest, ToolkitMessagesGoToTheProgramLog)
{
    testing_support::LogCapture log;
    wxLogLevel level = wxLog::GetLogLevel();
    wxLog::SetLogLevel(wxLOG_Max);
    wxLog* previous = wxLog::SetActiveTarget(new VWxLogTarget);
    wxLogError("toolkit error %d", 1);
    wxLogWarning("toolkit warning");
    wxLogMessage("toolkit message");
    delete wxLog::SetActiveTarget(previous);
    wxLog::SetLogLevel(level);
    EXPECT_TRUE(log.Has(L"toolkit error 1"));
    EXPECT_TRUE(log.Contains(VLOG_ERROR, L"toolkit error 1"));
    EXPECT_TRUE(log.Contains(VLOG_WARN, L"toolkit warning"));
    EXPECT_TRUE(log.Contains(VLOG_INFO, L"toolkit message"));
    EXPECT_EQ(VWxLogTarget::ProgramLevel(wxLOG_Debug), VLOG_DEBUG);
    EXPECT_EQ(VWxLogTarget::ProgramLevel(wxLOG_FatalError), VLOG_ERROR);
    EXPECT_EQ(VWxLogTarget::ProgramLevel(wxLOG_Status), VLOG_INFO);
}

}  // namespace

}  // namespace mvapp_window_test
