#include "uilib/updatescriptsworker.h"

#include <atomic>
#include <exception>
#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/weakref.h>

#include "dblib/ibdatabase.h"
#include "dblib/maintenanceprompter.h"
#include "uilib/guithreadprogress.h"
#include "uilib/progresswindow.h"

namespace {

// How long the GUI thread waits for an event before it looks at the worker
// and the window again.
constexpr unsigned long kEventWaitMs = 10;

bool AskThroughTheSeam(VProgressWindow&, const std::wstring& caption, const std::wstring& text)
{
    return GetOperatorPrompter().AskYesNo(caption, text, false);
}

}  // namespace

VUpdateScriptsOutcome RunUpdateScriptsOnWorker(VIBDatabase& db, const std::wstring& title,
                                               const VUpdateScriptsLoop& loop)
{
    // The window may go with the program's windows while the worker runs:
    // it is watched, not owned blindly.
    auto* window = new VProgressWindow(1, title, true);
    wxWeakRef<VProgressWindow> alive(window);
    window->SetCancelQuestion(AskThroughTheSeam);
    VGuiThreadProgress progress(window);

    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    VUpdateScriptsOutcome outcome;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            outcome = loop(progress, stop);
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        wxWakeUpIdle();
    });

    {
        wxGUIEventLoop events;
        wxEventLoopActivator active(&events);
        while (!done) {
            if (events.DispatchTimeout(kEventWaitMs) == 0)
                events.ProcessIdle();
            if (wxTheApp)
                wxTheApp->ProcessPendingEvents();
            // Once the window was seen gone or cancelled the update stops,
            // whatever the window reads later: the toolkit may mark a hidden
            // window shown again when a late map notification arrives.
            if (!stop && (!alive || alive->IsBeingDeleted() || !alive->IsShown() || alive->IsCancelled()))
                stop = true;
            if (stop) {
                // Again and again until the worker ends: a cancel that comes
                // between two statements cancels nothing, and the statement
                // after it would run to its end.
                db.CancelOperation();
            }
        }
    }
    worker.join();
    // A cancel that came after the last statement must not fail the next
    // one of the connection's owner.
    db.SetCancelEnabled(true);
    progress.Detach();
    if (alive && !alive->IsBeingDeleted())
        delete alive.get();
    if (failure)
        std::rethrow_exception(failure);
    return outcome;
}
