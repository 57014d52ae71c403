/*
 * Starts the toolkit once for the whole gtest program, through a global test environment
 * registered during static initialization, and shuts it down after all tests have run. SetUp
 * installs an assert handler that turns wx assertions into test failures. It then creates the
 * wxApp, runs wxEntryStart and OnInit, and makes the one frame that Frame() hands out. PumpUntil
 * runs an event loop of its own, dispatching pending events until a condition holds or the time
 * runs out.
 */
#include "uilib/testing/wxtestenv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include <wx/app.h>
#include <wx/debug.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>

namespace testing_support {
namespace wxtestenv {

namespace {

wxFrame* g_frame = nullptr;

// A failed wx assertion is a failed test with its text, never the modal
// dialog wx shows by default, which nobody answers under Xvfb and which would
// hang the test program.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    const std::string text = "wx assertion \"" + cond.ToStdString() + "\" failed in " + func.ToStdString() + " at " +
                             file.ToStdString() + ":" + std::to_string(line) + ": " + msg.ToStdString();
    std::fprintf(stderr, "%s\n", text.c_str());
    ADD_FAILURE() << text;
}

class WxEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        wxSetAssertHandler(FailOnAssert);
        // The application instance is set before wxEntryStart so that the toolkit starts with this
        // one.
        wxApp::SetInstance(new wxApp);
        static char name[] = "window_tests";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        // argv is kept in static storage so it stays valid after SetUp returns.
        ASSERT_TRUE(wxEntryStart(argc, argv)) << "no display: run under xvfb-run";
        ASSERT_TRUE(wxTheApp->CallOnInit());
        g_frame = new wxFrame(nullptr, wxID_ANY, "test");
        wxTheApp->SetTopWindow(g_frame);
    }
    void TearDown() override
    {
        if (g_frame)
            g_frame->Destroy();
        if (wxTheApp) {
            wxTheApp->ProcessIdle();  // deletes the destroyed frame
            wxEntryCleanup();
        }
    }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new WxEnvironment);

}  // namespace

wxFrame* Frame() { return g_frame; }

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    wxGUIEventLoop loop;
    // The activator makes this loop the active one, so Pending and Dispatch work with no main loop
    // running, and it undoes this when PumpUntil returns.
    wxEventLoopActivator active(&loop);
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // The condition is tested before the clock, so a condition that already holds returns true
        // without dispatching anything.
        if (std::chrono::steady_clock::now() > end)
            return false;
        while (loop.Pending())
            loop.Dispatch();
        wxTheApp->ProcessPendingEvents();
        // A short sleep between passes keeps the wait from spinning while other threads queue
        // their events.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace wxtestenv
}  // namespace testing_support
