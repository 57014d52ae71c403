#pragma once

// The application object: the toolkit's entry makes exactly one
// (app/main.cpp). It sets up the process (locale, the toolkit's messages
// into the program log, its assertions silent, SIGTERM and SIGINT noted),
// refuses a screen that is too small, makes and shows the main window,
// starts the option-file watcher when the main loop starts, and is the last
// line of defence for an exception that escapes an event handler. A start
// that fails ends the program: no process lingers without a window.

#include <functional>
#include <memory>

#include <wx/app.h>

#include "mv/mainframe.h"

class VMaintenancePrompter;
class VOperatorPrompterScope;

// The main window made by `make` and shown as the application's top window,
// or null when the display is too small (its message shown, nothing made)
// or the window could not be made (the error logged and shown); the
// program then ends. Boxes through the process's operator seam.
VMvMainFrame* OpenMainWindow(int displayWidth, int displayHeight, const std::function<VMvMainFrame*()>& make);

// An exception that escaped an event handler, being handled: a VException
// or a standard exception reported as every caught exception is, a wide
// text in an error box; true when the event loop goes on. False shows
// nothing: the exception is to end the program.
bool ReportEventLoopException();

class VMvApp : public wxApp {
public:
    // Assertions of the toolkit are silent in the program and its own
    // messages go no further than information.
    VMvApp();
    ~VMvApp() override;

    bool OnInit() override;
    void OnEventLoopEnter(wxEventLoopBase* loop) override;
    void OnFatalException() override;
    void OnUnhandledException() override;
    bool OnExceptionInMainLoop() override;

private:
    // The operator of the whole run: message boxes, installed process-wide.
    std::unique_ptr<VMaintenancePrompter> prompter_;
    std::unique_ptr<VOperatorPrompterScope> prompterScope_;
    VMvMainFrame* frame_ = nullptr;
};
