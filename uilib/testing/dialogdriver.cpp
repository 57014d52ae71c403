/*
 * Drives dialogs in window tests by building toolkit events by hand and handing them to a window's
 * event handling, and it puts a time bound on modal loops. ShowModalOperated posts the operation
 * with CallAfter, so it runs once ShowModal's loop dispatches it. A flag shared with that posted
 * call makes an operation still queued after the loop returned do nothing. While a ModalGuard
 * lives, its repeating timer walks the shown top-level windows, newest first; each modal dialog it
 * finds fails the test and is ended with wxID_ABORT.
 */
#include "uilib/testing/dialogdriver.h"

#include <gtest/gtest.h>

#include <memory>

#include <wx/app.h>
#include <wx/toplevel.h>

namespace testing_support {

bool ClickButton(wxWindow& window, int id)
{
    wxWindow* control = window.FindWindow(id);
    if (!control)
        return false;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(control);
    // ProcessWindowEvent runs the control's own handler chain, and a command event then travels up
    // to the parent dialog as a real click's would.
    control->ProcessWindowEvent(click);
    return true;
}

void SendKey(wxWindow& window, wxEventType type, int code)
{
    wxKeyEvent event(type);
    event.m_keyCode = code;
    event.m_uniChar = static_cast<wxChar>(code);
    event.SetEventObject(&window);
    window.GetEventHandler()->ProcessEvent(event);
}

void SendWheelDown(wxWindow& window)
{
    wxMouseEvent event(wxEVT_MOUSEWHEEL);
    // A rotation of minus one full delta is one notch toward the user, which wx reads as scrolling
    // down, three lines per notch.
    event.m_wheelRotation = -120;
    event.m_wheelDelta = 120;
    event.m_linesPerAction = 3;
    event.SetEventObject(&window);
    window.GetEventHandler()->ProcessEvent(event);
}

void SendScroll(wxWindow& window, wxEventType type)
{
    wxScrollWinEvent event(type, 0, wxVERTICAL);
    event.SetEventObject(&window);
    window.GetEventHandler()->ProcessEvent(event);
}

void CallInNextModalLoop(std::function<void()> action) { wxTheApp->CallAfter(std::move(action)); }

int ShowModalOperated(wxDialog& dialog, std::function<void()> operate, std::chrono::milliseconds limit)
{
    // The flag is shared so the posted call can still read it if it runs after this function has
    // returned.
    auto running = std::make_shared<bool>(true);
    wxTimer guard;
    guard.Bind(wxEVT_TIMER, [&dialog](wxTimerEvent&) {
        if (dialog.IsModal())
            dialog.EndModal(wxID_ABORT);
    });
    guard.StartOnce(static_cast<int>(limit.count()));
    wxDialog* shown = &dialog;
    wxTheApp->CallAfter([running, shown, operate = std::move(operate)] {
        if (*running && shown->IsModal())
            operate();
    });
    // Runs the nested modal loop that dispatches the posted call; the flag is cleared right after,
    // so a call still queued when the loop ended does nothing.
    const int answer = dialog.ShowModal();
    *running = false;
    guard.Stop();
    return answer;
}

namespace dialogdriver_detail {

void ForEachOpenWindow(const std::function<bool(wxWindow&)>& visit)
{
    // Walks from the end of the list, so the newest windows come first; a false return from visit
    // stops the walk.
    for (auto it = wxTopLevelWindows.rbegin(); it != wxTopLevelWindows.rend(); ++it) {
        wxWindow* window = *it;
        if (window && window->IsShown() && !window->IsBeingDeleted() && !visit(*window))
            return;
    }
}

}  // namespace dialogdriver_detail

ModalGuard::ModalGuard(std::chrono::milliseconds limit)
{
    timer_.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
        dialogdriver_detail::ForEachOpenWindow([](wxWindow& window) {
            if (auto* dialog = dynamic_cast<wxDialog*>(&window); dialog && dialog->IsModal()) {
                ADD_FAILURE() << "a modal dialog nobody ended: " << dialog->GetTitle().utf8_string();
                dialog->EndModal(wxID_ABORT);
            }
            // Returning true keeps the walk going, so every modal dialog found is ended, not only
            // the first.
            return true;
        });
    });
    timer_.Start(static_cast<int>(limit.count()));
}

ModalGuard::~ModalGuard() { timer_.Stop(); }

}  // namespace testing_support
