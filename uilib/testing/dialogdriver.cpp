#include "uilib/testing/dialogdriver.h"

#include <gtest/gtest.h>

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
    control->ProcessWindowEvent(click);
    return true;
}

void CallInNextModalLoop(std::function<void()> action) { wxTheApp->CallAfter(std::move(action)); }

namespace dialogdriver_detail {

void ForEachOpenWindow(const std::function<bool(wxWindow&)>& visit)
{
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
            return true;
        });
    });
    timer_.Start(static_cast<int>(limit.count()));
}

ModalGuard::~ModalGuard() { timer_.Stop(); }

}  // namespace testing_support
