#pragma once

// Driving dialogs in window tests: a button clicked, a key pressed, the
// mouse wheel turned and a window scrolled as the toolkit would do it, a
// dialog found among the open windows, and a guard that ends a
// modal loop nobody ends, so that no test waits without a bound.

#include <chrono>
#include <functional>

#include <wx/dialog.h>
#include <wx/timer.h>

namespace testing_support {

// Sends the button event of the control with this identifier inside the
// window, as a click does; false when there is none.
bool ClickButton(wxWindow& window, int id);

// Sends the window a key event (wxEVT_CHAR or wxEVT_KEY_DOWN) of the code,
// one turn of the mouse wheel down, a scroll event of the type (one of
// wxEVT_SCROLLWIN_*) on its vertical bar.
void SendKey(wxWindow& window, wxEventType type, int code);
void SendWheelDown(wxWindow& window);
void SendScroll(wxWindow& window, wxEventType type);

// The open (shown) top-level window of type T made last, or null.
template <typename T>
T* FindOpenDialog();

// Calls the action from inside the next modal loop that runs (CallAfter).
void CallInNextModalLoop(std::function<void()> action);

// Shows the dialog modally and, once its loop runs, calls operate (which
// ends it). A dialog still open after the limit is ended with wxID_ABORT;
// an operation whose loop has ended by the time it would run is dropped, so
// it can never act on a dialog or a test that is gone. The limit is long: a
// loaded machine can take many seconds to map a window.
int ShowModalOperated(wxDialog& dialog, std::function<void()> operate,
                      std::chrono::milliseconds limit = std::chrono::seconds(60));

// While it lives: a modal dialog still running its loop after the limit is
// ended with wxID_ABORT and the test fails.
class ModalGuard {
public:
    explicit ModalGuard(std::chrono::milliseconds limit = std::chrono::seconds(60));
    ~ModalGuard();
    ModalGuard(const ModalGuard&) = delete;
    ModalGuard& operator=(const ModalGuard&) = delete;

private:
    wxTimer timer_;
};

namespace dialogdriver_detail {
// The shown top-level windows, the last made first.
void ForEachOpenWindow(const std::function<bool(wxWindow&)>& visit);
}  // namespace dialogdriver_detail

template <typename T>
T* FindOpenDialog()
{
    T* found = nullptr;
    dialogdriver_detail::ForEachOpenWindow([&found](wxWindow& window) {
        found = dynamic_cast<T*>(&window);
        return found == nullptr;
    });
    return found;
}

}  // namespace testing_support
